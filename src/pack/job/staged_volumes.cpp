/*
 * Writes an archive's volumes to temporary files, then renames or removes them as a set. A job
 * picks a free name with TemporaryFirstPath, streams through StagedVolumes, and hands the number
 * of volumes begun to MoveIntoPlace or RemoveVolumes. The names of later volumes are worked out
 * from the first, so that path and the count are enough to find the set.
 */
#include "pack/job/staged_volumes.h"

#include <cstdio>
#include <random>

#include "fs/file.h"
#include "fs/path.h"
#include "pack/container/volume_names.h"

namespace vzn {

StagedVolumes::StagedVolumes(const std::string& firstPath, const std::string& prefix)
    : files_(firstPath), prefix_(prefix) {}

bool StagedVolumes::BeginVolume(uint32_t index, std::string* error) {
  if (!files_.BeginVolume(index, error)) return Fail(5);
  // Counted before the prefix goes in, so that a failed prefix write still leaves this file among
  // those to remove.
  ++begun_;
  return index != 0 || Write(reinterpret_cast<const uint8_t*>(prefix_.data()), prefix_.size(), error);
}

bool StagedVolumes::Write(const uint8_t* bytes, size_t count, std::string* error) {
  return files_.Write(bytes, count, error) || Fail(101);
}

bool StagedVolumes::EndVolume(std::string* error) { return files_.EndVolume(error) || Fail(101); }

bool StagedVolumes::Fail(int code) {
  failure_ = code;
  return false;
}

void RemoveVolumes(const std::string& firstPath, uint32_t count) {
  std::string path;
  // A volume whose name cannot be formed is skipped, and the rest are still tried.
  for (uint32_t k = 0; k < count; ++k)
    if (VolumeName(firstPath, k, &path)) DeletePath(path.c_str());
}

bool TemporaryFirstPath(const std::string& firstPath, const JobHooks& hooks, std::string* temporary,
                        JobFailure* failure) {
  const char* path = firstPath.c_str();
  // The search starts at the file name, so a dot in a folder's name does not count. "setup.exe"
  // may become "setup~0012ab34.exe"; without an extension the mark goes at the end.
  const char* dot = FindExtension(FileNamePart(path));
  const size_t stem = dot != nullptr ? static_cast<size_t>(dot - path) : firstPath.size();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(random()));
    const std::string candidate = firstPath.substr(0, stem) + mark + firstPath.substr(stem);
    if (candidate.size() <= static_cast<size_t>(PATH_CAPACITY) - 4 && !FileExists(candidate.c_str())) {
      *temporary = candidate;
      return true;
    }
  }
  *failure = {5, "no free name for a temporary file beside '" + hooks.NativePath(firstPath) + "'"};
  return false;
}

bool MoveIntoPlace(const std::string& temporaryFirst, const std::string& firstPath, uint32_t count,
                   const JobHooks& hooks, JobFailure* failure) {
  for (uint32_t k = 0; k < count; ++k) {
    std::string from;
    std::string to;
    if (!VolumeName(temporaryFirst, k, &from) || !VolumeName(firstPath, k, &to) ||
        !ReplaceFileWith(to.c_str(), from.c_str())) {
      RemoveVolumes(temporaryFirst, count);
      *failure = {5, "cannot write '" + hooks.NativePath(to.empty() ? firstPath : to) + "'"};
      return false;
    }
  }
  return true;
}

}  // namespace vzn
