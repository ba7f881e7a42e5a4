// Arbitrary bytes as what follows an installer's program image: the
// locator's scan for the payload header, the language text through the
// profile reader and the table loader, and the settings block with the run
// flags derived from it. Whatever the bytes say, this must end without a
// crash or a hang, and every text that it loaded must end inside its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "archive/payload_layout.h"
#include "fs/file.h"
#include "shell/installation.h"
#include "shell/payload_locator.h"
#include "sys/environment.h"
#include "ui/message_box.h"

namespace {

void IgnoreMessage(const char*, const char*) {}

// The locator writes its language file into the temporary folder, and leaves
// it there when the table does not load: a folder of this process's own
// keeps the machine's clean.
char privateFolder[] = "/tmp/vzn-fuzz-payload-XXXXXX";

void EmptyPrivateFolder() {
  DIR* folder = opendir(privateFolder);
  if (folder == nullptr) __builtin_trap();
  while (const dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') unlinkat(dirfd(folder), entry->d_name, 0);
  closedir(folder);
}

void RemovePrivateFolder() {
  EmptyPrivateFolder();
  rmdir(privateFolder);
}

bool UsePrivateTempFolder() {
  if (mkdtemp(privateFolder) == nullptr || setenv("TMPDIR", privateFolder, 1) != 0) return false;
  std::atexit(&RemovePrivateFolder);
  return true;
}

// The program file: a zero image up to where the scan starts, then the input.
bool WriteProgram(const char* path, const uint8_t* data, size_t size) {
  std::string bytes(static_cast<size_t>(vzn::PAYLOAD_SCAN_START), '\0');
  bytes.append(reinterpret_cast<const char*>(data), size);
  const vzn::FileHandle file = vzn::OpenFile(path, "w");
  if (file == vzn::INVALID_FILE) return false;
  const bool written = vzn::WriteBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                       static_cast<int64_t>(bytes.size());
  vzn::CloseFile(file);
  return written;
}

template <size_t N>
void ExpectTerminated(const char (&text)[N]) {
  if (strnlen(text, N) == N) __builtin_trap();
}

// One installation for the process, as the program has: each input's locator
// run replaces what the one before it loaded.
vzn::Installation installation;

void CheckLoaded() {
  const vzn::SfxSettings& s = installation.sfxSettings;
  ExpectTerminated(s.promptCaption);
  ExpectTerminated(s.promptText);
  ExpectTerminated(s.infoText);
  ExpectTerminated(s.targetFolder);
  ExpectTerminated(s.runCommand);
  ExpectTerminated(s.welcomeText);
  ExpectTerminated(s.setupProgram);
  ExpectTerminated(s.watchName);
  ExpectTerminated(s.reservedText);
  ExpectTerminated(installation.runState.setupParameters);
  for (int i = 0; i < vzn::LANGUAGE_ENTRY_COUNT; ++i)
    if (vzn::LanguageText(installation.languageTable, i)[0] == '\0') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vzn::SetMessageSinkForTesting(&IgnoreMessage);
  return UsePrivateTempFolder() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char folder[vzn::PATH_BUFFER_SIZE];
  static char program[vzn::PATH_BUFFER_SIZE];
  if (program[0] == '\0') {
    if (!vzn::GetTempFolder(folder, sizeof folder)) __builtin_trap();
    std::strcpy(program, folder);
    std::strcat(program, "installer");
  }
  if (size > vzn::PAYLOAD_SCAN_SIZE || !WriteProgram(program, data, size)) return 0;
  std::strcpy(installation.runState.ownPath, program);
  if (vzn::LocatePayload(installation) == 0) CheckLoaded();
  EmptyPrivateFolder();
  return 0;
}
