/*
 * Runs complete archive jobs on real files in a temporary folder and checks what is left
 * afterwards: the target's bytes, the names in the folder and the calls made to the hooks. The
 * fixture prepares a source file, an old target and a job that stores without compression; a test
 * changes that job, passes it with RecordingHooks to RunArchiveJob and inspects the outcome.
 * Archive items and the target are given as engine paths, while the tests open the files through
 * TempFolder::Native.
 */
#include "pack/job/archive_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fs/file.h"
#include "fs/temp_folder.h"
#include "pack/encode/method_choice.h"

namespace vzn {
namespace {

using testing::TempFolder;

// Records progress and the verification call, and lets a test decide how verification ends.
class RecordingHooks : public JobHooks {
 public:
  // A set keeps distinct totals only, so the tests depend neither on how often a total is
  // announced nor on the order.
  void Start(uint64_t total) override { starts.insert(total); }
  void Item(const std::string&) override {}
  void Advance(uint64_t bytes) override { advanced += bytes; }
  void Finish() override {}
  void Warning(const std::string&) override {}
  std::string NativePath(const std::string& enginePath) const override {
    return TempFolder::Native(enginePath).string();
  }
  bool Verify(const std::string& firstPath, JobFailure* failure) override {
    verifiedPath = firstPath;
    // Has to be looked up during the call, because the staged name is gone once the job has ended.
    verifiedFileExisted = FileExists(firstPath.c_str());
    if (verifyFailure.code == 0) return true;
    *failure = verifyFailure;
    return false;
  }

  std::set<uint64_t> starts;
  uint64_t advanced = 0;
  // Code 0 lets Verify succeed; any other code makes it fail with this value.
  JobFailure verifyFailure;
  std::string verifiedPath;
  bool verifiedFileExisted = false;
};

class ArchiveJobTest : public ::testing::Test {
 protected:
  // Runs before each test with a new folder and job. The 5000 in the item must match the length
  // written to data.txt, since the progress tests count on it.
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    Put("data.txt", std::string(5000, 'x'));
    Put("target.vzn", "the old target");
    job_.firstPath = folder_.Path("target.vzn");
    job_.compression.method = METHOD_STORED;
    job_.items.push_back({"data.txt", folder_.Path("data.txt"), false, 0x20, 0x50210000, 5000});
  }

  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a job reads it.
    std::ofstream(TempFolder::Native(folder_.Path(name)), std::ios::binary) << bytes;
  }
  // A missing target reads as an empty string, so a test that only expects changed bytes needs
  // Names as well to show that the file exists.
  std::string Target() const {
    std::ifstream in(TempFolder::Native(folder_.Path("target.vzn")), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every name in the folder: nothing staged may stay behind.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder::Native(folder_.Path(""))))
      names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder folder_;
  ArchiveJob job_;
  RecordingHooks hooks_;
};

TEST_F(ArchiveJobTest, VerifiesTheStagedFileAndThenReplacesTheTarget) {
  job_.verify = true;
  JobFailure failure;
  ASSERT_TRUE(RunArchiveJob(job_, hooks_, &failure)) << failure.message;
  // Verification must see the new archive under another name, while the old target is still in
  // place.
  EXPECT_NE(hooks_.verifiedPath, job_.firstPath);
  EXPECT_TRUE(hooks_.verifiedFileExisted);
  EXPECT_EQ(Names(), (std::set<std::string>{"data.txt", "target.vzn"}));
  EXPECT_NE(Target(), "the old target");
  // Stored: the CRC pass and the data pass each read the file once.
  EXPECT_EQ(hooks_.starts, std::set<uint64_t>{10000});
  EXPECT_EQ(hooks_.advanced, 10000u);
}

// Compressed on several threads, the progress counts each byte of the file
// once, as it is encoded, and the writer reads nothing again.
TEST_F(ArchiveJobTest, CompressionProgressCountsTheBytesEncoded) {
  // With no method fixed, the job compresses instead of storing.
  job_.compression.method.reset();
  job_.compression.threads = 4;
  JobFailure failure;
  ASSERT_TRUE(RunArchiveJob(job_, hooks_, &failure)) << failure.message;
  // 5000 is the single encoding pass over data.txt; the total of 0 belongs to work that reads no
  // source bytes.
  EXPECT_EQ(hooks_.starts, (std::set<uint64_t>{5000, 0}));
  EXPECT_EQ(hooks_.advanced, 5000u);
}

// Whatever stops the job, the target keeps its old bytes and no staged
// volume stays behind.
TEST_F(ArchiveJobTest, AFailureLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and receive the folder as an
    // argument.
    void (*shape)(ArchiveJob&, RecordingHooks&, const TempFolder&);
    int code;
    // '@' stands for the folder's engine path; a leading '#' for its native path.
    std::string message;
  };
  const Case cases[] = {
      {"verification fails",
       [](ArchiveJob& job, RecordingHooks& hooks, const TempFolder&) {
         job.verify = true;
         // The job keeps the hook's code 4 and appends its own ending to the hook's message.
         hooks.verifyFailure = {4, "1 of 1 files do not extract to their sources"};
       },
       4, "1 of 1 files do not extract to their sources; the output was removed"},
      {"a source vanished after the walk",
       [](ArchiveJob& job, RecordingHooks&, const TempFolder& folder) {
         // Listed in the job but never written to disk, which looks to the job like a file deleted
         // after the walk.
         job.items.push_back({"gone.txt", folder.Path("gone.txt"), false, 0x20, 0x50210000, 10});
       },
       5, "cannot read '@gone.txt'"},
      {"the signer key cannot be read",
       [](ArchiveJob& job, RecordingHooks&, const TempFolder& folder) {
         // The signing paths are native, unlike the item paths, so this case's message starts with
         // '#' rather than holding '@'.
         job.signing.keyPath = TempFolder::Native(folder.Path("missing.key")).string();
         job.signing.certificatePath = TempFolder::Native(folder.Path("missing.cert")).string();
       },
       5, "#missing.key: cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the fixture's unchanged job and fresh hooks. The folder is shared,
    // which works because every case must leave it as it was.
    ArchiveJob job = job_;
    RecordingHooks hooks;
    c.shape(job, hooks, folder_);
    JobFailure failure;
    EXPECT_FALSE(RunArchiveJob(job, hooks, &failure));
    EXPECT_EQ(failure.code, c.code);
    std::string expected = c.message;
    // The markers are replaced by the folder path including its final separator, so "#missing.key"
    // turns into the full native path of missing.key.
    if (expected[0] == '#') expected = TempFolder::Native(folder_.Path("")).string() + expected.substr(1);
    const size_t at = expected.find('@');
    if (at != std::string::npos) expected.replace(at, 1, folder_.Path(""));
    EXPECT_EQ(failure.message, expected);
    EXPECT_EQ(Target(), "the old target");
    EXPECT_EQ(Names(), (std::set<std::string>{"data.txt", "target.vzn"}));
  }
}

}  // namespace
}  // namespace vzn
