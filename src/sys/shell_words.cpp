/*
 * Splits a text into words in one pass: Run drops blanks and line continuations, and TakeWordPart
 * copies one character or a whole quoted stretch into the storage. The words lie there one after
 * another, and a step that fails ends the run with -1.
 */
#include "sys/shell_words.h"

namespace vzn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes a backslash escapes only these; before any other
// character it stays.
bool EscapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

class WordSplitter {
 public:
  WordSplitter(const char* text, char* storage, size_t capacity, const char** words, int maxWords)
      : in_(text), out_(storage), end_(storage + capacity), words_(words), maxWords_(maxWords) {}

  int Run() {
    while (*in_ != '\0') {
      if (IsLineContinuation()) {
        in_ += 2;
      } else if (IsBlank(*in_)) {
        ++in_;
        if (inWord_ && !EndWord()) return -1;
      } else {
        // The word starts before its first part is read, so '' gives an empty word and a"b c"d the
        // single word ab cd.
        if (!inWord_ && !StartWord()) return -1;
        if (!TakeWordPart()) return -1;
      }
    }
    return !inWord_ || EndWord() ? count_ : -1;
  }

 private:
  bool IsLineContinuation() const { return in_[0] == '\\' && in_[1] == '\n'; }

  bool StartWord() {
    if (count_ == maxWords_) return false;
    words_[count_++] = out_;
    inWord_ = true;
    return true;
  }

  bool EndWord() {
    inWord_ = false;
    // The terminator takes room too: the text "ab c" needs 5 bytes of storage.
    return Put('\0');
  }

  bool Put(char c) {
    if (out_ == end_) return false;
    *out_++ = c;
    return true;
  }

  bool TakeWordPart() {
    const char c = *in_++;
    if (c == '\'') return TakeSingleQuoted();
    if (c == '"') return TakeDoubleQuoted();
    if (c == '\\' && *in_ != '\0') return Put(*in_++);
    return Put(c);  // a backslash at the very end stands for itself
  }

  bool TakeSingleQuoted() {
    while (*in_ != '\'') {
      if (*in_ == '\0' || !Put(*in_)) return false;
      ++in_;
    }
    ++in_;
    return true;
  }

  bool TakeDoubleQuoted() {
    while (*in_ != '"') {
      if (*in_ == '\0') return false;
      if (IsLineContinuation()) {
        in_ += 2;
        continue;
      }
      // An escaped quote is copied below, so the loop's test never takes it for the closing one;
      // \n keeps its backslash.
      if (in_[0] == '\\' && EscapableInDoubleQuotes(in_[1])) ++in_;
      if (!Put(*in_++)) return false;
    }
    ++in_;
    return true;
  }

  const char* in_;
  char* out_;
  char* const end_;
  const char** words_;
  const int maxWords_;
  int count_ = 0;
  bool inWord_ = false;
};

}  // namespace

// The entries of words point into storage, which must outlive them.
int SplitShellWords(const char* text, char* storage, size_t capacity, const char** words,
                    int maxWords) {
  return WordSplitter(text, storage, capacity, words, maxWords).Run();
}

}  // namespace vzn
