#pragma once
// What a writing job tells the command that runs it (progress, warnings), and
// the little that it asks of it.
#include <cstdint>
#include <string>

namespace vzn {

// Why a job stopped: a result code of sys/result_code.h and a message.
struct JobFailure {
  int code = 0;
  std::string message;
};

class JobHooks {
 public:
  virtual ~JobHooks() = default;

  // A new stretch of work of total bytes; the file in hand (engine form);
  // bytes done; the stretch's end, before anything else is shown.
  virtual void Start(uint64_t total) = 0;
  virtual void Item(const std::string& enginePath) = 0;
  virtual void Advance(uint64_t bytes) = 0;
  virtual void Finish() = 0;
  // Something the user should know that does not stop the job.
  virtual void Warning(const std::string& text) = 0;
  // The system's form of an engine path, as messages show it and as the
  // signing step opens a volume.
  virtual std::string NativePath(const std::string& enginePath) const = 0;
  // Checks the archive just written (its first volume at firstPath, engine
  // form) against its sources; false with *failure set.
  virtual bool Verify(const std::string& firstPath, JobFailure* failure) = 0;
};

}  // namespace vzn
