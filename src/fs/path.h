#pragma once
// Helpers on '\'-separated path texts held in buffers of PATH_BUFFER_SIZE bytes.
// Multi-byte aware: they step through texts with the platform's character
// stepping (sys/text.h).
#include "fs/file.h"

namespace vzn {

void UpperCase(char* text);
// Null when the text has PATH_BUFFER_SIZE or more characters (left alone).
char* AppendBackslash(char* path);
void RemoveTrailingBackslash(char* path);
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);
void CopyFileNamePart(const char* path, char* out);
void CopyDirectoryPart(const char* path, char* out);
// The last '.', or null.
const char* FindExtension(const char* text);
void ReplaceExtension(char* text, const char* extension);
int NthBackslash(const char* text, int n);
bool CreateDirectoryPath(const char* path);
bool EnsureDirectory(const char* path);

// The root rule: drive roots (C:\), network roots (\\server\share) and "\".
bool IsRoot(const char* path);
bool CutLastComponent(char* path);
void RootOf(const char* path, char* out);
const char* StripRoot(const char* path);

}  // namespace vzn
