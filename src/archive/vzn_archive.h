#pragma once
// The archive object of VZN archives: opened by path, listed, extracted or
// tested entry by entry, across the volumes of a set.
#include <cstdint>

#include "archive/archive_handler.h"
#include "archive/overwrite_decision.h"
#include "archive/volume_set.h"
#include "archive/output_sink.h"
#include "archive/packed_source.h"
#include "fs/output_file.h"
#include "sys/result_code.h"
#include "unpack/unpacker.h"

namespace vzn {

struct SignedFileDigest;

// Operation codes of the extraction run, as onEntryDone and the run log see them.
constexpr int32_t OPERATION_EXTRACT = 5;
constexpr int32_t OPERATION_TEST = 6;
// onOperationStart codes.
constexpr int32_t ANNOUNCE_EXTRACT = 2;
constexpr int32_t ANNOUNCE_EXTRACT_VOLUMES = 7;
constexpr int32_t ANNOUNCE_TEST = 11;
constexpr int32_t ANNOUNCE_TEST_VOLUMES = 13;

class VznArchive : public ArchiveHandler {
 public:
  VznArchive();
  ~VznArchive() override;

  void Reset() override;
  int32_t Open(const char* path) override;
  void Close() override;
  void SetOptions(int32_t kind, const void* record) override;
  void List(EntryList* include, EntryList* exclude, const EntryFilter* filter, EntryList* resultList,
            ArchiveInfo* info) override;
  void Extract(EntryList* include, EntryList* exclude, const EntryFilter* filter) override;
  void Test() override;

  // The caller's open handle of the first volume: every operation reads that
  // volume through a duplicate of it, and each later volume through the
  // handle that its first opening left held here, never by path again, so a
  // file swapped in under a name after the signature check is never read.
  // The caller keeps its handle open until its last operation and then
  // closes it; another handle or INVALID_FILE lets the held volumes go
  // (INVALID_FILE opens by path again).
  void HoldFirstVolume(FileHandle file) { volumes.HoldFirstVolume(file); }
  // The volume (1 for the first file) whose signature failed the last
  // listing, or 0.
  uint32_t SignatureFailedVolume() const { return signatureFailedVolume; }

 protected:
  // What the listing has learnt of a set's signatures so far.
  struct SetSignature {
    bool signedSeen;          // some volume said it is signed
    uint32_t unsignedVolume;  // the first volume without a block, or 0
    bool allVerified;
    bool complete;            // the walk reached the last volume
    SignatureInfo first;      // the first volume's signer
  };
  // The listing's memory of the entry before, for split files.
  struct ListingState {
    char previousName[PATH_BUFFER_SIZE];
    bool havePrevious;
    EntryRecord* lastListed;  // its copy in the result list, if it was selected
  };
  // Where the run goes from an entry: on with it, to the next one, through
  // it again (a retried encrypted entry), or to the end of the run.
  enum class Step { Continue, Next, Retry, End };

  void ApplyCreationOptions();
  void RunOperation(int32_t code, const EntryList* include, const EntryList* exclude);

  // The listing pass.
  void ListingPass(const EntryList* include, const EntryList* exclude, EntryList* resultList);
  void ListVolume(const EntryList* include, const EntryList* exclude, EntryList* resultList,
                  ListingState& state);
  bool OpenNextVolumeQuietly();
  void FillArchiveInfo(const EntryList* resultList, ArchiveInfo& info) const;

  // The signature check of each volume and of the set.
  void CheckVolumeSignature(SetSignature& set);
  void JudgeSetSignature(const SetSignature& set);
  void FailSetSignature(int32_t code, uint32_t volume);
  void VerifySignature(int64_t authBlockPosition);
  void CheckSignature(int64_t authBlockPosition, uint8_t* buffer);
  void HashSignedBytes(FileHandle file, int64_t length, uint8_t* buffer, SignedFileDigest& digest);

  // The extraction run.
  void ExtractionRun(const EntryList* include, const EntryList* exclude);
  bool OpenVolume();
  void AnnounceVolumeTotal(const EntryList* include, const EntryList* exclude);
  void WalkVolume();
  Step ProcessEntry(const EntryRecord& record);
  bool EntryStart(const EntryRecord& record, const char* path);
  Step Decide(const EntryRecord& record, char* path, bool selected);
  Step RefuseEntry(const EntryRecord& record, int32_t code);
  Step DirectoryEntry(const EntryRecord& record, const char* path);
  Step FileEntry(const EntryRecord& record, const char* path);
  bool DecodeFile(const EntryRecord& record);
  int PrepareEntryDecryption(const EntryRecord& record, int forcePrompt);
  int AskEntryPassword(const char* entryFileName);
  void RetryEntry();
  void Report(const EntryRecord& record, const char* path, int32_t entryResult);
  void FinishOutput(const EntryRecord& record);
  void DropBrokenOutput();
  void EndRun();
  bool SwitchToNextVolume(UnpackStream& stream) override;
  int64_t ReadPackedBytes(uint8_t* destination, uint32_t count) override;
  bool OpenNextPart(UnpackStream& stream);

  Unpacker unpacker;
  VolumeSet volumes;
  ArchivePackedSource packedSource;  // the unpack step's ends
  ArchiveOutputSink outputSink;
  int32_t operation;
  bool testMode;
  int retry;                      // an encrypted entry failed and is decoded again
  const EntryList* runInclude;    // kept for the volume switch
  const EntryList* runExclude;
  char lastEntryName[PATH_BUFFER_SIZE];
  int32_t refusedResult;          // of the first name passed over, for the run's end
  OutputFile output;              // the output file while it is written
  int64_t packedPosition;         // of the entry's next packed byte in archiveFile
  uint32_t signatureFailedVolume;
};

}  // namespace vzn
