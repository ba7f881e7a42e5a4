// The listing pass behind List: the selected entries of every volume that is
// present, the parts of split files added up, and the archive information.
#include <cstring>

#include "archive/block_header.h"
#include "archive/entry_step.h"
#include "archive/vzn_archive.h"
#include "sys/result_code.h"

namespace vzn {

// The method as the listing reports it.
static uint32_t ListingMethodCode(uint32_t method) {
  static const uint32_t kCodes[] = {0, 27, 27, 27, 28, 29, 31, 30};
  static_assert(sizeof kCodes / sizeof kCodes[0] == 8, "methods 0 to 7");
  return method < 8 ? kCodes[method] : 21;
}

void VznArchive::ListingPass(const EntryList* include, const EntryList* exclude, EntryList* resultList) {
  if (include == nullptr || resultList == nullptr) return;
  VolumeMark mark;
  MarkFirstVolume(mark);
  reader.walkPosition = reader.firstEntryPosition;
  archiveFile = OpenVolumeFile();
  if (archiveFile == INVALID_FILE) Fail(RESULT_ACCESS_DENIED);
  ListingState state = {};
  SetSignature set = {};
  set.allVerified = true;
  while (archiveFile != INVALID_FILE) {
    reader.authBlockSeen = false;  // each volume carries its own
    ListVolume(include, exclude, resultList, state);
    CloseArchiveFile();
    CheckVolumeSignature(set);
    if (resultCode == RESULT_SIGNATURE_MISMATCH &&
        (options.ignoreSignatureMismatch != 0 || options.keepBrokenFiles != 0))
      resultCode = 0;
    set.complete = !reader.multiVolume || reader.lastVolume;
    if (set.complete || resultCode != 0) break;
    reader.continuationAllowed = true;
    OpenNextVolumeQuietly();
  }
  JudgeSetSignature(set);
  ReturnToFirstVolume(mark);
}

// A later part of a split file only adds its packed size, and only to its
// own file: when the first part was not selected there is nothing to add to.
// Only the flag makes a part: an entry that merely repeats the name before
// it is an entry of its own, which extraction writes too.
void VznArchive::ListVolume(const EntryList* include, const EntryList* exclude, EntryList* resultList,
                            ListingState& state) {
  EntryStep step;
  for (;;) {
    EntryRecord& record = step.Next();
    if (!reader.ReadNextHeader(record)) return;
    if (record.isEntry == 0) continue;
    record.methodCode = ListingMethodCode(record.method);
    if ((record.flags & ENTRY_CONTINUED_FROM_PREVIOUS) != 0 && state.havePrevious &&
        std::strcmp(record.name, state.previousName) == 0) {
      if (state.lastListed != nullptr) state.lastListed->packedSize += record.packedSize;
      continue;
    }
    std::memcpy(state.previousName, record.name, PATH_BUFFER_SIZE);
    state.havePrevious = true;
    state.lastListed = nullptr;
    if (!selector.SelectEntry(record, include, exclude)) continue;
    if (!AppendEntryCopy(resultList, record)) {
      Fail(RESULT_OUT_OF_MEMORY);
      return;
    }
    state.lastListed = static_cast<EntryRecord*>(resultList->last->item);
  }
}

// A listing covers the volumes that are present: a missing or unreadable
// next volume ends it without a result code. The file stays open on success.
bool VznArchive::OpenNextVolumeQuietly() {
  if (!NextVolumeName(false)) return false;
  archiveFile = OpenVolumeFile();
  if (archiveFile == INVALID_FILE) return false;
  if (!reader.LocateArchive(archiveFile)) {
    CloseArchiveFile();
    return false;
  }
  reader.firstEntryPosition = reader.walkPosition = reader.archiveOffset + reader.archiveHeaderSize;
  return true;
}

// Listed files: entries of the result list that are not directories.
void VznArchive::FillArchiveInfo(const EntryList* resultList, ArchiveInfo& info) const {
  info = ArchiveInfo{};
  uint32_t highestVersion = 0;
  for (const EntryListNode* node = resultList != nullptr ? resultList->first : nullptr; node != nullptr;
       node = node->next) {
    const auto& entry = *static_cast<const EntryRecord*>(node->item);
    if (entry.isEntry == 0 || (entry.attributes & ATTRIBUTE_DIRECTORY) != 0) continue;
    if (entry.version > highestVersion) {
      highestVersion = entry.version;
      info.versionMajor = entry.version / 10;
      info.versionMinor = entry.version % 10;
      info.isVersion2 = info.versionMajor == 2 ? 1 : 0;
    }
    info.infoCode = entry.infoCode;
    if (entry.encryption == AES_KIND_128) info.encryption = 2;
    if (entry.encryption == AES_KIND_256) info.encryption = 4;
    if (entry.commentLength > 0) info.commentFlags = 2;
    info.packedTotal += entry.packedSize;
    info.unpackedTotal += entry.unpackedSize;
    ++info.fileCount;
  }
  if (info.fileCount == 0) {
    info.versionMajor = info.versionMinor = 1;
    info.infoCode = 3;
  }
  if (reader.archiveCommentLength > 0) info.commentFlags |= 1;
  info.ratio = info.unpackedTotal != 0 ? static_cast<uint32_t>(info.packedTotal * 100 / info.unpackedTotal) : 0;
  info.dictionarySize = reader.dictionarySize;
  info.solid = reader.solid;
  info.encryptedHeaders = reader.encryptedHeaders;
  info.multiVolume = reader.multiVolume;
  info.auxValue = reader.auxBlockSeen ? reader.auxValue : 0;
  info.signature = signatureInfo;
}

}  // namespace vzn
