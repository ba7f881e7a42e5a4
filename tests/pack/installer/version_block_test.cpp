/*
 * Builds version resources with BuildVersionBlock and reads them back with a small parser of its
 * own, so that a wrong length or padding shows up as well as a wrong text. ParseNode turns the
 * bytes into a tree of Nodes, Strings flattens the string part of that tree into a map through
 * TextValue, and the tests compare map, fixed fields and translation with literal values. Two
 * further tests give ParseVersionNumber and BuildVersionBlock input at and beyond their limits and
 * check the messages.
 */
#include "pack/installer/version_block.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pack/le_bytes.h"

namespace vzn {
namespace {

// A version resource node as Windows' version functions walk it.
struct Node {
  std::u16string key;
  // Kept as stored: it counts UTF-16 units when type is 1 and bytes otherwise.
  uint16_t valueLength = 0;
  uint16_t type = 0;
  // The raw bytes; for a text they still include the terminating zero.
  std::string value;
  std::vector<Node> children;
};

// Rounds up to a multiple of 4: 38 gives 41 / 4 * 4 = 40, and 40 stays 40. Offsets are counted
// from the start of the whole block, also inside nested nodes.
size_t Pad4(size_t at) { return (at + 3) / 4 * 4; }

// Reads a node at offset at: three 16-bit words (length, value length, type), a zero-terminated
// key, the value, then child nodes up to the node's own length, by recursion.
Node ParseNode(const std::string& bytes, size_t at) {
  Node node;
  const size_t length = static_cast<size_t>(GetLe(bytes, at, 2));
  const size_t end = at + length;
  EXPECT_LE(end, bytes.size());
  node.valueLength = static_cast<uint16_t>(GetLe(bytes, at + 2, 2));
  node.type = static_cast<uint16_t>(GetLe(bytes, at + 4, 2));
  size_t pos = at + 6;
  while (pos + 2 <= end && GetLe(bytes, pos, 2) != 0) {
    node.key += static_cast<char16_t>(GetLe(bytes, pos, 2));
    pos += 2;
  }
  // pos stands on the key's zero, or at the end if there was none. For the root, 15 key characters
  // end at 6 + 30 = 36, the zero at 38, and the value starts at 40.
  pos = Pad4(pos + 2);
  const size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
  node.value = bytes.substr(pos, valueBytes);
  pos = Pad4(pos + valueBytes);
  while (pos < end) {
    node.children.push_back(ParseNode(bytes, pos));
    // A child's length leaves out the padding behind it, so the next sibling starts at the rounded
    // offset.
    pos = Pad4(pos + static_cast<size_t>(GetLe(bytes, pos, 2)));
  }
  // The padding after the last child may carry pos past end, so the comparison is with the rounded
  // end.
  EXPECT_EQ(pos, Pad4(end));
  return node;
}

// Drops the terminating zero after checking that it is there.
std::u16string TextValue(const Node& node) {
  std::u16string text;
  for (size_t i = 0; i + 1 < node.value.size(); i += 2) text += static_cast<char16_t>(GetLe(node.value, i, 2));
  EXPECT_FALSE(text.empty() || text.back() != u'\0') << "texts end with a zero";
  if (!text.empty()) text.pop_back();
  return text;
}

std::map<std::u16string, std::u16string> Strings(const Node& root) {
  std::map<std::u16string, std::u16string> strings;
  for (const Node& info : root.children) {
    if (info.key != u"StringFileInfo") continue;
    EXPECT_EQ(info.children.size(), 1u);
    EXPECT_EQ(info.children[0].key, u"040904B0");
    for (const Node& s : info.children[0].children) strings[s.key] = TextValue(s);
  }
  return strings;
}

TEST(VersionBlock, FixedInfoStringsAndTranslation) {
  std::string block, error;
  // The literal is split because b and e are hex digits and would otherwise join the \x9c escape.
  ASSERT_TRUE(BuildVersionBlock({"Setup \xc3\x9c" "ber", "2.7.13", "Acme"}, &block, &error)) << error;
  const Node root = ParseNode(block, 0);
  EXPECT_EQ(GetLe(block, 0, 2), block.size());
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), 52u);
  EXPECT_EQ(GetLe(root.value, 0, 4), 0xFEEF04BDu);
  // The first part sits in the high word: 2 << 16 | 7.
  EXPECT_EQ(GetLe(root.value, 8, 4), 0x00020007u);   // file version 2.7
  EXPECT_EQ(GetLe(root.value, 12, 4), 0x000D0000u);  // .13.0
  EXPECT_EQ(GetLe(root.value, 16, 4), 0x00020007u);  // product version
  EXPECT_EQ(GetLe(root.value, 20, 4), 0x000D0000u);
  EXPECT_EQ(GetLe(root.value, 32, 4), 0x00040004u);  // Windows NT, 32-bit
  EXPECT_EQ(GetLe(root.value, 36, 4), 1u);           // an application

  // The product name fills two entries, and the version text stays as given, without the missing
  // fourth part.
  const std::map<std::u16string, std::u16string> expected = {
      {u"CompanyName", u"Acme"},       {u"FileDescription", u"Setup \u00dcber"}, {u"FileVersion", u"2.7.13"},
      {u"ProductName", u"Setup \u00dcber"}, {u"ProductVersion", u"2.7.13"}};
  EXPECT_EQ(Strings(root), expected);
  ASSERT_EQ(root.children.size(), 2u);
  const Node& var = root.children[1];
  EXPECT_EQ(var.key, u"VarFileInfo");
  ASSERT_EQ(var.children.size(), 1u);
  EXPECT_EQ(var.children[0].key, u"Translation");
  // The same numbers as in the table key 040904B0, each low byte first: 0x0409, then 0x04B0.
  EXPECT_EQ(var.children[0].value, std::string("\x09\x04\xb0\x04", 4));
}

TEST(VersionBlock, NoCompanyLeavesItsStringOut) {
  std::string block, error;
  ASSERT_TRUE(BuildVersionBlock({"VZN Installer", "0.1", ""}, &block, &error)) << error;
  const Node root = ParseNode(block, 0);
  EXPECT_EQ(Strings(root).count(u"CompanyName"), 0u);
  EXPECT_EQ(Strings(root).at(u"ProductName"), u"VZN Installer");
  EXPECT_EQ(GetLe(root.value, 8, 4), 0x00000001u);
  EXPECT_EQ(GetLe(root.value, 12, 4), 0u);
}

// One to four parts of at most 65535 are accepted, and missing ones become 0. A refused text has
// no expected parts, so only its message is checked.
TEST(VersionBlock, VersionNumbers) {
  const struct {
    const char* text;
    bool valid;
    uint16_t parts[4];
  } cases[] = {
      {"1", true, {1, 0, 0, 0}},          {"1.2.3.4", true, {1, 2, 3, 4}}, {"65535.0.0", true, {65535, 0, 0, 0}},
      {"65536", false, {}},               {"1.2.3.4.5", false, {}},        {"1..2", false, {}},
      {"", false, {}},                    {"1.2.", false, {}},             {"v1.2", false, {}},
      {"1.2-beta", false, {}},            {"0000001", false, {}},
  };
  for (const auto& c : cases) {
    uint16_t parts[4];
    std::string error;
    ASSERT_EQ(ParseVersionNumber(c.text, parts, &error), c.valid) << c.text;
    if (c.valid) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.parts[i]) << c.text;
    } else {
      EXPECT_NE(error.find("is no version number"), std::string::npos) << c.text;
    }
  }
}

TEST(VersionBlock, RefusesTextsThatAreNotUtf8OrTooLong) {
  // The broken texts are a lone Latin-1 byte pair, a three-byte sequence cut after two bytes, and
  // an encoded surrogate; 1025 is one past the limit.
  const struct {
    VersionTexts texts;
    const char* message;
  } cases[] = {
      {{"Gr\xfc\xdf", "1.0", ""}, "the version texts are not UTF-8"},
      {{"P", "1.0", "\xe2\x82"}, "the version texts are not UTF-8"},
      {{"P", "1.0", "\xed\xa0\x80"}, "the version texts are not UTF-8"},  // a surrogate
      {{std::string(1025, 'p'), "1.0", ""}, "a version text is longer than 1024 characters"},
      {{"P", "1.0", std::string(1025, 'c')}, "a version text is longer than 1024 characters"},
  };
  for (const auto& c : cases) {
    std::string block, error;
    EXPECT_FALSE(BuildVersionBlock(c.texts, &block, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
  std::string block, error;
  // Both texts at the limit still fit the 16-bit length: the name is stored twice and the company
  // once, 3 * 2048 = 6144 bytes of text.
  ASSERT_TRUE(BuildVersionBlock({std::string(1024, 'p'), "1.0", std::string(1024, 'c')}, &block, &error)) << error;
  EXPECT_EQ(GetLe(block, 0, 2), block.size());
}

}  // namespace
}  // namespace vzn
