#include "shell/program_main.h"
#include "sys/interrupt_posix.h"

// Ctrl-C and a termination request stop the run like Cancel, so that the
// extraction folder is removed on the way out.
int main() {
  const vzn::ProgramStart start = {VZN_STUB_REQUIRES_SIGNATURE != 0, &vzn::SetFlagOnInterrupt};
  return vzn::ProgramMain(nullptr, start);
}
