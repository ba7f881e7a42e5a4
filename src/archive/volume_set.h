#pragma once
// The volumes of an archive: which one is in hand, the file names of the
// next ones (the extension of the volume counter, ".001" to ".009", ".010"
// to ".099", then ".100" and up), asking where a missing one is, and the
// handles that each volume is read through once it has been opened.
#include <cstdint>

#include "archive/archive_reader.h"
#include "archive/extract_callbacks.h"
#include "fs/file.h"
#include "sys/result_code.h"

namespace vzn {

// A set that has not ended by then is taken as damaged rather than followed on.
constexpr uint32_t VOLUME_COUNTER_LIMIT = 65535;
// Replaces the extension of fileName (a PATH_BUFFER_SIZE buffer) by the one
// of counter, or appends it; false, the text left alone, when it does not fit.
bool ReplaceVolumeExtension(char* fileName, uint32_t counter);
// Closes the handle of the volume in hand, if any, and forgets it.
void CloseArchiveFile(FileHandle& archiveFile);

class VolumeSet {
 public:
  // Where each operation begins: the first volume, its header and positions.
  struct VolumeMark {
    char path[PATH_BUFFER_SIZE];
    uint32_t counter;
    int64_t archiveOffset;
    uint32_t archiveHeaderSize;
    int64_t firstEntryPosition;
    bool encryptedHeaders, solid, multiVolume, lastVolume, hasArchiveComment;
  };

  // archivePath: the volume in hand, renamed as the set moves on; reader: the
  // archive state of that volume.
  VolumeSet(int32_t& resultCode, char* archivePath, ArchiveReader& reader, const ExtractCallbacks& callbacks);
  ~VolumeSet();
  VolumeSet(const VolumeSet&) = delete;
  VolumeSet& operator=(const VolumeSet&) = delete;

  // See VznArchive::HoldFirstVolume.
  void HoldFirstVolume(FileHandle file);
  bool HoldsFirstVolume() const { return heldFirstVolume != INVALID_FILE; }
  // A handle of the volume in hand, the caller's to close; INVALID_FILE when
  // it cannot be opened.
  FileHandle OpenVolumeFile();
  // Renames archivePath to the next volume. The listing (mayAsk clear) ends
  // quietly where a volume is missing; the extraction run asks for it.
  bool NextVolumeName(bool mayAsk);
  void MarkFirstVolume(VolumeMark& mark) const;
  void ReturnToFirstVolume(const VolumeMark& mark);

  uint32_t volumeCounter;  // 0 for the first file

 private:
  void Fail(int32_t code) { RecordFailure(resultCode_, code); }
  bool VolumeHeld() const;
  void ReleaseHeldVolumes();
  bool AskForVolume(const char* volumeName);

  int32_t& resultCode_;
  char* archivePath_;
  ArchiveReader& reader_;
  const ExtractCallbacks& callbacks_;
  FileHandle heldFirstVolume;  // the caller's, never closed here
  FileHandle* heldVolumes;     // by volume counter, from 1; our own
  uint32_t heldVolumeSlots;
};

}  // namespace vzn
