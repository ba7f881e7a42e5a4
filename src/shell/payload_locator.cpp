#include "shell/payload_locator.h"

#include <cstdlib>
#include <cstring>

#include "fs/file.h"
#include "fs/path.h"
#include "fs/temp_name.h"
#include "shell/final_message.h"
#include "shell/installation.h"
#include "sys/environment.h"

namespace vzn {

namespace {

constexpr int64_t AUTO_CHECK_SIZE_LIMIT = 16777216;  // larger files are checked on Install only
constexpr char LANGUAGE_FILE_EXTENSION[] = ".~cx";

void CopyPathText(char* out, const char* text) {
  const size_t length = strnlen(text, PATH_CAPACITY);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Scans bytes of the file: the first position i < n - 18 whose 18 bytes (all
// inside the window) hold a header, or -1.
int64_t FindSfxHeader(const uint8_t* window, int64_t n) {
  const int64_t positions = n - static_cast<int64_t>(sizeof(SfxHeader));
  for (int64_t i = 0; i < positions; ++i) {
    const void* hit = std::memchr(window + i, SFX_MAGIC[0], static_cast<size_t>(positions - i));
    if (hit == nullptr) return -1;
    i = static_cast<const uint8_t*>(hit) - window;
    if (IsSfxHeader(window + i)) return i;
  }
  return -1;
}

// The file offset of the payload's header, or -1; the header is copied out.
int64_t ScanForPayload(FileHandle program, uint8_t* window, uint32_t windowSize, SfxHeader* header) {
  if (SeekTo(program, PAYLOAD_SCAN_START, SEEK_FROM_START) < 0) return -1;
  const int64_t n = ReadBytes(program, window, windowSize);
  const int64_t i = FindSfxHeader(window, n);
  if (i < 0) return -1;
  std::memcpy(header, window + i, sizeof *header);
  return PAYLOAD_SCAN_START + i;
}

// Copies at most count bytes; a file that ends early leaves the judgement of
// what arrived to the table loader.
void CopyBytes(FileHandle from, FileHandle to, int64_t count, uint8_t* buffer, uint32_t bufferSize) {
  while (count > 0) {
    const uint32_t piece = count < bufferSize ? static_cast<uint32_t>(count) : bufferSize;
    const int64_t got = ReadBytes(from, buffer, piece);
    if (got <= 0 || WriteBytes(to, buffer, static_cast<uint32_t>(got)) != got) return;
    count -= got;
  }
}

// Writes the language text to a new temporary file named in `tempName`. The
// table is read before the window opens, long before the extraction folder is
// made, so the file goes to the shared temporary folder under a fresh name.
int WriteLanguageFile(FileHandle program, int64_t textStart, int32_t textLength, uint8_t* buffer,
                      uint32_t bufferSize, char* tempName) {
  char folder[PATH_BUFFER_SIZE];
  if (!GetTempFolder(folder, sizeof folder)) return STARTUP_NO_TEMP_ACCESS;
  const FileHandle languageFile = CreateTempFile(folder, LANGUAGE_FILE_EXTENSION, tempName);
  if (languageFile == INVALID_FILE) return STARTUP_NO_TEMP_ACCESS;
  if (SeekTo(program, textStart, SEEK_FROM_START) >= 0)
    CopyBytes(program, languageFile, textLength, buffer, bufferSize);
  CloseFile(languageFile);
  return 0;
}

// The scan window is as large as the file, but at most PAYLOAD_SCAN_SIZE.
// On success *settingsStart is where the settings block begins.
int ExtractLanguageText(FileHandle program, int64_t fileSize, char* tempName, int64_t* settingsStart) {
  const uint32_t windowSize =
      fileSize < PAYLOAD_SCAN_SIZE ? static_cast<uint32_t>(fileSize) : PAYLOAD_SCAN_SIZE;
  uint8_t* window = static_cast<uint8_t*>(std::malloc(windowSize));
  if (window == nullptr) return STARTUP_NO_MEMORY;
  SfxHeader header{};
  const int64_t headerPosition = ScanForPayload(program, window, windowSize, &header);
  const int64_t textStart = headerPosition + static_cast<int64_t>(sizeof header);
  const int code = headerPosition < 0 ? STARTUP_NO_PAYLOAD
                                      : WriteLanguageFile(program, textStart, header.languageTextLength,
                                                          window, windowSize, tempName);
  std::free(window);
  *settingsStart = textStart + header.languageTextLength;
  return code;
}

int32_t ReadInt(FileHandle file) {
  uint8_t bytes[4] = {0, 0, 0, 0};  // a short read leaves zeros
  ReadBytes(file, bytes, sizeof bytes);
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The field is zero already. A text over its limit is cut, and the rest is
// skipped so that the next field is read where the writer put it.
void ReadText(FileHandle file, char* field, int32_t limit) {
  const int32_t length = ReadInt(file);
  if (length <= 0) return;
  const int32_t kept = length < limit ? length : limit;
  ReadBytes(file, field, static_cast<uint32_t>(kept));
  if (length > kept) SeekTo(file, length - kept, SEEK_FROM_CURRENT);
}

// All lengths here come from the file and are checked before use; fields
// beyond the end of the file stay 0 or empty.
void ReadSettings(FileHandle program, int64_t blockStart, SfxSettings& s) {
  if (SeekTo(program, blockStart, SEEK_FROM_START) < 0) return;
  s.mode = ReadInt(program);
  s.reservedA = ReadInt(program);
  s.reservedB = ReadInt(program);
  ReadText(program, s.promptCaption, SHORT_TEXT_LIMIT);
  ReadText(program, s.promptText, PROMPT_TEXT_LIMIT);
  s.promptStyle = ReadInt(program);
  ReadText(program, s.infoText, SHORT_TEXT_LIMIT);
  ReadText(program, s.targetFolder, SHORT_TEXT_LIMIT);
  ReadText(program, s.runCommand, SHORT_TEXT_LIMIT);
  s.overwriteSilently = ReadInt(program);
  s.silent = ReadInt(program);
  ReadText(program, s.welcomeText, SHORT_TEXT_LIMIT);
  ReadText(program, s.setupProgram, SHORT_TEXT_LIMIT);
  ReadText(program, s.watchName, SHORT_TEXT_LIMIT);
  ReadText(program, s.reservedText, SHORT_TEXT_LIMIT);
  s.reservedC = ReadInt(program);
  s.reservedD = ReadInt(program);
}

// Language table and settings from the open program file; 0 or a start-up code.
int LoadPayload(FileHandle program, int64_t fileSize, Installation& installation) {
  if (fileSize <= 0) return STARTUP_NO_PAYLOAD;
  char tempName[PATH_BUFFER_SIZE];
  int64_t settingsStart = 0;
  const int code = ExtractLanguageText(program, fileSize, tempName, &settingsStart);
  if (code != 0) return code;
  // The file stays for inspection when the table does not load.
  if (!LoadLanguageTable(installation.languageTable, tempName)) return STARTUP_NO_LANGUAGE;
  DeletePath(tempName);
  ReadSettings(program, settingsStart, installation.sfxSettings);
  return 0;
}

void ApplySetupProgramMode(SfxSettings& s, RunState& runState) {
  SplitAtBar(s.setupProgram, runState.setupParameters);
  if (s.watchName[0] == '\0') {
    CopyPathText(s.watchName, s.setupProgram);
  } else {
    char ignoredParameters[PATH_BUFFER_SIZE] = "";
    SplitAtBar(s.watchName, ignoredParameters);
  }
  runState.overwriteAll = 1;
}

void ApplyRunCommandMode(SfxSettings& s, RunState& runState) {
  SplitAtBar(s.runCommand, runState.setupParameters);
  if (s.targetFolder[0] == '\0') {
    CopyDirectoryPart(runState.ownPath, s.targetFolder);
    RemoveTrailingBackslash(s.targetFolder);
  }
  if (s.overwriteSilently > 0 || s.silent > 0) runState.overwriteAll = 1;
}

// The two defaults that the modes derive are written into the settings
// themselves, so that everything later reads them as the payload's.
void DeriveRunFlags(int64_t fileSize, SfxSettings& settings, RunState& runState) {
  ResetRunState(runState);
  runState.autoCheckAtStart = fileSize <= AUTO_CHECK_SIZE_LIMIT ? 1 : 0;
  switch (settings.mode) {
    case MODE_SETUP_PROGRAM:
      ApplySetupProgramMode(settings, runState);
      break;
    case MODE_RUN_COMMAND:
      ApplyRunCommandMode(settings, runState);
      break;
    default:
      break;  // other modes keep the settings as they are
  }
  runState.startPromptPending = settings.promptText[0] != '\0' ? 1 : 0;
}

}  // namespace

int LocatePayload(Installation& installation) {
  RunState& runState = installation.runState;
  std::memset(&installation.sfxSettings, 0, sizeof installation.sfxSettings);
  // Without its own file the program has no payload to offer.
  if (runState.ownFile != INVALID_FILE) CloseFile(runState.ownFile);
  const FileHandle program = OpenFile(runState.ownPath, "rb");
  runState.ownFile = program;
  if (program == INVALID_FILE) return ReportStartupFailure(STARTUP_NO_PAYLOAD);
  const int64_t fileSize = GetFileLength(program);
  const int code = LoadPayload(program, fileSize, installation);
  if (code != 0) return ReportStartupFailure(code);
  DeriveRunFlags(fileSize, installation.sfxSettings, runState);
  return 0;
}

void SplitAtBar(char* text, char* parameters) {
  char* bar = std::strchr(text, '|');
  if (bar == nullptr) return;
  CopyPathText(parameters, bar + 1);
  if (bar != text) *bar = '\0';
}

}  // namespace vzn
