#pragma once
// A program's version resource (RT_VERSION 1): VS_VERSIONINFO with the fixed
// file information, an English string table and the translation it names.
#include <cstdint>
#include <string>

namespace vzn {

constexpr size_t VERSION_TEXT_LIMIT = 1024;  // UTF-16 code units of the product and the company

struct VersionTexts {
  std::string product;  // UTF-8; also the file description
  std::string version;  // "X", "X.Y", "X.Y.Z" or "X.Y.Z.W", each part 0 to 65535
  std::string company;  // left out when empty
};

// False with *error set when version is not such a number.
bool ParseVersionNumber(const std::string& version, uint16_t parts[4], std::string* error);

// False with *error set when a text is not UTF-8 or too long, or the version
// no number.
bool BuildVersionBlock(const VersionTexts& texts, std::string* block, std::string* error);

}  // namespace vzn
