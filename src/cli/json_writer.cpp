/*
 * Builds a JSON document as one growing string. Keys and values alike go through BeforeValue,
 * which tells from depth_, first_ and afterKey_ whether a comma, a line break and an indent are
 * due. Calls must therefore come in document order, with a key before each value of an object and
 * an End for each Begin; the writer does not check this.
 */
#include "cli/json_writer.h"

#include <cstdio>
#include <vector>

#include "sys/codepage.h"

namespace vzn::cli {
namespace {

// The first byte's leading bits give the length and each later byte carries six bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | codePoint >> 12);
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | codePoint >> 18);
    out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

void AppendEscaped(std::string& out, uint32_t codePoint) {
  switch (codePoint) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  // DEL is escaped too, though JSON does not demand it. An escape has six characters, so with its
  // zero it fits the buffer.
  if (codePoint < 0x20 || codePoint == 0x7F) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(codePoint));
    out += escape;
    return;
  }
  AppendUtf8(out, codePoint);
}

}  // namespace

// Through UTF-16, which both code-page layers produce and which turns bytes
// that are no character into U+FFFD.
std::string JsonQuote(const std::string& ansiText) {
  // Room for one unit per input byte and a terminator, at two bytes a unit.
  std::vector<uint8_t> units(2 * (ansiText.size() + 1));
  const size_t count = AnsiToUtf16Le(ansiText.c_str(), units.data(), ansiText.size() + 1);
  std::string out = "\"";
  for (size_t i = 0; i < count; ++i) {
    uint32_t unit = units[2 * i] | static_cast<uint32_t>(units[2 * i + 1]) << 8;
    const bool high = (unit & 0xFC00) == 0xD800;
    const uint32_t next = i + 1 < count ? (units[2 * i + 2] | static_cast<uint32_t>(units[2 * i + 3]) << 8) : 0;
    if (high && (next & 0xFC00) == 0xDC00) {
      // Joins the two halves: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra
      // step of i passes over the low half.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    } else if ((unit & 0xF800) == 0xD800) {
      unit = 0xFFFD;  // a surrogate without its partner
    }
    AppendEscaped(out, unit);
  }
  return out + "\"";
}

void JsonWriter::BeforeValue() {
  // The key has already written the comma and the indent, so its value stays on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ > 0) {
    if (!first_) text_ += ',';
    text_ += '\n';
    text_.append(static_cast<size_t>(2 * depth_), ' ');
  }
  first_ = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  ++depth_;
  first_ = true;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  ++depth_;
  first_ = true;
}

void JsonWriter::Close(char bracket) {
  --depth_;
  // An empty object or array closes on the line where it opened, as "{}" or "[]".
  if (!first_) {
    text_ += '\n';
    text_.append(static_cast<size_t>(2 * depth_), ' ');
  }
  text_ += bracket;
  // One flag serves all levels: the enclosing level now holds at least the item just closed, so
  // its next one needs a comma.
  first_ = false;
}

void JsonWriter::EndObject() { Close('}'); }

void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(const char* key) {
  BeforeValue();
  text_ += JsonQuote(key);
  text_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(const std::string& ansiText) {
  BeforeValue();
  text_ += JsonQuote(ansiText);
}

void JsonWriter::StringOrNull(const std::string& ansiText) {
  if (ansiText.empty()) Null();
  else String(ansiText);
}

void JsonWriter::Number(uint64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
}

}  // namespace vzn::cli
