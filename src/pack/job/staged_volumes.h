#pragma once
// The files of a job's output: written under a temporary name beside the
// target, and renamed into place only when complete, so that a failure
// leaves the target as it was.
#include <cstdint>
#include <string>

#include "pack/container/volume_sink.h"
#include "pack/job/job_hooks.h"

namespace vzn {

// Puts the prefix into the first file ahead of the archive, counts the
// volumes begun, so that a failure removes what was written, and tells a
// volume that cannot be created (5) from a write that fails (101).
class StagedVolumes : public VolumeSink {
 public:
  StagedVolumes(const std::string& firstPath, const std::string& prefix);

  bool BeginVolume(uint32_t index, std::string* error) override;
  bool Write(const uint8_t* bytes, size_t count, std::string* error) override;
  bool EndVolume(std::string* error) override;

  uint32_t Begun() const { return begun_; }
  int FailureCode() const { return failure_; }

 private:
  bool Fail(int code);

  FileVolumeSink files_;
  const std::string& prefix_;
  uint32_t begun_ = 0;
  int failure_ = 0;
};

// Removes the first count volumes of the set named after firstPath.
void RemoveVolumes(const std::string& firstPath, uint32_t count);

// A name beside firstPath that no file has: its stem with a random mark, and
// its extension, so that later volumes follow from it as they follow from
// the target. False with *failure set when 100 marks were all taken.
bool TemporaryFirstPath(const std::string& firstPath, const JobHooks& hooks, std::string* temporary,
                        JobFailure* failure);

// Gives every finished volume its name; a failure removes what is left.
bool MoveIntoPlace(const std::string& temporaryFirst, const std::string& firstPath, uint32_t count,
                   const JobHooks& hooks, JobFailure* failure);

}  // namespace vzn
