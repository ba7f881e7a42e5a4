/*
 * Answers the extraction engine's callbacks by showing progress and questions through the front
 * end and turning the user's replies into return codes. State that outlasts a call lives in the
 * Installation behind the user pointer. The space check is armed first with CheckSpaceUnder,
 * judged when an operation starts and acted on when the next entry starts. The name stored at an
 * entry's start is the one later progress reports show, and a directory password or a "replace
 * all" answer is kept for later calls.
 */
#include "shell/engine_callbacks.h"

#include <cstdio>
#include <cstring>

#include "archive/vzn_archive.h"
#include "fs/free_space.h"
#include "fs/path.h"
#include "shell/entry_format.h"
#include "shell/installation.h"
#include "shell/overwrite_question.h"

namespace vzn {

namespace {

constexpr size_t QUESTION_SIZE = 2048;

Installation& InstallationOf(void* user) { return *static_cast<Installation*>(user); }

bool GoOn(Installation& installation) {
  // Messages are pumped before the flag is read, so a cancel still waiting in the queue counts for
  // this very call.
  installation.frontEnd->PumpMessages();
  return installation.runState.abortRequested == 0;
}

void CopyPath(char* out, const char* text) {
  // Longer text is cut at PATH_CAPACITY characters, so out needs room for one byte more. The two
  // buffers must not overlap.
  const size_t length = strnlen(text, PATH_CAPACITY);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// password: a path buffer, empty on entry.
bool AskPassword(const Installation& installation, PasswordKind kind, const char* name, char* password) {
  const LanguageTable& table = installation.languageTable;
  const int questionEntry = kind == PasswordKind::File ? TEXT_FILE_PASSWORD : TEXT_DIRECTORY_PASSWORD;
  char text[QUESTION_SIZE];
  FormatEntry(text, sizeof text, LanguageText(table, questionEntry), "s", FileNamePart(name));
  const TextQuestion question = {LanguageText(table, TEXT_PASSWORD_TITLE), text,
                                 LanguageText(table, TEXT_PASSWORD_LABEL), LanguageText(table, TEXT_OK),
                                 LanguageText(table, TEXT_CANCEL)};
  return installation.frontEnd->AskPassword(kind, question, password);
}

bool SameFolder(const char* a, const char* b) {
  // Upper-case copies make the comparison ignore case and leave the arguments alone. A trailing
  // backslash still counts: "C:\Data" and "c:\data" match, "C:\Data\" does not.
  char upperA[PATH_BUFFER_SIZE];
  char upperB[PATH_BUFFER_SIZE];
  CopyPath(upperA, a);
  CopyPath(upperB, b);
  UpperCase(upperA);
  UpperCase(upperB);
  return std::strcmp(upperA, upperB) == 0;
}

}  // namespace

void OnOperationStart(void* user, uint32_t totalLow, uint32_t totalHigh, int32_t operationCode) {
  Installation& installation = InstallationOf(user);
  CallbackMemory& memory = installation.callbackMemory;
  installation.frontEnd->PumpMessages();
  const bool extracting = operationCode == ANNOUNCE_EXTRACT || operationCode == ANNOUNCE_EXTRACT_VOLUMES;
  // The halves join into one 64-bit count: high 1 and low 0 mean 4,294,967,296 bytes.
  const uint64_t total = static_cast<uint64_t>(totalHigh) << 32 | totalLow;
  if (extracting && memory.spaceFolder != nullptr && !HasRoomFor(memory.spaceFolder, total))
    memory.spaceRanOut = true;
}

void CheckSpaceUnder(CallbackMemory& memory, const char* folder) {
  // Only the pointer is kept, so the folder's text must stay valid for as long as the check is
  // armed.
  memory.spaceFolder = folder;
  memory.spaceRanOut = false;
}

bool SpaceRanOut(const CallbackMemory& memory) { return memory.spaceRanOut; }

int OnEntryStart(void* user, const char* nameInArchive, const char*) {
  Installation& installation = InstallationOf(user);
  RunState& runState = installation.runState;
  // OnOperationStart returns nothing and cannot stop the engine itself, so its finding takes
  // effect here.
  if (!GoOn(installation) || installation.callbackMemory.spaceRanOut) return 0;
  CopyFileNamePart(nameInArchive, runState.currentEntryName);
  installation.frontEnd->ShowProgress(runState.currentEntryName, 0);
  return 1;
}

int OnFilePassword(void* user, const char*, char* passwordBuffer, const char* entryFileName) {
  Installation& installation = InstallationOf(user);
  if (!GoOn(installation)) return 0;
  // The answer goes into a local buffer first, so a cancelled question leaves the engine's buffer
  // untouched.
  char password[PATH_BUFFER_SIZE] = "";
  if (!AskPassword(installation, PasswordKind::File, entryFileName, password)) return 0;
  CopyPath(passwordBuffer, password);
  return 1;
}

int OnDirectoryPassword(void* user, const char*, char* passwordBuffer, const char* archiveFileName) {
  Installation& installation = InstallationOf(user);
  char* directoryPassword = installation.callbackMemory.directoryPassword;
  if (!GoOn(installation)) return 0;
  // Until the password is known to be right, each call asks again, and the earlier answer is
  // cleared because AskPassword expects an empty buffer.
  if (installation.runState.directoryPasswordKnown != 1) {
    directoryPassword[0] = '\0';
    if (!AskPassword(installation, PasswordKind::Directory, archiveFileName, directoryPassword)) return 0;
  }
  CopyPath(passwordBuffer, directoryPassword);
  return 1;
}

int OnProgress(void* user, int32_t percent, int32_t) {
  Installation& installation = InstallationOf(user);
  if (!GoOn(installation)) return 0;
  installation.frontEnd->ShowProgress(installation.runState.currentEntryName, percent);
  // Lets the front end handle messages after the new percentage is shown. A cancel that arrives
  // here is noticed by the next callback.
  installation.frontEnd->PumpMessages();
  return 1;
}

int OnOverwrite(void* user, FindData*, const FindData* incoming) {
  Installation& installation = InstallationOf(user);
  RunState& runState = installation.runState;
  if (!GoOn(installation)) return OVERWRITE_ANSWER_STOP;
  // Set by an earlier "replace all" answer, which spares both the file lookup and the question
  // from then on.
  if (runState.overwriteAll == 1) return OVERWRITE_ANSWER_REPLACE;
  const char* folder = installation.sfxSettings.targetFolder;
  const size_t length = std::strlen(folder);
  // "C:\Out" needs a separator before the name, while "C:\" already ends in one. An empty folder
  // gets one too.
  const char* separator = length == 0 || folder[length - 1] != '\\' ? "\\" : "";
  char path[PATH_BUFFER_SIZE];
  // The precision stops the read at the end of the fileName array even if no zero byte ends it.
  const int written =
      std::snprintf(path, sizeof path, "%s%s%.*s", folder, separator,
                    static_cast<int>(sizeof incoming->fileName), incoming->fileName);
  FindData existing;
  // A path that does not fit names no file that could be found.
  if (written < 0 || written >= static_cast<int>(sizeof path) || !GetFindData(path, existing))
    return OVERWRITE_ANSWER_REPLACE;
  const int choice = AskOverwriteQuestion(installation.languageTable, *installation.frontEnd, existing, *incoming);
  switch (choice) {
    case OVERWRITE_CHOICE_REPLACE:
      return OVERWRITE_ANSWER_REPLACE;
    case OVERWRITE_CHOICE_KEEP:
      return OVERWRITE_ANSWER_SKIP;
    case OVERWRITE_CHOICE_CANCEL:
      return OVERWRITE_ANSWER_STOP;
    case OVERWRITE_CHOICE_REPLACE_ALL:
      runState.overwriteAll = 1;
      return OVERWRITE_ANSWER_REPLACE;
    default:
      return choice;
  }
}

int OnNextVolume(void* user, char* pathBuffer, int32_t, int32_t volumeNumber, int32_t) {
  Installation& installation = InstallationOf(user);
  const LanguageTable& table = installation.languageTable;
  FrontEnd& frontEnd = *installation.frontEnd;
  if (!GoOn(installation)) return 0;
  char proposed[PATH_BUFFER_SIZE];
  CopyDirectoryPart(pathBuffer, proposed);
  char folder[PATH_BUFFER_SIZE];
  // The question opens with the proposed folder filled in, and proposed stays unchanged for the
  // comparison below.
  std::memcpy(folder, proposed, sizeof folder);
  char request[QUESTION_SIZE];
  FormatEntry(request, sizeof request, LanguageText(table, TEXT_NEW_VOLUME), "us",
              static_cast<uint32_t>(volumeNumber), proposed);
  frontEnd.PumpMessages();
  const TextQuestion question = {LanguageText(table, TEXT_NEW_VOLUME_TITLE), request, nullptr,
                                 LanguageText(table, TEXT_OK), LanguageText(table, TEXT_CANCEL)};
  if (!frontEnd.AskFolder(question, folder)) return 0;
  // Ends the text inside the buffer whatever the front end wrote, since the string calls below
  // depend on a terminator.
  folder[PATH_CAPACITY] = '\0';
  // An answer that differs from the proposal at most in case is taken as it stands; only a changed
  // one is completed.
  if (!SameFolder(folder, proposed)) CompleteVolumeFolder(folder, proposed);
  frontEnd.PumpMessages();
  // The buffer arrives with a path whose directory part was proposed, and goes back holding the
  // folder alone.
  CopyPath(pathBuffer, folder);
  return 1;
}

int OnEntryDone(void* user, const char*, const char*, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                int32_t) {
  // The entry's result plays no part here; only a cancel makes the answer 0.
  return GoOn(InstallationOf(user)) ? 1 : 0;
}

void CompleteVolumeFolder(char* folder, const char* proposed) {
  // Only the length decides: "D" and "D:" both become "D:\", while three characters or more stay
  // as typed. The longest result built here takes four bytes with its terminator.
  switch (std::strlen(folder)) {
    case 0:
      CopyPath(folder, proposed);
      break;
    case 1:
      std::strcat(folder, ":\\");
      break;
    case 2:
      std::strcat(folder, "\\");
      break;
    default:
      break;
  }
}

}  // namespace vzn
