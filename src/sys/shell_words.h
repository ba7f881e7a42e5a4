#pragma once
// Splitting a parameter text into program arguments the way a POSIX shell
// splits words: blanks separate, '...' and "..." quote, a backslash escapes.
// Nothing is expanded or substituted and no shell ever runs, so characters
// such as $ ` * ; | stay as they are.
#include <cstddef>

namespace vzn {

// Writes the words, each terminated, into storage (capacity bytes) and their
// starts into words (at most maxWords). Returns the number of words, or -1
// for an unterminated quote or when storage or words run out.
int SplitShellWords(const char* text, char* storage, size_t capacity, const char** words,
                    int maxWords);

}  // namespace vzn
