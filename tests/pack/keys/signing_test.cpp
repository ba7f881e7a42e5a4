/*
 * Signs archives and signer certificates with generated keys, then takes the results apart with
 * the public keys to check layout, digest and signer. The fixture makes a master and a signer key
 * and a certificate in which the master vouches for the signer; Signature bundles these for
 * SignArchiveBytes, and Decrypt reverses the RSA blocks. FinishedFile supplies the input: filler
 * bytes followed by a framed end block, in front of which the authenticity block is inserted.
 * Other tests cover encrypted headers, refused input, and key, certificate and archive files on
 * disk.
 */
#include "pack/keys/signing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "archive/block_header.h"
#include "crypto/crc32.h"
#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"
#include "fs/temp_folder.h"
#include "pack/container/archive_blocks.h"
#include "pack/container/block_framing.h"
#include "pack/le_bytes.h"

#if VZN_HAVE_ORACLES
#include <openssl/evp.h>
#endif

namespace vzn {
namespace {

// Key generation is slow-ish, so the tests share a master and a signer key.
class SigningTest : public ::testing::Test {
 protected:
  // The order matters: the certificate is made with the master's private key over the signer's
  // public record, so both keys must exist first. Both have 1024 bits because shorter keys are
  // refused for certificates and blocks.
  static void SetUpTestSuite() {
    master_ = std::make_unique<RsaPrivateKey>();
    signer_ = std::make_unique<RsaPrivateKey>();
    ASSERT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, *master_));
    ASSERT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, *signer_));
    std::string error;
    certificate_ = std::make_unique<std::string>();
    ASSERT_TRUE(MakeSignerCertificate(*master_, RsaPublicKeyRecord(*signer_), "Signer Ltd",
                                      certificate_.get(), &error))
        << error;
  }
  static void TearDownTestSuite() {
    master_.reset();
    signer_.reset();
    certificate_.reset();
  }

  // signerKey points at the shared key and does not own it. The fixed time makes two signatures
  // over the same bytes identical, which the comparisons below rely on.
  static ArchiveSignature Signature(DigestSelector selector) {
    ArchiveSignature signature;
    signature.certificate = *certificate_;
    signature.signerKey = signer_.get();
    signature.selector = selector;
    signature.dosTime = 0x5A2B6C3D;
    return signature;
  }

  // What the RSA blocks of bytes yield under key, joined as the reader joins them.
  static std::string Decrypt(const std::string& bytes, const RsaPublicKey& key) {
    std::string out;
    for (size_t offset = 0; offset < bytes.size(); offset += RSA_MAX_MODULUS_LENGTH) {
      uint8_t data[RSA_MAX_MODULUS_LENGTH];
      uint32_t length = 0;
      EXPECT_EQ(0, RsaPublicDecrypt(data, length,
                                    reinterpret_cast<const uint8_t*>(bytes.data()) + offset,
                                    RSA_MAX_MODULUS_LENGTH, key));
      out.append(reinterpret_cast<const char*>(data), length);
    }
    return out;
  }

  static std::unique_ptr<RsaPrivateKey> master_;
  static std::unique_ptr<RsaPrivateKey> signer_;
  static std::unique_ptr<std::string> certificate_;
};
std::unique_ptr<RsaPrivateKey> SigningTest::master_;
std::unique_ptr<RsaPrivateKey> SigningTest::signer_;
std::unique_ptr<std::string> SigningTest::certificate_;

struct DigestCase {
  DigestSelector selector;
  // How many bytes of the digest field the algorithm fills.
  size_t length;
};
// The OpenSSL test indexes its own list of algorithms in step with this table, so both must keep
// the same order.
constexpr DigestCase kDigests[] = {
    {DigestSelector::Sha512, 64}, {DigestSelector::Sha256, 32}, {DigestSelector::Md5, 16}};

// The digest the way the block's reader computes it: one run over the bytes.
std::string ReferenceDigest(DigestSelector selector, const std::string& bytes) {
  uint8_t digest[64] = {};
  const auto length = static_cast<uint32_t>(bytes.size());
  if (selector == DigestSelector::Sha512) {
    Sha512Context c;
    Sha512Init(c);
    Sha512Update(c, bytes.data(), length);
    Sha512Final(digest, c);
  } else if (selector == DigestSelector::Sha256) {
    Sha256Context c;
    Sha256Init(c);
    Sha256Update(c, bytes.data(), length);
    Sha256Final(digest, c);
  } else {
    Md5Context c;
    Md5Init(c);
    Md5Update(c, bytes.data(), length);
    Md5Final(digest, c);
  }
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Stands in for a stub, an archive header and entries: only the end block counts.
std::string FinishedFile(const BlockFraming& framing) {
  std::string file(3000, '\0');
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats, and a
  // shifted or lost byte changes the content.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + 1);
  std::string end;
  std::string error;
  EXPECT_TRUE(framing.Frame(EndBlock(), &end, &error));
  return file + end;
}

TEST_F(SigningTest, BlockCoversEveryByteBeforeItUnderEachDigest) {
  const RsaPublicKey signerPublic = RsaPublicKeyRecord(*signer_);
  for (const DigestCase& c : kDigests) {
    SCOPED_TRACE(static_cast<int>(c.selector));
    std::string file = FinishedFile(BlockFraming());
    // The signed range: everything up to the end block, which itself is not covered.
    const std::string before = file.substr(0, file.size() - BLOCK_HEADER_SIZE);
    std::string error;
    ASSERT_TRUE(SignArchiveBytes(&file, Signature(c.selector), &error)) << error;

    // Signing inserts its block between the old bytes and the end block, so the file grows by
    // exactly AUTHENTICITY_BLOCK_SIZE.
    ASSERT_EQ(before.size() + AUTHENTICITY_BLOCK_SIZE + BLOCK_HEADER_SIZE, file.size());
    EXPECT_EQ(0, file.compare(0, before.size(), before));
    EXPECT_EQ(EndBlock(), file.substr(file.size() - BLOCK_HEADER_SIZE));
    const std::string block = file.substr(before.size(), AUTHENTICITY_BLOCK_SIZE);
    const auto* raw = reinterpret_cast<const uint8_t*>(block.data());
    // The checksum is the low 16 bits of a CRC-32 started with all ones and not inverted at the
    // end. It skips its own two bytes at the start of the block.
    EXPECT_EQ(Crc32Update(0xFFFFFFFF, raw + 2, AUTHENTICITY_BLOCK_SIZE - 2) & 0xFFFF,
              GetLe(block, 0, 2));
    EXPECT_EQ(BLOCK_AUTHENTICITY, raw[2]);
    // The digest choice is stored in the two bytes after the block type, which tells a reader how
    // to hash the file.
    EXPECT_EQ(static_cast<uint16_t>(c.selector), GetLe(block, 3, 2));
    EXPECT_EQ(AUTHENTICITY_BLOCK_SIZE, GetLe(block, 5, 2));
    EXPECT_EQ(AUTHENTICITY_VERSION, raw[7]);
    EXPECT_EQ(*certificate_, block.substr(AUTHENTICITY_CERTIFICATE_OFFSET, AUTHENTICITY_CERTIFICATE_SIZE));

    // Recovered with the signer's public key, not the master's; the master key only opens the
    // certificate.
    const std::string record =
        Decrypt(block.substr(AUTHENTICITY_SIGNATURE_OFFSET, RSA_MAX_MODULUS_LENGTH), signerPublic);
    ASSERT_EQ(SIGNED_RECORD_SIZE, record.size());
    const std::string expected = ReferenceDigest(c.selector, before);
    EXPECT_EQ(expected.substr(0, c.length), record.substr(0, c.length));
    // A shorter digest is followed by zeros up to the fixed field size: with MD5, 16 bytes of
    // digest and then only zeros. The time follows at the same offset for each algorithm.
    EXPECT_EQ(std::string(SIGNED_DIGEST_FIELD_SIZE - c.length, '\0'),
              record.substr(c.length, SIGNED_DIGEST_FIELD_SIZE - c.length));
    EXPECT_EQ(0x5A2B6C3Du, GetLe(record, SIGNED_DIGEST_FIELD_SIZE, 4));
  }
}

#if VZN_HAVE_ORACLES
// Past the first chunk of hashing, at a length where the format's padding
// agrees with the standard one.
TEST_F(SigningTest, FileDigestAgreesWithOpenSslOverLongInput) {
  // 3 * 1048576 + 5 = 3145733 bytes. 3 MiB is a multiple of both the 64-byte and the 128-byte hash
  // block, so five bytes remain for the last block under each algorithm.
  const std::string bytes((3u << 20) + 5, 'v');
  // Same order as kDigests.
  const EVP_MD* kinds[] = {EVP_sha512(), EVP_sha256(), EVP_md5()};
  for (size_t i = 0; i < std::size(kDigests); ++i) {
    uint8_t ours[SIGNED_DIGEST_FIELD_SIZE];
    FileDigest(kDigests[i].selector, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
               ours);
    uint8_t theirs[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(1, EVP_Digest(bytes.data(), bytes.size(), theirs, &length, kinds[i], nullptr));
    ASSERT_EQ(kDigests[i].length, length);
    // Only the digest itself is compared, not the rest of the field.
    EXPECT_EQ(0, std::memcmp(ours, theirs, length)) << i;
  }
}
#endif

// Rebuilds the expected file step by step from digest, block and framing, then compares it whole.
// That works because framing and signing give the same bytes for the same input.
TEST_F(SigningTest, EncryptedHeadersFrameTheBlockLikeAnyOther) {
  const BlockFraming framing("directory secret");
  std::string file = FinishedFile(framing);
  std::string end;
  std::string error;
  ASSERT_TRUE(framing.Frame(EndBlock(), &end, &error));
  // The framed end block is cut off by its own size, because encryption makes it differ from the
  // plain BLOCK_HEADER_SIZE.
  const std::string before = file.substr(0, file.size() - end.size());

  ArchiveSignature signature = Signature(DigestSelector::Sha256);
  // Must be the password used for framing, or the end block at the tail is not recognized and
  // signing is refused.
  signature.directoryPassword = "directory secret";
  ASSERT_TRUE(SignArchiveBytes(&file, signature, &error)) << error;

  uint8_t digest[SIGNED_DIGEST_FIELD_SIZE];
  // The digest is taken over the file's bytes as they stand, before the new block is framed.
  FileDigest(DigestSelector::Sha256, reinterpret_cast<const uint8_t*>(before.data()), before.size(),
             digest);
  std::string block;
  std::string framed;
  ASSERT_TRUE(MakeAuthenticityBlock(*certificate_, *signer_, DigestSelector::Sha256, digest,
                                    signature.dosTime, &block, &error));
  ASSERT_TRUE(framing.Frame(block, &framed, &error));
  EXPECT_EQ(AUTHENTICITY_BLOCK_SIZE, GetLe(framed, 0, 2));  // 520 is whole cipher blocks
  EXPECT_EQ(before + framed + end, file);
}

// Signing looks for the exact end block, framed for the given password, at the very end of the
// file.
TEST_F(SigningTest, RefusesFilesThatDoNotEndWithTheirEndBlock) {
  std::string error;
  // Plain end block under a password, a stray byte behind it, nothing at all.
  ArchiveSignature encrypted = Signature(DigestSelector::Md5);
  encrypted.directoryPassword = "x";
  std::string plain = FinishedFile(BlockFraming());
  EXPECT_FALSE(SignArchiveBytes(&plain, encrypted, &error));
  std::string trailing = FinishedFile(BlockFraming()) + "!";
  EXPECT_FALSE(SignArchiveBytes(&trailing, Signature(DigestSelector::Md5), &error));
  std::string empty;
  EXPECT_FALSE(SignArchiveBytes(&empty, Signature(DigestSelector::Md5), &error));
  // A refused file must keep its bytes, including the stray one.
  EXPECT_EQ(FinishedFile(BlockFraming()) + "!", trailing);
}

// The certificate holds the signer's public record, the name and one zero byte, spread over RSA
// blocks. An empty name and the longest one both fit, and the certificate keeps the same size.
TEST_F(SigningTest, CertificateYieldsTheSignerRecordUnderTheMasterKey) {
  const RsaPublicKey masterPublic = RsaPublicKeyRecord(*master_);
  const RsaPublicKey signerPublic = RsaPublicKeyRecord(*signer_);
  const std::string keyBytes(reinterpret_cast<const char*>(&signerPublic), sizeof signerPublic);
  for (const std::string& name : {std::string(), std::string("Signer Ltd"),
                                 std::string(MAX_SIGNER_NAME_LENGTH, 'n')}) {
    std::string certificate;
    std::string error;
    ASSERT_TRUE(MakeSignerCertificate(*master_, signerPublic, name, &certificate, &error)) << error;
    ASSERT_EQ(AUTHENTICITY_CERTIFICATE_SIZE, certificate.size());
    // Adding the character '\0' to the string really appends a zero byte; adding it as a literal
    // "\0" would append nothing.
    EXPECT_EQ(keyBytes + name + '\0', Decrypt(certificate, masterPublic)) << name.size();
  }
}

TEST_F(SigningTest, RefusesNamesTheRecordCannotHold) {
  const RsaPublicKey signerPublic = RsaPublicKeyRecord(*signer_);
  for (const std::string& name :
       {std::string(MAX_SIGNER_NAME_LENGTH + 1, 'n'), std::string("Sig\0ner", 7)}) {
    std::string certificate;
    std::string error;
    EXPECT_FALSE(MakeSignerCertificate(*master_, signerPublic, name, &certificate, &error));
    EXPECT_FALSE(error.empty());
  }
}

// A 512-bit key yields blocks of 64 bytes, while the certificate and the signature are made of
// blocks of RSA_MAX_MODULUS_LENGTH. The last call has a suitable key but a certificate one byte
// short.
TEST_F(SigningTest, RefusesKeysThatDoNotMakeFullBlocks) {
  RsaPrivateKey small;
  ASSERT_TRUE(RsaGenerateKey(512, RSA_DEFAULT_PUBLIC_EXPONENT, small));
  std::string out;
  std::string error;
  EXPECT_FALSE(MakeSignerCertificate(small, RsaPublicKeyRecord(*signer_), "n", &out, &error));
  uint8_t digest[SIGNED_DIGEST_FIELD_SIZE] = {};
  EXPECT_FALSE(MakeAuthenticityBlock(*certificate_, small, DigestSelector::Md5, digest, 0, &out,
                                     &error));
  EXPECT_FALSE(MakeAuthenticityBlock(certificate_->substr(1), *signer_, DigestSelector::Md5, digest,
                                     0, &out, &error));
}

// Writes each of the three kinds of file and reads it back.
TEST_F(SigningTest, KeyAndCertificateFilesRoundTrip) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string privatePath = testing::TempFolder::Native(folder.Path("signer.key")).string();
  const std::string publicPath = testing::TempFolder::Native(folder.Path("signer.pub")).string();
  const std::string certPath = testing::TempFolder::Native(folder.Path("signer.cert")).string();
  std::string error;

  ASSERT_TRUE(WritePrivateKeyFile(privatePath, *signer_, &error)) << error;
  RsaPrivateKey key;
  ASSERT_TRUE(ReadPrivateKeyFile(privatePath, &key, &error)) << error;
  // Compares the whole structure as raw bytes, so leading zeros in the number fields must survive
  // as well.
  EXPECT_EQ(0, std::memcmp(&key, signer_.get(), sizeof key));
  // Pins the file's length, so that a change of the format does not go unnoticed.
  EXPECT_EQ(716u, std::filesystem::file_size(privatePath));

  ASSERT_TRUE(WritePublicKeyFile(publicPath, RsaPublicKeyRecord(*signer_), &error)) << error;
  RsaPublicKey publicKey;
  ASSERT_TRUE(ReadPublicKeyFile(publicPath, &publicKey, &error)) << error;
  const RsaPublicKey expected = RsaPublicKeyRecord(*signer_);
  EXPECT_EQ(0, std::memcmp(&publicKey, &expected, sizeof expected));

  // The name is passed in beside the certificate and comes back as a separate value, without the
  // master key being needed to read it.
  ASSERT_TRUE(WriteCertificateFile(certPath, *certificate_, "Signer Ltd", &error)) << error;
  std::string certificate;
  std::string name;
  ASSERT_TRUE(ReadCertificateFile(certPath, &certificate, &name, &error)) << error;
  EXPECT_EQ(*certificate_, certificate);
  EXPECT_EQ("Signer Ltd", name);

  // Each reader refuses the others' files.
  EXPECT_FALSE(ReadPrivateKeyFile(publicPath, &key, &error));
  EXPECT_FALSE(ReadPublicKeyFile(privatePath, &publicKey, &error));
  EXPECT_FALSE(ReadCertificateFile(publicPath, &certificate, &name, &error));
}

#ifndef _WIN32
// On POSIX systems the mode given at creation has no effect on a file that already exists, so the
// writer must narrow the permissions itself.
TEST_F(SigningTest, PrivateKeyFileIsOwnerOnlyEvenWhenItExisted) {
  namespace fs = std::filesystem;
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = testing::TempFolder::Native(folder.Path("old.key")).string();
  std::string error;
  // Only serves to create a file at this path; the next step opens it to group and others.
  ASSERT_TRUE(WritePublicKeyFile(path, RsaPublicKeyRecord(*signer_), &error));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  ASSERT_TRUE(WritePrivateKeyFile(path, *signer_, &error)) << error;
  // The mask keeps the permission bits and drops other flags of the status.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(path).permissions() & fs::perms::all);
}
#endif

// Signing by path must give the same bytes as signing in memory, so the tests above also speak for
// files on disk.
TEST_F(SigningTest, SignsAFileOnDiskInPlace) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = testing::TempFolder::Native(folder.Path("a.vzn")).string();
  std::string error;
  std::string file = FinishedFile(BlockFraming());
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(file.size(), std::fwrite(file.data(), 1, file.size(), out));
    // Closed before signing, so that the buffered bytes have reached the file.
    std::fclose(out);
  }
  ASSERT_TRUE(SignArchiveFile(path, Signature(DigestSelector::Sha512), &error)) << error;
  // The copy in memory is still unsigned here, because the call above worked only on the path.
  ASSERT_TRUE(SignArchiveBytes(&file, Signature(DigestSelector::Sha512), &error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep the line from being parsed as the declaration of a function.
  const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, onDisk);
  EXPECT_FALSE(SignArchiveFile(testing::TempFolder::Native(folder.Path("missing")).string(),
                               Signature(DigestSelector::Sha512), &error));
}

}  // namespace
}  // namespace vzn
