#pragma once
// The payload behind the program image: SfxHeader, the language text, the
// settings block and the archive, one after the other. Numbers are
// little-endian, as on every platform that runs the program. The installer
// reads this layout and the writer makes it, so it sits below both.
#include <cstdint>

#include "fs/file.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "payload records are read and written in host order");

namespace vzn {

constexpr char SFX_MAGIC[6] = {'V', 'Z', '5', 'S', 'F', 'X'};
constexpr int32_t SFX_STAMP = 110798;
constexpr int32_t SFX_VERSION = 5;  // written, and the oldest one accepted
constexpr int32_t LANGUAGE_TEXT_LIMIT = 65535;

// The scan starts inside the image (past its own copy of the magic) and
// reads one window; a payload must begin inside it.
constexpr int64_t PAYLOAD_SCAN_START = 68000;
constexpr uint32_t PAYLOAD_SCAN_SIZE = 1048576;

#pragma pack(push, 1)
struct SfxHeader {
  char magic[6];
  int32_t stamp;
  int32_t version;
  int32_t languageTextLength;
};
#pragma pack(pop)
static_assert(sizeof(SfxHeader) == 18, "SfxHeader is 18 bytes in the file");

// The four tests of a payload header on the 18 bytes at `bytes`.
bool IsSfxHeader(const uint8_t* bytes);

constexpr int32_t MODE_RUN_COMMAND = 0;    // targetFolder, runCommand, overwriteSilently
constexpr int32_t MODE_SETUP_PROGRAM = 2;  // setupProgram carries its parameters

constexpr int32_t SHORT_TEXT_LIMIT = 255;
constexpr int32_t PROMPT_TEXT_LIMIT = 4095;
constexpr int32_t SHORT_TEXT_SIZE = SHORT_TEXT_LIMIT + 1;
constexpr int32_t PROMPT_TEXT_SIZE = PROMPT_TEXT_LIMIT + 1;

// Path-sized fields hold texts of SHORT_TEXT_LIMIT from the file, but are
// later replaced by or joined to paths.
static_assert(PATH_CAPACITY >= SHORT_TEXT_LIMIT, "a path buffer holds any settings text");

struct SfxSettings {
  int32_t mode;
  int32_t reservedA;
  int32_t reservedB;
  char promptCaption[SHORT_TEXT_SIZE];
  char promptText[PROMPT_TEXT_SIZE];
  int32_t promptStyle;  // 0 information + OK, 1 question + Yes/No, 2 information + OK/Cancel
  char infoText[SHORT_TEXT_SIZE];
  char targetFolder[PATH_BUFFER_SIZE];
  char runCommand[PATH_BUFFER_SIZE];
  int32_t overwriteSilently;
  int32_t silent;
  char welcomeText[SHORT_TEXT_SIZE];
  char setupProgram[PATH_BUFFER_SIZE];
  char watchName[PATH_BUFFER_SIZE];
  char reservedText[SHORT_TEXT_SIZE];
  int32_t reservedC;  // flags of this system's own (below); older payloads have 0
  int32_t reservedD;
};

// reservedC: a successful run ends with the setup program's exit status
// instead of 0 (when the installer knows the process it started).
constexpr int32_t PASS_SETUP_EXIT_CODE = 1;

}  // namespace vzn
