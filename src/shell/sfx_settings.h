#pragma once
// The installer's settings block, as its own payload holds it.
#include "payload/payload_layout.h"

namespace vzn {

extern SfxSettings sfxSettings;

}  // namespace vzn
