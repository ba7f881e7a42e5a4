#pragma once
// Everything that one run of the installer knows: the payload's settings and
// language table, the run variables, the cleanup's status, the archive object
// and the front end. The program's entry owns the one instance and hands it
// down, whole or in the parts that a function needs; the engine callbacks
// reach it through their user value, the window's handlers through the
// shell's window events.
#include "archive/payload_layout.h"
#include "archive/vzn_archive.h"
#include "handoff/folder_cleanup.h"
#include "shell/engine_callbacks.h"
#include "shell/language_table.h"
#include "shell/run_state.h"
#include "ui/front_end.h"

namespace vzn {

struct Installation {
  SfxSettings sfxSettings;
  LanguageTable languageTable;
  RunState runState;
  CleanupStatus cleanupStatus;
  CallbackMemory callbackMemory;
  VznArchive archive;  // opened and closed again by each operation of the run driver
  FrontEnd* frontEnd;  // chosen once the settings tell whether the run is silent
  // A stub built to refuse every payload that its trust anchor has not
  // signed (VZN_REQUIRE_SIGNATURE); clear, an unsigned payload runs.
  bool signatureRequired;
};

}  // namespace vzn
