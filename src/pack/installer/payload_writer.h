#pragma once
// Builds an installer: the stub's program image followed by the payload that
// its locator looks for (header, language text, settings block, archive).
#include <cstdint>
#include <string>

#include "archive/payload_layout.h"

namespace vzn {

// The settings block's fields in the locator's terms; texts must keep within
// their limits (SHORT_TEXT_LIMIT, PROMPT_TEXT_LIMIT for promptText).
struct SfxSettingsValues {
  int32_t mode = MODE_SETUP_PROGRAM;
  int32_t reservedA = 0;
  int32_t reservedB = 0;
  std::string promptCaption;
  std::string promptText;
  int32_t promptStyle = 0;
  std::string infoText;
  std::string targetFolder;
  std::string runCommand;
  int32_t overwriteSilently = 0;
  int32_t silent = 0;
  std::string welcomeText;
  std::string setupProgram;
  std::string watchName;
  std::string reservedText;
  int32_t reservedC = 0;
  int32_t reservedD = 0;
};

struct PayloadSpec {
  std::string stub;          // the program image
  std::string languageText;  // a language table in profile form, in the target's code page
  SfxSettingsValues settings;
  std::string archive;
};

// False with *error set when a piece breaks a limit or the stub would keep
// the locator from finding the header.
bool BuildInstaller(const PayloadSpec& payload, std::string* installer, std::string* error);

// The pieces of BuildInstaller, for payloads assembled by hand (tests build
// damaged ones this way). They check nothing.
std::string PaddedStub(const std::string& stub);  // zeros up to PAYLOAD_SCAN_START
SfxHeader MakeSfxHeader(int32_t languageTextLength);
std::string SfxHeaderBytes(const SfxHeader& header);
void AppendInt(std::string* out, int32_t value);
void AppendText(std::string* out, const std::string& text);  // length, then the bytes

// False with *error set when a text is over its limit.
bool EncodeSettings(const SfxSettingsValues& settings, std::string* block, std::string* error);

}  // namespace vzn
