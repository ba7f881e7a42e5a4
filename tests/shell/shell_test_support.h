#pragma once
// Shared by the shell's tests: messages recorded instead of shown, language
// texts, and files in a private folder.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fs/file.h"
#include "fs/temp_folder.h"
#include "shell/language_table.h"
#include "ui/message_box.h"

namespace vzn::testing {

struct ShownMessage {
  std::string text;
  std::string caption;  // "(default)" for the platform's default caption
};

inline std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> messages;
  return messages;
}

inline void RecordMessage(const char* text, const char* caption) {
  ShownMessages().push_back({text, caption != nullptr ? caption : "(default)"});
}

// No test of the shell ever waits for a real message box.
inline const bool messageSinkInstalled = (SetMessageSinkForTesting(&RecordMessage), true);

// A table that loads: entry i reads "Entry i", except the signature text,
// which takes four texts, and the entries in `values`; `omittedKey` is left out.
inline std::string MakeLanguageText(const std::map<int, std::string>& values = {}, int omittedKey = -1) {
  std::string text = "[description]\n0=Test\n[data]\n";
  for (int i = 0; i < LANGUAGE_ENTRY_COUNT; ++i) {
    if (i == omittedKey) continue;
    const auto found = values.find(i);
    const std::string value = found != values.end() ? found->second
                              : i == TEXT_SIGNATURE ? "%s %s %s %s"
                                                    : "Entry " + std::to_string(i);
    text += std::to_string(i) + "=" + value + "\n";
  }
  return text;
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const FileHandle file = OpenFile(path.c_str(), "wb");
  if (file == INVALID_FILE) return false;
  const bool written = WriteBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                       static_cast<int64_t>(bytes.size());
  return CloseFile(file) && written;
}

inline std::string ReadWholeFile(const std::string& path) {
  const FileHandle file = OpenFile(path.c_str(), "rb");
  if (file == INVALID_FILE) return "(no file)";
  std::string bytes(static_cast<size_t>(GetFileLength(file)), '\0');
  const int64_t got = ReadBytes(file, &bytes[0], static_cast<uint32_t>(bytes.size()));
  CloseFile(file);
  return got == static_cast<int64_t>(bytes.size()) ? bytes : "(read failed)";
}

// Loads table from `text` through a file in `folder`.
inline bool LoadLanguageTableFrom(const TempFolder& folder, LanguageTable& table, const std::string& text) {
  const std::string path = folder.Path("language.txt");
  return WriteWholeFile(path, text) && LoadLanguageTable(table, path.c_str());
}

}  // namespace vzn::testing
