// The volumes that an archive object reads through handles opened once. The
// caller holds the first volume's; each later volume is opened by path the
// first time and held from then on, across operations, so the listing that
// checks the signatures and the extraction after it read the same files.
#include <cstdlib>

#include "archive/vzn_archive.h"

namespace vzn {

void VznArchive::HoldFirstVolume(FileHandle file) {
  if (file == heldFirstVolume) return;
  ReleaseHeldVolumes();
  heldFirstVolume = file;
}

void VznArchive::ReleaseHeldVolumes() {
  for (uint32_t slot = 0; slot < heldVolumeSlots; ++slot)
    if (heldVolumes[slot] != INVALID_FILE) CloseFile(heldVolumes[slot]);
  std::free(heldVolumes);
  heldVolumes = nullptr;
  heldVolumeSlots = 0;
}

bool VznArchive::VolumeHeld() const {
  if (heldFirstVolume == INVALID_FILE) return false;
  if (volumeCounter == 0) return true;
  return volumeCounter <= heldVolumeSlots && heldVolumes[volumeCounter - 1] != INVALID_FILE;
}

// A duplicate, since the walk closes what it opens; INVALID_FILE when the
// volume cannot be opened or no slot can be made for it.
FileHandle VznArchive::OpenVolumeFile() {
  if (heldFirstVolume == INVALID_FILE) return OpenFile(archivePath, "r");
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
  if (held == INVALID_FILE) held = OpenFile(archivePath, "r");
  return held == INVALID_FILE ? INVALID_FILE : DuplicateFile(held);
}

}  // namespace vzn
