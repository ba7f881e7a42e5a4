// Moving from volume to volume: naming the next one, asking where it is, and
// the handles that the volumes are read through. The caller holds the first
// volume's; each later volume is opened by path the first time and held from
// then on, across operations, so the listing that checks the signatures and
// the extraction after it read the same files.
#include "archive/volume_set.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/path.h"
#include "sys/result_code.h"

namespace vzn {

// At least three digits: ".001", ".010", ".100", ".1000".
bool ReplaceVolumeExtension(char* fileName, uint32_t counter) {
  char extension[12];
  static_assert(sizeof extension >= sizeof ".4294967295", "room for any counter");
  std::snprintf(extension, sizeof extension, ".%03u", static_cast<unsigned>(counter));
  return ReplaceExtension(fileName, extension);
}

void CloseArchiveFile(FileHandle& archiveFile) {
  if (archiveFile != INVALID_FILE) CloseFile(archiveFile);
  archiveFile = INVALID_FILE;
}

static bool JoinFolderAndName(char* path, const char* folder, const char* name) {
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = std::strlen(name);
  if (folderLength + nameLength > PATH_CAPACITY) return false;
  std::memmove(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  return true;
}

VolumeSet::VolumeSet(int32_t& resultCode, char* archivePath, ArchiveReader& reader,
                     const ExtractCallbacks& callbacks)
    : volumeCounter(0),
      resultCode_(resultCode),
      archivePath_(archivePath),
      reader_(reader),
      callbacks_(callbacks),
      heldFirstVolume(INVALID_FILE),
      heldVolumes(nullptr),
      heldVolumeSlots(0) {}

VolumeSet::~VolumeSet() { ReleaseHeldVolumes(); }

void VolumeSet::HoldFirstVolume(FileHandle file) {
  if (file == heldFirstVolume) return;
  ReleaseHeldVolumes();
  heldFirstVolume = file;
}

void VolumeSet::ReleaseHeldVolumes() {
  for (uint32_t slot = 0; slot < heldVolumeSlots; ++slot)
    if (heldVolumes[slot] != INVALID_FILE) CloseFile(heldVolumes[slot]);
  std::free(heldVolumes);
  heldVolumes = nullptr;
  heldVolumeSlots = 0;
}

bool VolumeSet::VolumeHeld() const {
  if (heldFirstVolume == INVALID_FILE) return false;
  if (volumeCounter == 0) return true;
  return volumeCounter <= heldVolumeSlots && heldVolumes[volumeCounter - 1] != INVALID_FILE;
}

// A duplicate, since the walk closes what it opens; INVALID_FILE when the
// volume cannot be opened or no slot can be made for it.
// The new handle may take the value of one closed before it.
FileHandle VolumeSet::OpenVolumeFile() {
  reader_.ForgetReadAhead();
  if (heldFirstVolume == INVALID_FILE) return OpenFile(archivePath_, "r");
  if (volumeCounter == 0) return DuplicateFile(heldFirstVolume);
  if (volumeCounter > heldVolumeSlots) {
    const uint32_t slots = volumeCounter < 2 * heldVolumeSlots ? 2 * heldVolumeSlots : volumeCounter;
    auto* grown = static_cast<FileHandle*>(std::realloc(heldVolumes, slots * sizeof(FileHandle)));
    if (grown == nullptr) return INVALID_FILE;
    for (uint32_t slot = heldVolumeSlots; slot < slots; ++slot) grown[slot] = INVALID_FILE;
    heldVolumes = grown;
    heldVolumeSlots = slots;
  }
  FileHandle& held = heldVolumes[volumeCounter - 1];
  if (held == INVALID_FILE) held = OpenFile(archivePath_, "r");
  return held == INVALID_FILE ? INVALID_FILE : DuplicateFile(held);
}

bool VolumeSet::NextVolumeName(bool mayAsk) {
  if (resultCode_ != 0) return false;
  if (volumeCounter >= VOLUME_COUNTER_LIMIT) {
    if (mayAsk) Fail(RESULT_INVALID_DATA);
    return false;
  }
  ++volumeCounter;
  char name[PATH_BUFFER_SIZE];
  char folder[PATH_BUFFER_SIZE];
  CopyFileNamePart(archivePath_, name);
  CopyDirectoryPart(archivePath_, folder);
  if (!ReplaceVolumeExtension(name, volumeCounter) || !JoinFolderAndName(archivePath_, folder, name)) {
    if (mayAsk) Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (VolumeHeld() || FileExists(archivePath_)) return true;
  if (!mayAsk) return false;
  return AskForVolume(name);
}

// The prompt comes again for as long as the user names folders without the
// volume; each time the buffer names the volume missing.
bool VolumeSet::AskForVolume(const char* volumeName) {
  const CallbackSlot<NextVolumeFunction>& slot = callbacks_.onNextVolume;
  if (slot.function == nullptr) {
    Fail(RESULT_NEXT_VOLUME_MISSING);
    return false;
  }
  const auto volumeNumber = static_cast<int32_t>(volumeCounter + 1);
  for (;;) {
    if (slot.function(slot.user, archivePath_, 0, volumeNumber, volumeNumber) != 1) {
      Fail(RESULT_STOPPED);
      return false;
    }
    archivePath_[PATH_CAPACITY] = '\0';
    char folder[PATH_BUFFER_SIZE];
    std::memcpy(folder, archivePath_, sizeof folder);
    if (AppendBackslash(folder) != nullptr && JoinFolderAndName(archivePath_, folder, volumeName) &&
        FileExists(archivePath_))
      return true;
  }
}

void VolumeSet::MarkFirstVolume(VolumeMark& mark) const {
  std::memcpy(mark.path, archivePath_, sizeof mark.path);
  mark.counter = volumeCounter;
  mark.archiveOffset = reader_.archiveOffset;
  mark.archiveHeaderSize = reader_.archiveHeaderSize;
  mark.firstEntryPosition = reader_.firstEntryPosition;
  mark.encryptedHeaders = reader_.encryptedHeaders;
  mark.solid = reader_.solid;
  mark.multiVolume = reader_.multiVolume;
  mark.lastVolume = reader_.lastVolume;
  mark.hasArchiveComment = reader_.hasArchiveComment;
}

// The next operation starts where this one did, whichever volume it ended in.
void VolumeSet::ReturnToFirstVolume(const VolumeMark& mark) {
  std::memcpy(archivePath_, mark.path, sizeof mark.path);
  volumeCounter = mark.counter;
  reader_.archiveOffset = mark.archiveOffset;
  reader_.archiveHeaderSize = mark.archiveHeaderSize;
  reader_.firstEntryPosition = reader_.walkPosition = mark.firstEntryPosition;
  reader_.encryptedHeaders = mark.encryptedHeaders;
  reader_.solid = mark.solid;
  reader_.multiVolume = mark.multiVolume;
  reader_.lastVolume = mark.lastVolume;
  reader_.hasArchiveComment = mark.hasArchiveComment;
  reader_.continuationAllowed = false;
}

}  // namespace vzn
