#pragma once
// A small JSON writer for the listings that scripts read. Texts come in the
// ANSI code page and leave as UTF-8 with every character that JSON forbids
// escaped, so that any stored name gives a valid document.
#include <cstdint>
#include <string>

namespace vzn::cli {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // Inside an object, each value follows its key.
  void Key(const char* key);
  void String(const std::string& ansiText);
  // null for the empty text.
  void StringOrNull(const std::string& ansiText);
  void Number(uint64_t value);
  void Bool(bool value);
  void Null();

  // The document, indented by two spaces a level.
  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  void Close(char bracket);

  std::string text_;
  int depth_ = 0;
  bool first_ = true;      // nothing written yet at the current level
  bool afterKey_ = false;
};

// The JSON string literal of an ANSI text, quotes included.
std::string JsonQuote(const std::string& ansiText);

}  // namespace vzn::cli
