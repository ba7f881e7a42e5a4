#pragma once
// The code page of an installer's texts. The tool takes every text as UTF-8;
// a Windows stub reads its payload in code page 1252, a POSIX stub in UTF-8.
#include <string>

namespace vzn {

enum class TextEncoding { Utf8, Windows1252 };

// utf8 in the target's encoding. False with *error set when utf8 is not
// well-formed UTF-8 or holds a character that the target cannot hold; the
// message names the character and its byte offset.
bool EncodeInstallerText(const std::string& utf8, TextEncoding target, std::string* out, std::string* error);

}  // namespace vzn
