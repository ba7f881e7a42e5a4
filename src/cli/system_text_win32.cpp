/*
 * Converts ANSI text to UTF-8 by way of UTF-16, asking the system for the size needed before each
 * conversion.
 */
#include <windows.h>

#include <vector>

#include "cli/system_text.h"

namespace vzn::cli {

std::string SystemTextToUtf8(const std::string& text) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text returns early.
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::vector<wchar_t> wide(static_cast<size_t>(units));
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace vzn::cli
