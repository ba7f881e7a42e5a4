#pragma once
// The installer's settings block, as its own payload holds it.
#include "archive/payload_layout.h"

namespace vzn {

extern SfxSettings sfxSettings;

}  // namespace vzn
