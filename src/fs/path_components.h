#pragma once
// Walking a relative '\'-separated path one component at a time.

namespace vzn {

// Copies the next component at cursor into out (PATH_BUFFER_SIZE bytes) and
// moves cursor past it; empty components are passed over. False at the end.
bool NextComponent(const char*& cursor, char* out);
// "." and ".." lead elsewhere than their name says: never an output component.
bool IsPlainComponent(const char* component);
// Appends '\' (unless path is empty) and component to path (PATH_BUFFER_SIZE
// bytes). False when the result would not fit.
bool AppendComponent(char* path, const char* component);

}  // namespace vzn
