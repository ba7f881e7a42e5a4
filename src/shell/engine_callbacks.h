#pragma once
// The shell's side of the engine's callback table: progress, the questions,
// and the stop once the user has cancelled. Each function first lets the
// front end deliver what the user did (so a Cancel reaches abortRequested)
// and then asks the engine to stop when abortRequested is set. The user
// value of every slot is the run's Installation (shell/installation.h).
#include <cstdint>

#include "archive/extract_callbacks.h"
#include "fs/file.h"

namespace vzn {

// What the callbacks keep from one call to the next.
struct CallbackMemory {
  // The directory password lasts for the run: later opens reuse it.
  char directoryPassword[PATH_BUFFER_SIZE];
  const char* spaceFolder;  // the armed space check's folder, or null
  bool spaceRanOut;
};

// With a space check armed, an extraction volume whose total does not fit
// stops the run before its first entry (SpaceRanOut tells why).
void OnOperationStart(void* user, uint32_t totalLow, uint32_t totalHigh, int32_t operationCode);
// Compares each extraction volume's total with the free space under folder
// (null: no check), and clears what an earlier check found.
void CheckSpaceUnder(CallbackMemory& memory, const char* folder);
// The last check found that the entries do not fit.
bool SpaceRanOut(const CallbackMemory& memory);
// Makes the entry's file name the one that the progress shows.
int OnEntryStart(void* user, const char* nameInArchive, const char* destinationPath);
int OnFilePassword(void* user, const char* previousPassword, char* passwordBuffer,
                   const char* entryFileName);
// Asks once per run: once the archive has been opened (directoryPasswordKnown)
// the answer given then is reused without asking.
int OnDirectoryPassword(void* user, const char* previousPassword, char* passwordBuffer,
                        const char* archiveFileName);
int OnProgress(void* user, int32_t percent, int32_t bytesSinceLastReport);
// Asks only about a file of the same name in targetFolder, unless overwriteAll.
int OnOverwrite(void* user, FindData* existing, const FindData* incoming);
int OnNextVolume(void* user, char* pathBuffer, int32_t zero, int32_t volumeNumber,
                 int32_t volumeNumberAgain);
int OnEntryDone(void* user, const char* nameInArchive, const char* destinationPath,
                int32_t operationCode, uint32_t unpackedLow, uint32_t unpackedHigh,
                uint32_t packedLow, uint32_t packedHigh, int32_t entryResult);

// The folder that the next-volume question brings back, from what the user
// typed (folder) and what was proposed (proposed, with its trailing
// backslash): an empty answer is the proposed folder, a drive letter its
// root, a drive with its colon gets the backslash. In place, in a path buffer.
void CompleteVolumeFolder(char* folder, const char* proposed);

}  // namespace vzn
