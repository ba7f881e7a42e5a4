#include "shell/sfx_settings.h"

namespace vzn {

SfxSettings sfxSettings;

}  // namespace vzn
