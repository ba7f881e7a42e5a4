/*
 * Produces the bytes of the language table that an installer carries. The value names a built-in
 * table or else a file; its text is converted to the wanted encoding, held to the size limit and
 * then tried on the stub's loader through a temporary file. A failure at any step throws
 * CommandFailure, so a text that is returned has passed them all.
 */
#include "cli/installer_language.h"

#include <random>

#include "archive/payload_layout.h"
#include "cli/command.h"
#include "cli/language_tables.h"
#include "cli/whole_file.h"
#include "fs/file.h"
#include "shell/language_table.h"
#include "sys/environment.h"

namespace vzn::cli {
namespace {

const char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// Built-in names are tried first, so a file called just "en" is reached only by another spelling
// of its path.
std::string ReadTable(const std::string& value) {
  for (size_t k = 0; k < BUILT_IN_LANGUAGE_COUNT; ++k) {
    const BuiltInLanguage& language = BUILT_IN_LANGUAGES[k];
    if (value == language.name) return std::string(reinterpret_cast<const char*>(language.text), language.size);
  }
  std::string text;
  if (!ReadWholeFile(value, &text)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--lang: cannot read '" + value + "'"};
  // The profile reader would take the mark for part of the first section's name.
  if (text.compare(0, 3, UTF8_BYTE_ORDER_MARK) == 0) text.erase(0, 3);
  return text;
}

// The stub's own loader decides, on a file of the table's bytes.
bool StubLoadsTable(const std::string& text) {
  char folder[PATH_BUFFER_SIZE];
  if (!GetTempFolder(folder, sizeof folder)) throw CommandFailure{5, "no temporary folder"};
  std::random_device random;
  // The random number makes it unlikely that two runs at the same time share a file.
  const std::string name = std::string(folder) + "vzn-language-" + std::to_string(random()) + ".ini";
  const FileHandle file = OpenFile(name.c_str(), "w");
  if (file == INVALID_FILE) throw CommandFailure{5, "cannot create '" + ToNativePath(name) + "'"};
  const bool written = WriteBytes(file, text.data(), static_cast<uint32_t>(text.size())) ==
                       static_cast<int64_t>(text.size());
  const bool closed = CloseFile(file);
  LanguageTable table;
  // The file is closed before the loader opens it by name, and a failed write or close skips the
  // loader, which would otherwise judge an incomplete table.
  const bool loaded = written && closed && LoadLanguageTable(table, name.c_str());
  // Deleted before the results are acted on, so the throw below does not leave the file behind.
  DeletePath(name.c_str());
  if (!written || !closed) throw CommandFailure{101, "cannot write '" + ToNativePath(name) + "'"};
  return loaded;
}

}  // namespace

std::string InstallerLanguageText(const std::string& value, TextEncoding encoding) {
  std::string text, error;
  if (!EncodeInstallerText(ReadTable(value), encoding, &text, &error))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--lang " + value + ": " + error};
  // Measured after the conversion, which can change the length: "ä" takes two bytes in UTF-8 but
  // one in a single-byte code page.
  if (text.empty() || text.size() > static_cast<size_t>(LANGUAGE_TEXT_LIMIT))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--lang " + value + ": a language table has 1 to 65535 bytes"};
  if (!StubLoadsTable(text))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--lang " + value +
                                          ": not a complete language table (a [description] name, entries 0 to "
                                          "73 of [data], none empty, entry 34 with four %s)"};
  return text;
}

}  // namespace vzn::cli
