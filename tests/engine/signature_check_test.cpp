// Signed archives made here: the writer places an 'A' block of the right
// size, and the test fills it in place with a certificate and a signature
// made with keys generated once for the whole run.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/block_header.h"
#include "archive/file_digest.h"
#include "archive/master_key.h"
#include "archive/signature_check.h"
#include "crypto/blowfish.h"
#include "crypto/crc32.h"
#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"
#include "engine/engine_fixture.h"
#include "pack/keys/rsa_private.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

using Bytes = std::string;

// Key generation is slow under the sanitizers: one master and one signer.
struct Keys {
  // Certifies signers. Its public half is the one the fixture installs for the check.
  RsaPrivateKey master;
  // Signs the archives. Some tests also use it as a certifier to get a certificate the master key
  // did not make.
  RsaPrivateKey signer;
  RsaPublicKey masterPublic;
};

// The static is filled on first use and never deleted, so the references and the pointer to
// masterPublic handed out from here stay valid for the whole run. The lambda returns a value,
// which is why it uses EXPECT and not ASSERT.
const Keys& TestKeys() {
  static const Keys* keys = [] {
    auto* made = new Keys;
    EXPECT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, made->master));
    EXPECT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, made->signer));
    made->masterPublic = RsaPublicKeyRecord(made->master);
    return made;
  }();
  return *keys;
}

// One RSA private-key operation gives one block as long as the modulus: 1024 bits make 128 bytes,
// however short the data is, even when it is empty. The block layout counts on that fixed length.
Bytes PrivateBlock(const RsaPrivateKey& key, const Bytes& data) {
  uint8_t block[RSA_MAX_MODULUS_LENGTH];
  uint32_t length = 0;
  EXPECT_EQ(RsaPrivateEncrypt(block, length, reinterpret_cast<const uint8_t*>(data.data()),
                              uint32_t(data.size()), key),
            0);
  return Bytes(reinterpret_cast<const char*>(block), length);
}

// The signer record in three blocks: 117, 117 and the rest.
Bytes Certificate(const RsaPrivateKey& certifier, const Bytes& signerRecord) {
  Bytes certificate;
  // 117 is the 128-byte block less the 11 bytes that PKCS #1 padding needs. The offsets are 0, 117
  // and 234, so the record must have at least 234 bytes, or substr throws; bytes past 351 would be
  // left out.
  for (size_t offset = 0; offset < 3 * 117; offset += 117)
    certificate += PrivateBlock(certifier, signerRecord.substr(offset, 117));
  return certificate;
}

// The record is the key structure's raw bytes with the name right behind them. The caller supplies
// the terminating zero as part of nameAndEnd, or leaves it out on purpose.
Bytes SignerRecord(const RsaPrivateKey& signer, const Bytes& nameAndEnd) {
  const RsaPublicKey key = RsaPublicKeyRecord(signer);
  return Bytes(reinterpret_cast<const char*>(&key), sizeof key) + nameAndEnd;
}

// The result is 64 bytes for every selector. A SHA-256 digest is followed by 32 zero bytes and an
// MD5 digest by 48, so the signed record keeps one length. A selector that is neither of the two
// SHA values gets MD5.
Bytes Digest(uint16_t selector, const Bytes& bytes) {
  uint8_t digest[64] = {};
  const auto size = uint32_t(bytes.size());
  if (selector == SELECTOR_SHA512) {
    Sha512Context context;
    Sha512Init(context);
    Sha512Update(context, bytes.data(), size);
    Sha512Final(digest, context);
  } else if (selector == SELECTOR_SHA256) {
    Sha256Context context;
    Sha256Init(context);
    Sha256Update(context, bytes.data(), size);
    Sha256Final(digest, context);
  } else {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, bytes.data(), size);
    Md5Final(digest, context);
  }
  return Bytes(reinterpret_cast<const char*>(digest), sizeof digest);
}

// 64 digest bytes and 4 time bytes make 68, which fits in a single RSA block. The time is stored
// low byte first: 0x12345678 becomes 78 56 34 12.
Bytes SignedRecord(const Bytes& digest, uint32_t dosTime) {
  Bytes record = digest;
  for (int shift = 0; shift < 32; shift += 8) record.push_back(char(dosTime >> shift));
  return record;
}

// The whole 520-byte block with its check value.
Bytes AuthenticityBytes(uint16_t selector, const Bytes& certificate, const Bytes& signature) {
  // Room for the check value, which can only be computed once the rest of the block is in place.
  Bytes block(2, '\0');
  block += char(BLOCK_AUTHENTICITY);
  block += char(selector);
  block += char(selector >> 8);
  // Low byte first, like the selector: 520 is 0x0208, stored as 08 02.
  block += char(AUTHENTICITY_BLOCK_SIZE & 0xFF);
  block += char(AUTHENTICITY_BLOCK_SIZE >> 8);
  block += char(AUTHENTICITY_VERSION);
  block += certificate + signature;
  // 8 header bytes, three certificate blocks of 128 and one signature block of 128 make 520. A key
  // of another size would break this sum.
  EXPECT_EQ(block.size(), AUTHENTICITY_BLOCK_SIZE);
  // The check value leaves out its own two bytes and keeps only the low 16 bits of the CRC.
  const uint32_t crc = Crc32Update(0xFFFFFFFFu, block.data() + 2, uint32_t(block.size() - 2));
  block[0] = char(crc);
  block[1] = char(crc >> 8);
  return block;
}

// How a test wants its block made.
struct Signing {
  uint16_t selector = SELECTOR_SHA512;
  uint32_t dosTime = kStamp;
  const RsaPrivateKey* certifier = nullptr;  // the master key when null
  // The count of 12 takes in the terminating zero after the 11 letters.
  Bytes signerName = Bytes("Test Signer", 12);
  // When this is set, certifier and signerName have no effect.
  Bytes certificate;  // made from the fields above when empty
};

class SignatureCheckTest : public EngineTest {
 protected:
  // The check must use the test master key's public half, since the certificates here are made
  // with its private half. TearDown takes it away again so that it does not carry over to other
  // tests.
  void SetUp() override {
    EngineTest::SetUp();
    SetMasterPublicKeyForRun(&TestKeys().masterPublic);
  }
  void TearDown() override { SetMasterPublicKeyForRun(nullptr); }

  static ArchiveDescription Plain(const Bytes& contents = "alpha") {
    ArchiveDescription description;
    description.items.push_back(StampedFile("a.txt", contents));
    return description;
  }

  // Writes the archive with a signed 'A' block after its entries.
  std::string WriteSigned(ArchiveDescription description, const Signing& signing = Signing(),
                          const std::string& name = "signed.vzn", const Bytes& stub = Bytes()) {
    description.extraFlags |= ARCHIVE_SIGNED;
    // A filler with the final size: 7 bytes of block header and 513 of data make 520. The real
    // block later replaces it byte for byte, so no offset in the file moves.
    description.items.push_back(BlockChain{RawBlock{BLOCK_AUTHENTICITY, 0, Bytes(513, '\0')}, {}});
    const std::string path = folder.Path(name);
    ArchiveLayout layout;
    std::string error;
    EXPECT_TRUE(WriteArchiveFiles(description, path, &layout, &error)) << error;
    const LayoutRange* range =
        FindRange(layout, RangeKind::Block, BLOCK_AUTHENTICITY, int32_t(description.items.size() - 1));
    EXPECT_NE(range, nullptr);
    // The layout knows nothing of the stub, so its length is added to get the position in the
    // finished file.
    blockOffset = range->offset + stub.size();
    Bytes file = stub + Contents(path);
    const Keys& keys = TestKeys();
    const Bytes certificate = !signing.certificate.empty()
                                  ? signing.certificate
                                  : Certificate(signing.certifier != nullptr ? *signing.certifier : keys.master,
                                                SignerRecord(keys.signer, signing.signerName));
    // The digest covers the stub and everything else up to the block, but nothing of the block
    // itself. That is why the block can be filled in after the digest is taken.
    const Bytes signature = PrivateBlock(
        keys.signer, SignedRecord(Digest(signing.selector, file.substr(0, blockOffset)), signing.dosTime));
    Bytes block = AuthenticityBytes(signing.selector, certificate, signature);
    size_t at = blockOffset;
    // With encrypted headers the block is enciphered under the directory password's key; its 520
    // bytes are 65 whole Blowfish blocks. It goes in two bytes further on, because a plain
    // two-byte length stands before it.
    if (description.encryptedHeaders) {
      BlowfishContext context;
      DeriveDirectoryKey(description.directoryPassword.c_str(), uint32_t(description.directoryPassword.size()),
                         context);
      BlowfishEncryptRun(reinterpret_cast<uint8_t*>(&block[0]), uint32_t(block.size()), context);
      at += 2;
    }
    file.replace(at, block.size(), block);
    Put(path, file);
    return path;
  }

  // Closes first, so one test can list many files with the same archive object. A failed open
  // returns at once and leaves info as the previous listing set it.
  int32_t ListAll(const std::string& path, const ExtractOptions* options = nullptr) {
    archive.Close();
    archive.Open(path.c_str());
    if (archive.GetResult() != 0) return archive.GetResult();
    if (options != nullptr) archive.SetOptions(OPTIONS_EXTRACTION, options);
    ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
    ListHolder result(archive, LIST_KIND_ENTRIES);
    // Cleared for each listing, so that a verified flag from an earlier one cannot satisfy a later
    // expectation.
    info = ArchiveInfo{};
    archive.List(include.get(), nullptr, nullptr, result.get(), &info);
    return archive.GetResult();
  }

  // Changes one byte of the file in place.
  static void Flip(const std::string& path, size_t offset) {
    Bytes file = Contents(path);
    // XOR with a value other than zero changes the byte whatever it held, so the flip can't leave
    // the file as it was.
    file[offset] = char(file[offset] ^ 0x5A);
    Put(path, file);
  }

  // Set by WriteSigned and valid for the file it wrote last. A test that writes several archives
  // must use the offset before the next write, or rely on equal layouts.
  uint64_t blockOffset = 0;
  ArchiveInfo info{};
};

TEST_F(SignatureCheckTest, EachSelectorVerifiesWithItsDigest) {
  struct Case {
    uint16_t selector;
    uint32_t choice;
  };
  for (const Case& c : {Case{SELECTOR_SHA512, DIGEST_CHOICE_SHA512}, Case{SELECTOR_SHA256, DIGEST_CHOICE_SHA256},
                        Case{SELECTOR_MD5, DIGEST_CHOICE_MD5}}) {
    SCOPED_TRACE(c.selector);
    Signing signing;
    signing.selector = c.selector;
    // Starts each case with empty lists, so the counts and last values below belong to this
    // listing alone.
    recorder = Recorder();
    EXPECT_EQ(ListAll(WriteSigned(Plain(Pattern(200 * 1024)), signing)), 0);
    EXPECT_EQ(info.signature.verified, 1);
    EXPECT_STREQ(info.signature.signerName, "Test Signer");
    EXPECT_EQ(archive.creationOptions.signatureDigest, c.choice);
    // Announced with the number of bytes hashed, then reported in 64 KiB pieces.
    ASSERT_FALSE(recorder.operationCodes.empty());
    EXPECT_EQ(recorder.operationCodes.back(), 6);
    EXPECT_EQ(recorder.totals.back(), blockOffset);
    // Rounds up, because a last partial piece is reported too: 204,900 bytes give 4 reports, while
    // exactly 131,072 give 2.
    EXPECT_EQ(recorder.percents.size(), (blockOffset + 65535) / 65536);
    EXPECT_EQ(recorder.percents.back(), 100);
  }
}

// The expected value goes through the same two conversions on the machine running the test, so the
// result does not depend on its time zone.
TEST_F(SignatureCheckTest, TheSigningTimeIsTheStoredLocalTimeInUtc) {
  EXPECT_EQ(ListAll(WriteSigned(Plain())), 0);
  FileTime local = 0, utc = 0;
  ASSERT_TRUE(DosTimeToFileTime(kStamp, local));
  ASSERT_TRUE(LocalFileTimeToUtc(local, utc));
  EXPECT_EQ(info.signature.signedAt, utc);
}

TEST_F(SignatureCheckTest, EveryByteBeforeTheBlockCountsAndNoneAfterIt) {
  const Bytes stub = "MZ a program in front of the archive";
  const std::string path = WriteSigned(Plain(), Signing(), "signed.vzn", stub);
  Put(path, Contents(path) + "trailing bytes");
  EXPECT_EQ(ListAll(path), 0);
  EXPECT_EQ(info.signature.verified, 1);
  // The two ends of the hashed range: the stub's first byte and the last byte before the block.
  // The list is built once, from the first archive's offset, which also fits the changed ones
  // because they have the same stub and contents.
  for (size_t offset : {size_t(0), size_t(blockOffset - 1)}) {
    SCOPED_TRACE(offset);
    const std::string changed = WriteSigned(Plain(), Signing(), "changed.vzn", stub);
    Flip(changed, offset);
    EXPECT_EQ(ListAll(changed), RESULT_SIGNATURE_MISMATCH);
    EXPECT_EQ(info.signature.verified, 0);
  }
}

TEST_F(SignatureCheckTest, ABlockFromAnotherArchiveOfTheSameSignerFails) {
  const std::string first = WriteSigned(Plain("alpha"), Signing(), "first.vzn");
  // Taken before the second write, which sets blockOffset anew.
  const Bytes firstBlock = Contents(first).substr(blockOffset, AUTHENTICITY_BLOCK_SIZE);
  const std::string second = WriteSigned(Plain("gamma"), Signing(), "second.vzn");
  Bytes file = Contents(second);
  // The moved block is whole, with a valid certificate and check value. Only the digest inside its
  // signature disagrees with the bytes in front of it.
  file.replace(blockOffset, AUTHENTICITY_BLOCK_SIZE, firstBlock);
  Put(second, file);
  EXPECT_EQ(ListAll(second), RESULT_SIGNATURE_MISMATCH);
}

TEST_F(SignatureCheckTest, OnlyTheMasterKeyCertifiesSigners) {
  Signing signing;
  // The signer certifies itself. The master public key cannot open such a certificate, so the
  // outcome is "uncheckable" and not a mismatch, though the digest would agree.
  signing.certifier = &TestKeys().signer;
  EXPECT_EQ(ListAll(WriteSigned(Plain(), signing)), RESULT_SIGNATURE_UNCHECKABLE);
  EXPECT_EQ(info.signature.verified, 0);
}

// A name without its zero ends with the record; a certified record must
// still hold a whole key.
TEST_F(SignatureCheckTest, SignerNamesEndWithTheRecordAndKeysMustBeWhole) {
  Signing noTerminator;
  // Key and name together fill all 351 bytes, which leaves no room for a zero.
  noTerminator.signerName = Bytes(3 * 117 - sizeof(RsaPublicKey), 'N');
  EXPECT_EQ(ListAll(WriteSigned(Plain(), noTerminator)), 0);
  EXPECT_EQ(info.signature.verified, 1);
  EXPECT_EQ(std::string(info.signature.signerName), noTerminator.signerName);

  // A record cut to 200 bytes, carried in the first two blocks.
  const Keys& keys = TestKeys();
  const std::string path = WriteSigned(Plain());
  const Bytes shortRecord = SignerRecord(keys.signer, "").substr(0, 200);
  // The blocks carry 117, 83 and 0 bytes. They are built by hand because Certificate would throw
  // on a record shorter than 234 bytes. The empty third one is still 128 bytes long, so the
  // signature stays at its place.
  Bytes certificate = PrivateBlock(keys.master, shortRecord.substr(0, 117)) +
                      PrivateBlock(keys.master, shortRecord.substr(117)) + PrivateBlock(keys.master, "");
  Bytes file = Contents(path);
  const Bytes old = file.substr(blockOffset, AUTHENTICITY_BLOCK_SIZE);
  // The old signature starts at 392, after 8 header bytes and 384 of certificate. It still matches
  // the file, which leaves the short key record as the only thing wrong.
  const Bytes block = AuthenticityBytes(SELECTOR_SHA512, certificate, old.substr(392));
  file.replace(blockOffset, block.size(), block);
  Put(path, file);
  EXPECT_EQ(ListAll(path), RESULT_SIGNATURE_MALFORMED);
}

// Hashes the whole key structure, the same bytes that open the signer record, without the name.
Bytes Fingerprint(const RsaPrivateKey& key) {
  const RsaPublicKey record = RsaPublicKeyRecord(key);
  uint8_t digest[32];
  EXPECT_EQ(Sha256Digest(digest, &record, sizeof record), 1);
  return Bytes(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Each certificate block is checked alone, so a certified signer can end its
// certificate with the last block of another's, which carries that one's
// name. The fingerprint still shows the key that signed.
TEST_F(SignatureCheckTest, ASplicedNameKeepsTheSigningKeysFingerprint) {
  const Keys& keys = TestKeys();
  RsaPrivateKey other;
  ASSERT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, other));
  const Bytes own = Certificate(keys.master, SignerRecord(keys.signer, Bytes("Mallory", 8)));
  const Bytes others = Certificate(keys.master, SignerRecord(other, Bytes("Trusted Maker", 14)));
  Signing spliced;
  // The first two blocks carry the first 234 bytes of the signer's record; the third, with the
  // name, comes from the other's.
  spliced.certificate = own.substr(0, 2 * RSA_MAX_MODULUS_LENGTH) + others.substr(2 * RSA_MAX_MODULUS_LENGTH);
  EXPECT_EQ(ListAll(WriteSigned(Plain(), spliced)), 0);
  EXPECT_STREQ(info.signature.signerName, "Trusted Maker");
  const Bytes shown(reinterpret_cast<const char*>(info.signature.signerKeyFingerprint), 32);
  EXPECT_EQ(shown, Fingerprint(keys.signer));
  EXPECT_NE(shown, Fingerprint(other));
}

// The walk already rejects most damage to the block; what it lets through
// is read here directly.
TEST_F(SignatureCheckTest, ReadingTheBlock) {
  struct Case {
    size_t offset;  // in the block
    char value;
    bool fixCheck;  // recompute the check value afterwards
    int32_t result;
  };
  // Byte 100 lies in the certificate and, with the check value left stale, gives a mismatch. Bytes
  // 7, 2 and 5 are the version, the type and the low byte of the size, where 0x09 turns 520 into
  // 521. Their check value is made right again, so that the fields themselves are what gets
  // refused.
  for (const Case& c : {Case{0, 0, false, 0}, Case{100, 0x11, false, RESULT_SIGNATURE_MISMATCH},
                        Case{7, 12, true, RESULT_SIGNATURE_MALFORMED}, Case{2, 'B', true, RESULT_SIGNATURE_MALFORMED},
                        Case{5, 0x09, true, RESULT_SIGNATURE_MALFORMED}}) {
    SCOPED_TRACE(c.offset);
    const std::string path = WriteSigned(Plain());
    Bytes file = Contents(path);
    Bytes block = file.substr(blockOffset, AUTHENTICITY_BLOCK_SIZE);
    // The case that expects 0 reads the block as written; its offset and value are not used.
    if (c.result != 0) block[c.offset] = c.value;
    if (c.fixCheck) {
      const uint32_t crc = Crc32Update(0xFFFFFFFFu, block.data() + 2, AUTHENTICITY_BLOCK_SIZE - 2);
      block[0] = char(crc);
      block[1] = char(crc >> 8);
    }
    file.replace(blockOffset, block.size(), block);
    Put(path, file);
    const FileHandle handle = OpenFile(path.c_str(), "r");
    ASSERT_NE(handle, INVALID_FILE);
    // ReadAuthenticityBlock reads from the handle's current position, so the seek has to come
    // first.
    SeekTo(handle, int64_t(blockOffset), SEEK_FROM_START);
    AuthenticityBlock read;
    EXPECT_EQ(ReadAuthenticityBlock(handle, false, "", read), c.result);
    CloseFile(handle);
  }
}

// A cut-off block, and an encrypted one whose length cannot hold it.
TEST_F(SignatureCheckTest, ShortBlocks) {
  struct Case {
    Bytes prefix;
    bool encrypted;
    int32_t result;
  };
  // Lengths 519 and 768 before 600 bytes.
  for (const Case& c : {Case{"", false, RESULT_SIGNATURE_MISMATCH},
                        Case{Bytes("\x07\x02", 2), true, RESULT_SIGNATURE_MALFORMED},
                        Case{Bytes("\x00\x03", 2), true, RESULT_SIGNATURE_MISMATCH}}) {
    const std::string cut = folder.Path("cut.vzn");
    Put(cut, c.prefix + Bytes(c.encrypted ? 600 : 300, 'x'));
    const FileHandle handle = OpenFile(cut.c_str(), "r");
    ASSERT_NE(handle, INVALID_FILE);
    AuthenticityBlock read;
    EXPECT_EQ(ReadAuthenticityBlock(handle, c.encrypted, "pw", read), c.result);
    CloseFile(handle);
  }
}

// Returning 0 asks for a stop, here at the first progress report.
int StopAtOnce(void*, int32_t, int32_t) { return 0; }

TEST_F(SignatureCheckTest, StoppingDuringTheCheck) {
  table.onProgress = {&StopAtOnce, nullptr};
  archive.SetCallbacks(&table);
  EXPECT_EQ(ListAll(WriteSigned(Plain())), RESULT_STOPPED);
  EXPECT_EQ(info.signature.verified, 0);
}

// A global because the callback is a plain function registered with a null context. The test sets
// it to 0 before listing.
int prompts = 0;
int AnswerPassword(void*, const char*, char* buffer, const char*) {
  ++prompts;
  std::strcpy(buffer, "secret");
  return 1;
}

// The walk asks once; the check reads the block with that password.
TEST_F(SignatureCheckTest, EncryptedHeadersUseThePasswordAlreadyGiven) {
  ArchiveDescription description = Plain();
  description.encryptedHeaders = true;
  description.directoryPassword = "secret";
  table.onDirectoryPassword = {&AnswerPassword, nullptr};
  archive.SetCallbacks(&table);
  prompts = 0;
  EXPECT_EQ(ListAll(WriteSigned(description)), 0);
  EXPECT_EQ(info.signature.verified, 1);
  // A second prompt would mean that the signature check had not reused the walk's password.
  EXPECT_EQ(prompts, 1);
}

TEST_F(SignatureCheckTest, ListingOptionsForgiveOnlyAMismatch) {
  struct Case {
    uint32_t ignoreMismatch, keepBroken;
    int32_t result;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, RESULT_SIGNATURE_MISMATCH}}) {
    const std::string path = WriteSigned(Plain());
    // Damages the last hashed byte and leaves the block whole, so the failure is a plain mismatch.
    Flip(path, blockOffset - 1);
    ExtractOptions options = Options(folder.Path("out"));
    options.ignoreSignatureMismatch = c.ignoreMismatch;
    options.keepBrokenFiles = c.keepBroken;
    EXPECT_EQ(ListAll(path, &options), c.result);
    // The options change the result code only: a forgiven archive still does not count as
    // verified.
    EXPECT_EQ(info.signature.verified, 0);
  }
  Signing foreign;
  foreign.certifier = &TestKeys().signer;
  const ExtractOptions forgiving = Options(folder.Path("out"));
  EXPECT_EQ(ListAll(WriteSigned(Plain(), foreign), &forgiving), RESULT_SIGNATURE_UNCHECKABLE);
}

// Without the flag the block is never looked at.
TEST_F(SignatureCheckTest, UnsignedArchivesAreNotChecked) {
  ArchiveDescription description = Plain();
  // The same filler block that WriteSigned starts from, but it is never filled in and the signed
  // flag is not set. The listing must succeed although the block holds no certificate.
  description.items.push_back(BlockChain{RawBlock{BLOCK_AUTHENTICITY, 0, Bytes(513, '\0')}, {}});
  EXPECT_EQ(ListAll(Write(description)), 0);
  EXPECT_EQ(info.signature.verified, 0);
}

}  // namespace
}  // namespace vzn::testing
