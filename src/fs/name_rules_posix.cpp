/*
 * Selects the POSIX naming rules for callers that ask at run time.
 */
#include "fs/name_rules.h"

namespace vzn {

NameRules PlatformNameRules() { return NameRules::Posix; }

}  // namespace vzn
