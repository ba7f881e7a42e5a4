// Signatures as the writer makes them, on single files and volume sets: every
// volume carries its own block, a block taken away is malformed, and what was
// checked is what gets extracted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "archive/block_header.h"
#include "archive/master_key.h"
#include "crypto/sha256.h"
#include "engine/engine_fixture.h"
#include "fs/file.h"
#include "pack/keys/signing.h"
#include "pack/container/volume_names.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

struct Signer {
  RsaPrivateKey key;
  std::string certificate;
};

// Key generation is slow under the sanitizers: made once for the run.
struct Keys {
  RsaPrivateKey master;
  RsaPublicKey masterPublic;
  Signer first, second;
};

Signer Certified(const RsaPrivateKey& master, const std::string& name) {
  Signer signer;
  EXPECT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, signer.key));
  std::string error;
  EXPECT_TRUE(MakeSignerCertificate(master, RsaPublicKeyRecord(signer.key), name, &signer.certificate, &error))
      << error;
  return signer;
}

const Keys& TestKeys() {
  static const Keys* keys = [] {
    auto* made = new Keys;
    EXPECT_TRUE(RsaGenerateKey(1024, RSA_DEFAULT_PUBLIC_EXPONENT, made->master));
    made->masterPublic = RsaPublicKeyRecord(made->master);
    made->first = Certified(made->master, "First Signer");
    made->second = Certified(made->master, "Second Signer");
    return made;
  }();
  return *keys;
}

class SetSignatureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetMasterPublicKeyForRun(&TestKeys().masterPublic);
  }
  void TearDown() override { SetMasterPublicKeyForRun(nullptr); }

  // The archive with the signed flag in every header, each of the given
  // volumes (0 for the first file) then signed by signer.
  std::string WriteSigned(ArchiveDescription description, std::initializer_list<uint32_t> signedVolumes,
                          const Signer& signer = TestKeys().first, const std::string& name = "set.vzn") {
    description.extraFlags |= ARCHIVE_SIGNED;
    const std::string path = Write(description, name);
    for (const uint32_t volume : signedVolumes) Sign(path, volume, signer);
    return path;
  }

  static void Sign(const std::string& firstPath, uint32_t volume, const Signer& signer,
                   uint32_t dosTime = kStamp) {
    ArchiveSignature signature;
    signature.certificate = signer.certificate;
    signature.signerKey = &signer.key;
    signature.dosTime = dosTime;
    std::string path, error;
    ASSERT_TRUE(VolumeName(firstPath, volume, &path));
    ASSERT_TRUE(SignArchiveFile(Native(path).string(), signature, &error)) << error;
  }

  int32_t ListAll(const std::string& path) {
    archive.Close();
    archive.Open(path.c_str());
    if (archive.GetResult() != 0) return archive.GetResult();
    ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
    ListHolder result(archive, LIST_KIND_ENTRIES);
    info = ArchiveInfo{};
    archive.List(include.get(), nullptr, nullptr, result.get(), &info);
    return archive.GetResult();
  }

  // Changes one byte of a file's entry data in place: the first byte of contents.
  static void Inject(const std::string& path, const std::string& contents) {
    std::string file = Contents(path);
    const size_t at = file.find(contents);
    ASSERT_NE(at, std::string::npos);
    file[at] = 'X';
    Put(path, file);
  }

  static std::string Volume(const std::string& firstPath, uint32_t counter) {
    std::string path;
    EXPECT_TRUE(VolumeName(firstPath, counter, &path));
    return path;
  }

  ArchiveInfo info{};
};

TEST_F(SetSignatureTest, EveryVolumeOfASignedSetVerifies) {
  const std::string path = WriteSigned(ThreeVolumes(), {0, 1, 2});
  EXPECT_EQ(ListAll(path), 0);
  EXPECT_EQ(info.signature.verified, 1);
  EXPECT_STREQ(info.signature.signerName, "First Signer");
  EXPECT_EQ(archive.SignatureFailedVolume(), 0u);
}

// Whichever volume is changed, unsigned or missing, the set is not verified
// and the listing names that volume.
TEST_F(SetSignatureTest, AVolumeThatIsNotVouchedForFailsTheSet) {
  struct Case {
    const char* what;
    std::initializer_list<uint32_t> signedVolumes;
    uint32_t changed;  // volume counter whose entry data changes, or 9 for none
    uint32_t removed;  // volume counter whose file goes, or 9 for none
    int32_t result;
    uint32_t failedVolume;
  };
  for (const Case& c : {Case{"entry injected into the first volume", {0, 1, 2}, 0, 9, RESULT_SIGNATURE_MISMATCH, 1},
                        Case{"last volume changed", {0, 1, 2}, 2, 9, RESULT_SIGNATURE_MISMATCH, 3},
                        Case{"first volume without its block", {1, 2}, 9, 9, RESULT_SIGNATURE_MALFORMED, 1},
                        Case{"middle volume without its block", {0, 2}, 9, 9, RESULT_SIGNATURE_MALFORMED, 2},
                        Case{"last volume missing", {0, 1, 2}, 9, 2, RESULT_NEXT_VOLUME_MISSING, 3}}) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteSigned(ThreeVolumes(), c.signedVolumes);
    if (c.changed == 0) Inject(path, "alpha");
    if (c.changed == 2) Inject(Volume(path, 2), "gamma");
    if (c.removed != 9) std::filesystem::remove(Native(Volume(path, c.removed)));
    EXPECT_EQ(ListAll(path), c.result);
    EXPECT_EQ(info.signature.verified, 0);
    EXPECT_EQ(archive.SignatureFailedVolume(), c.failedVolume);
  }
}

// A volume signed by another certified signer, or by the same one at another
// signing, verifies on its own but is no part of this set.
TEST_F(SetSignatureTest, AllVolumesMustHaveOneSignerAndOneSigningTime) {
  struct Case {
    const char* what;
    const Signer& signer;
    uint32_t dosTime;
  };
  for (const Case& c : {Case{"another signer", TestKeys().second, kStamp},
                        Case{"another signing", TestKeys().first, kStampMinuteAfter}}) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteSigned(ThreeVolumes(), {0, 1});
    Sign(path, 2, c.signer, c.dosTime);
    EXPECT_EQ(ListAll(path), RESULT_SIGNATURE_MISMATCH);
    EXPECT_EQ(info.signature.verified, 0);
    EXPECT_EQ(archive.SignatureFailedVolume(), 3u);
  }
}

// Replacing the block by an end block leaves the header saying "signed".
TEST_F(SetSignatureTest, ASignedFileWithoutItsBlockIsMalformed) {
  ArchiveDescription description;
  description.items.push_back(StampedFile("a.txt", "alpha"));
  const std::string path = WriteSigned(description, {});
  EXPECT_EQ(ListAll(path), RESULT_SIGNATURE_MALFORMED);
  EXPECT_EQ(info.signature.verified, 0);
  EXPECT_EQ(archive.SignatureFailedVolume(), 1u);
}

TEST_F(SetSignatureTest, TheFingerprintIsTheSignerKeysSha256) {
  ArchiveDescription description;
  description.items.push_back(StampedFile("a.txt", "alpha"));
  EXPECT_EQ(ListAll(WriteSigned(description, {0}, TestKeys().second)), 0);
  const RsaPublicKey key = RsaPublicKeyRecord(TestKeys().second.key);
  uint8_t expected[32];
  ASSERT_EQ(Sha256Digest(expected, &key, sizeof key), 1);
  EXPECT_EQ(std::memcmp(info.signature.signerKeyFingerprint, expected, sizeof expected), 0);
}

// The files that the check read are read to the end, whatever their names
// come to hold between the check and the extraction: the first through the
// caller's handle, the later volumes through the ones held since the check.
TEST_F(SetSignatureTest, AFileSwappedAfterTheCheckIsNeverRead) {
  for (const uint32_t swapped : {0u, 2u}) {
    SCOPED_TRACE(swapped);
    ArchiveDescription forged = ThreeVolumes();
    forged.items[0] = StampedFile("a.txt", "ALPHA");
    forged.items[2] = StampedFile("c.txt", "GAMMA");
    const std::string path = WriteSigned(ThreeVolumes(), {0, 1, 2});
    const std::string forgery = Write(forged, "forged.vzn");

    const FileHandle held = OpenFile(path.c_str(), "r");
    ASSERT_NE(held, INVALID_FILE);
    archive.HoldFirstVolume(held);
    EXPECT_EQ(ListAll(path), 0);
    EXPECT_EQ(info.signature.verified, 1);
    archive.Close();
    std::error_code refused;  // where the system refuses, nothing changes either
    std::filesystem::rename(Native(Volume(forgery, swapped)), Native(Volume(path, swapped)), refused);

    const std::string out = folder.Path("out" + std::to_string(swapped));
    EXPECT_EQ(ExtractTo(path, Options(out)), 0);
    EXPECT_EQ(Contents(out + "\\a.txt"), "alpha");
    EXPECT_EQ(Contents(out + "\\c.txt"), "gamma");
    archive.HoldFirstVolume(INVALID_FILE);
    CloseFile(held);
  }
}

}  // namespace
}  // namespace vzn::testing
