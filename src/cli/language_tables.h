#pragma once
// The language tables of the project's lang/ folder, built into the tool so
// that it needs no files beside it. The build generates their definition.
#include <cstddef>

namespace vzn::cli {

struct BuiltInLanguage {
  const char* name;  // the file's name without ".ini"
  const unsigned char* text;  // the file's UTF-8 bytes
  size_t size;
};

extern const BuiltInLanguage BUILT_IN_LANGUAGES[];
extern const size_t BUILT_IN_LANGUAGE_COUNT;

}  // namespace vzn::cli
