/*
 * Builds the bytes of a version resource from a version number and a few UTF-8 texts. The version
 * is parsed into four 16-bit numbers for the fixed part, and the texts are converted to UTF-16 for
 * the string table. The tree is then assembled from the inside out: each node is finished, with
 * its length, before its parent copies it in. The block is assigned only after all checks have
 * passed.
 */
#include "pack/installer/version_block.h"

#include <vector>

#include "pack/le_bytes.h"

namespace vzn {
namespace {

constexpr uint32_t FIXED_SIGNATURE = 0xFEEF04BD;
constexpr uint32_t FIXED_STRUCTURE_VERSION = 0x00010000;
constexpr uint32_t FILE_FLAGS_MASK = 0x3F;
constexpr uint32_t FILE_OS_NT_WINDOWS32 = 0x00040004;
constexpr uint32_t FILE_TYPE_APP = 1;
constexpr uint16_t LANGUAGE_US_ENGLISH = 0x0409;
constexpr uint16_t CODE_PAGE_UTF16 = 1200;

bool Utf8ToUtf16(const std::string& text, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // The sequence must fit as a whole: a three-byte lead needs two more bytes behind it. A stray
    // continuation byte has extra -1 and fails here too.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
    // The mask keeps the payload bits of a lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    static const uint32_t lowest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 80 for zero, values beyond Unicode, and surrogates, which
    // UTF-8 may not encode.
    if (code < lowest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    // Code points beyond 16 bits take a surrogate pair: U+1F600 becomes D83D DE00.
    if (code >= 0x10000) {
      *out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      *out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      *out += static_cast<char16_t>(code);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

void Pad4(std::string* out) { out->resize((out->size() + 3) / 4 * 4, '\0'); }

void AppendUtf16(std::string* out, const std::u16string& text) {
  for (char16_t c : text) AppendLe16(out, static_cast<uint16_t>(c));
  AppendLe16(out, 0);
}

// One node: wLength, wValueLength, wType, its key, the value and the children,
// each on a 4-byte boundary. valueLength counts words for texts, bytes else.
std::string Node(const std::u16string& key, bool isText, const std::string& value, uint16_t valueLength,
                 const std::vector<std::string>& children) {
  std::string out(6, '\0');
  AppendUtf16(&out, key);
  Pad4(&out);
  out += value;
  // Padding goes before a child, not after it, so a node's wLength leaves out the padding that
  // follows the node. Since children start on 4-byte boundaries, the alignment inside a child also
  // holds in the finished block.
  for (const std::string& child : children) {
    Pad4(&out);
    out += child;
  }
  PutLe(&out, 0, out.size(), 2);
  PutLe(&out, 2, valueLength, 2);
  PutLe(&out, 4, isText ? 1 : 0, 2);
  return out;
}

std::string StringNode(const std::u16string& key, const std::u16string& text) {
  std::string value;
  AppendUtf16(&value, text);
  // The value length includes the closing zero: "1.0" counts 4 words.
  return Node(key, true, value, static_cast<uint16_t>(text.size() + 1), {});
}

}  // namespace

bool ParseVersionNumber(const std::string& version, uint16_t parts[4], std::string* error) {
  for (int i = 0; i < 4; ++i) parts[i] = 0;
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    size_t end = version.find('.', start);
    if (end == std::string::npos) end = version.size();
    const std::string digits = version.substr(start, end - start);
    // The digit checks run first, so std::stoul sees one to five digits and cannot throw. An empty
    // part, as in "1..2" or "1.2.", ends in the error; so does a fifth part, when the loop runs
    // out.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(digits) > 0xFFFF)
      break;
    parts[part] = static_cast<uint16_t>(std::stoul(digits));
    if (end == version.size()) return true;
    start = end + 1;
  }
  *error = "'" + version + "' is no version number X.Y.Z (one to four parts, each 0 to 65535)";
  return false;
}

bool BuildVersionBlock(const VersionTexts& texts, std::string* block, std::string* error) {
  uint16_t parts[4];
  if (!ParseVersionNumber(texts.version, parts, error)) return false;
  std::u16string product, version, company;
  if (!Utf8ToUtf16(texts.product, &product) || !Utf8ToUtf16(texts.version, &version) ||
      !Utf8ToUtf16(texts.company, &company)) {
    *error = "the version texts are not UTF-8";
    return false;
  }
  // Every node's length is 16 bits wide; short texts keep the whole block so.
  if (product.size() > VERSION_TEXT_LIMIT || company.size() > VERSION_TEXT_LIMIT) {
    *error = "a version text is longer than " + std::to_string(VERSION_TEXT_LIMIT) + " characters";
    return false;
  }
  std::string fixed;
  AppendLe32(&fixed, FIXED_SIGNATURE);
  AppendLe32(&fixed, FIXED_STRUCTURE_VERSION);
  const uint32_t high = static_cast<uint32_t>(parts[0]) << 16 | parts[1];
  const uint32_t low = static_cast<uint32_t>(parts[2]) << 16 | parts[3];
  for (int copy = 0; copy < 2; ++copy) {  // file version, then product version
    AppendLe32(&fixed, high);
    AppendLe32(&fixed, low);
  }
  AppendLe32(&fixed, FILE_FLAGS_MASK);
  AppendLe32(&fixed, 0);
  AppendLe32(&fixed, FILE_OS_NT_WINDOWS32);
  AppendLe32(&fixed, FILE_TYPE_APP);
  AppendLe32(&fixed, 0);  // subtype
  AppendLe32(&fixed, 0);  // date
  AppendLe32(&fixed, 0);

  std::vector<std::string> strings;
  if (!company.empty()) strings.push_back(StringNode(u"CompanyName", company));
  strings.push_back(StringNode(u"FileDescription", product));
  strings.push_back(StringNode(u"FileVersion", version));
  strings.push_back(StringNode(u"ProductName", product));
  strings.push_back(StringNode(u"ProductVersion", version));
  // The key spells the language and code page in hex, 0409 and 04B0 (1200). It must match the pair
  // in Translation below, by which readers find this table.
  const std::string table = Node(u"040904B0", true, std::string(), 0, strings);
  std::string translation;
  AppendLe16(&translation, LANGUAGE_US_ENGLISH);
  AppendLe16(&translation, CODE_PAGE_UTF16);
  const std::string var = Node(u"Translation", false, translation, 4, {});
  *block = Node(u"VS_VERSION_INFO", false, fixed, static_cast<uint16_t>(fixed.size()),
                {Node(u"StringFileInfo", true, std::string(), 0, {table}), Node(u"VarFileInfo", true, std::string(), 0, {var})});
  return true;
}

}  // namespace vzn
