#include <fcntl.h>

#include "ui/console/terminal_front_end.h"

namespace vzn {

// The controlling terminal, whatever standard input and output are: the
// installer asks the person who started it, as its window would.
FrontEnd* PlatformFrontEnd() {
  static const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return nullptr;
  static TerminalFrontEnd frontEnd(terminal, terminal);
  return &frontEnd;
}

}  // namespace vzn
