#pragma once
// Helpers on '\'-separated path texts held in buffers of PATH_BUFFER_SIZE bytes.
// Multi-byte aware: they step through texts with the platform's character
// stepping (sys/text.h). No helper writes past PATH_BUFFER_SIZE bytes.
#include "fs/file.h"

namespace vzn {

void UpperCase(char* text);
// Appends '\' unless the text is empty or ends with one. Null (the text left
// alone) when the text has PATH_BUFFER_SIZE or more characters or the
// backslash would not fit.
char* AppendBackslash(char* path);
// Keeps the backslash of a text of 3 characters or fewer (C:\).
void RemoveTrailingBackslash(char* path);
// After the last '\'; without one, after the first ':'; else the whole text.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);
void CopyFileNamePart(const char* path, char* out);
// Everything before FileNamePart, the final '\' included.
void CopyDirectoryPart(const char* path, char* out);
// The last '.', or null.
const char* FindExtension(const char* text);
// Replaces the text from its last '.' by extension (with its dot), or appends
// it. False (the text left alone) when the result would not fit the buffer.
bool ReplaceExtension(char* text, const char* extension);
// Index of the n-th '\' (counting from 1), or the text's length.
int NthBackslash(const char* text, int n);
// Creates every missing folder of path; an empty path is the current folder.
bool CreateDirectoryPath(const char* path);
// CreateDirectoryPath on the path without its trailing backslash.
bool EnsureDirectory(const char* path);

// The root rule: drive roots (C:\), network roots (\\server\share) and "\".
bool IsRoot(const char* path);
// Cuts the last component in place; false when nothing can be cut.
bool CutLastComponent(char* path);
// The root of path, or the empty text.
void RootOf(const char* path, char* out);
// The path after its root (the path itself when it has none).
const char* StripRoot(const char* path);

}  // namespace vzn
