// Moving from volume to volume: naming the next one, asking where it is, and
// switching to it in the middle of an entry. What the volumes hold comes from
// files: every header is checked as it is read, and the next part must say
// that it continues an entry.
#include "archive/volume_set.h"

#include <cstdio>
#include <cstring>

#include "archive/block_header.h"
#include "archive/entry_step.h"
#include "archive/vzn_archive.h"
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

static bool JoinFolderAndName(char* path, const char* folder, const char* name) {
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = std::strlen(name);
  if (folderLength + nameLength > PATH_CAPACITY) return false;
  std::memmove(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  return true;
}

// The listing (mayAsk clear) ends quietly where a volume is missing; the
// extraction run asks for it.
bool VznArchive::NextVolumeName(bool mayAsk) {
  if (resultCode != 0) return false;
  if (volumeCounter >= VOLUME_COUNTER_LIMIT) {
    if (mayAsk) Fail(RESULT_INVALID_DATA);
    return false;
  }
  ++volumeCounter;
  char name[PATH_BUFFER_SIZE];
  char folder[PATH_BUFFER_SIZE];
  CopyFileNamePart(archivePath, name);
  CopyDirectoryPart(archivePath, folder);
  if (!ReplaceVolumeExtension(name, volumeCounter) || !JoinFolderAndName(archivePath, folder, name)) {
    if (mayAsk) Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (VolumeHeld() || FileExists(archivePath)) return true;
  if (!mayAsk) return false;
  return AskForVolume(name);
}

// The prompt comes again for as long as the user names folders without the
// volume; each time the buffer names the volume missing.
bool VznArchive::AskForVolume(const char* volumeName) {
  const CallbackSlot<NextVolumeFunction>& slot = callbacks.onNextVolume;
  if (slot.function == nullptr) {
    Fail(RESULT_NEXT_VOLUME_MISSING);
    return false;
  }
  const auto volumeNumber = static_cast<int32_t>(volumeCounter + 1);
  for (;;) {
    if (slot.function(slot.user, archivePath, 0, volumeNumber, volumeNumber) != 1) {
      Fail(RESULT_STOPPED);
      return false;
    }
    archivePath[PATH_CAPACITY] = '\0';
    char folder[PATH_BUFFER_SIZE];
    std::memcpy(folder, archivePath, sizeof folder);
    if (AppendBackslash(folder) != nullptr && JoinFolderAndName(archivePath, folder, volumeName) &&
        FileExists(archivePath))
      return true;
  }
}

static int64_t SignedSize(uint64_t size) {
  return size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(size);
}

bool VznArchive::SwitchToNextVolume(UnpackStream& stream) { return OpenNextPart(stream); }

// The part that opens the next volume carries the packed size and the CRC
// that the entry goes on with. Anything but a continued file part there
// would make the entry out of another entry's data.
bool VznArchive::OpenNextPart(UnpackStream& stream) {
  if (!NextVolumeName(true)) return false;
  CloseArchiveFile();
  archiveFile = OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (!reader.LocateArchive(archiveFile)) {
    Fail(RESULT_NOT_AN_ARCHIVE);
    return false;
  }
  const int64_t start = reader.archiveOffset + reader.archiveHeaderSize;
  reader.firstEntryPosition = reader.walkPosition = start;
  AnnounceVolumeTotal(runInclude, runExclude);
  reader.walkPosition = start;
  reader.continuationAllowed = true;
  EntryStep step;
  do {
    if (resultCode != 0 || !reader.ReadNextHeader(step.Next())) {
      Fail(RESULT_INVALID_DATA);
      return false;
    }
  } while (step.record.isEntry == 0);
  const EntryRecord& part = step.record;
  if (part.blockType != BLOCK_FILE || (part.flags & ENTRY_CONTINUED_FROM_PREVIOUS) == 0) {
    Fail(RESULT_INVALID_DATA);
    return false;
  }
  continuation = (part.flags & ENTRY_CONTINUES_IN_NEXT) != 0 ? 1 : 0;
  stream.packedLeft = SignedSize(part.packedSize);
  stream.expectedCrc = part.crc;
  return true;
}

// Entries are counted by name, so a file whose parts span volumes counts
// once: lastEntryName survives from volume to volume.
void VznArchive::AnnounceVolumeTotal(const EntryList* include, const EntryList* exclude) {
  const CallbackSlot<OperationStartFunction>& slot = callbacks.onOperationStart;
  if (slot.function == nullptr) return;
  const bool allowed = reader.continuationAllowed;
  reader.continuationAllowed = true;
  uint64_t total = 0;
  EntryStep step;
  while (reader.ReadNextHeader(step.Next())) {
    const EntryRecord& record = step.record;
    if (record.isEntry == 0 || std::strcmp(record.name, lastEntryName) == 0) continue;
    std::memcpy(lastEntryName, record.name, sizeof lastEntryName);
    if (selector.SelectEntry(record, include, exclude)) total += record.unpackedSize;
  }
  reader.continuationAllowed = allowed;
  const int32_t code = testMode ? (reader.multiVolume ? ANNOUNCE_TEST_VOLUMES : ANNOUNCE_TEST)
                                : (reader.multiVolume ? ANNOUNCE_EXTRACT_VOLUMES : ANNOUNCE_EXTRACT);
  slot.function(slot.user, static_cast<uint32_t>(total), static_cast<uint32_t>(total >> 32), code);
}

}  // namespace vzn
