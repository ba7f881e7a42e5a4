// The "ANSI" code page of the POSIX build is UTF-8: a lead byte and the
// continuation bytes it announces form one character; any other byte (a stray
// continuation byte, an invalid or cut-short lead) is a character of its own,
// so that stepping never stalls and forward and backward steps agree.
#include "sys/text.h"

namespace vzn {

static bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes announced by a lead byte; 1 for ASCII and for bytes that lead nothing.
static int SequenceLength(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 1;
}

const char* NextChar(const char* position) {
  const auto* p = reinterpret_cast<const unsigned char*>(position);
  if (*p == 0) return position;
  const int length = SequenceLength(*p);
  for (int i = 1; i < length; ++i)  // the terminator is no continuation byte
    if (!IsContinuation(p[i])) return position + 1;
  return position + length;
}

const char* PrevChar(const char* start, const char* position) {
  if (position <= start) return start;
  for (int back = 1; back <= 4 && position - back >= start; ++back) {
    const auto byte = static_cast<unsigned char>(position[-back]);
    if (!IsContinuation(byte))
      return SequenceLength(byte) == back ? position - back : position - 1;
  }
  return position - 1;
}

// As CharUpperA does for Windows-1252: ASCII and the Latin-1 letters whose
// capitals keep the byte length; ß and µ stay, ÿ becomes Ÿ (U+0178).
void UpperCaseText(char* text) {
  char* p = text;
  while (*p != '\0') {
    auto* bytes = reinterpret_cast<unsigned char*>(p);
    if (static_cast<unsigned>(bytes[0] - 'a') < 26u) {
      bytes[0] -= 0x20;
      ++p;
    } else if (bytes[0] == 0xC3 && bytes[1] >= 0xA0 && bytes[1] <= 0xBF && bytes[1] != 0xB7) {
      if (bytes[1] == 0xBF) {
        bytes[0] = 0xC5;
        bytes[1] = 0xB8;
      } else {
        bytes[1] -= 0x20;
      }
      p += 2;
    } else {
      p += NextChar(p) - p;
    }
  }
}

}  // namespace vzn
