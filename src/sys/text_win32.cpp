/*
 * Leaves stepping and upper-casing to Windows, which knows the double-byte characters of its code
 * page.
 */
#include "sys/text.h"

#include <windows.h>

namespace vzn {

const char* NextChar(const char* position) { return CharNextA(position); }

const char* PrevChar(const char* start, const char* position) {
  return CharPrevA(start, position);
}

void UpperCaseText(char* text) { CharUpperA(text); }

}  // namespace vzn
