#pragma once
// Files and folders that extraction writes below a destination folder. The
// destination is taken as the caller gives it; below it every component is
// reached without following a link, so a link that someone planted in the
// tree can neither send a write elsewhere nor have its target changed. A file
// is written under a fresh name beside its final name and takes that name only
// when it is complete: a file that it replaces is never truncated, through a
// link or a hard link, and stays whole when the run stops half-way.
#include "fs/file.h"

namespace vzn {

// The output file of one entry while it is written.
struct OutputFile {
  FileHandle file = INVALID_FILE;    // the new content, under temporaryName
  FileHandle folder = INVALID_FILE;  // the folder that holds it, kept open
  char folderPath[PATH_BUFFER_SIZE];     // that folder's path
  char name[PATH_BUFFER_SIZE];           // the final name, inside the folder
  char temporaryName[PATH_BUFFER_SIZE];  // inside the folder
};

// below: a '\'-separated path relative to base; base empty: the current
// folder. Creates the missing folders of below (base included) and opens a
// new file beside its last component. False when a component is a link or
// no folder, or nothing could be created.
bool BeginOutputFile(const char* base, const char* below, OutputFile& output);
// Gives the file its attributes (on the handle, while it has its temporary
// name) and then its final name, which replaces whatever is there: a file,
// or a link itself, never a link's target. A folder there is not replaced.
// output is closed whatever the outcome; on failure the new file is removed.
bool CommitOutputFile(OutputFile& output, bool setAttributes, uint32_t attributes);
// Closes output and removes the new file; the final name keeps what it had.
// Safe on an output that holds nothing.
void AbandonOutputFile(OutputFile& output);

// Creates the folder below base (and every missing one before it) and sets its
// attributes (the folder's own write access is never taken away). False when a
// component is a link or no folder, or a folder could not be made.
bool MakeOutputFolder(const char* base, const char* below, uint32_t attributes);

// The first component of below (relative to base) that is a link, as
// base\component..., into out (PATH_BUFFER_SIZE bytes); false when there is
// none. Tells the person why an output could not be written.
bool FindLinkBelow(const char* base, const char* below, char* out);

}  // namespace vzn
