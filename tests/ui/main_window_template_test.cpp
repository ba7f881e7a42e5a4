/*
 * Builds the main window's dialog template in memory and reads it back field by field.
 * TemplateReader walks the block with a running offset, so each read depends on the ones before
 * it, and a field of the wrong size shifts everything that follows. The first test compares the
 * header, every control and the unused tail, and the second checks that an overlong title is cut
 * to fit.
 */
#include "ui/main_window_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vzn {
namespace {

// Reads the template back the way the window system does.
class TemplateReader {
 public:
  explicit TemplateReader(const uint8_t* block) : block_(block), at_(0) {}
  uint16_t Word() {
    // The low byte comes first, so the bytes 48 00 give 0x0048.
    const uint16_t value = static_cast<uint16_t>(block_[at_] | block_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  uint32_t DoubleWord() {
    // The low half is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    const uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
  }
  std::string Text() {  // ASCII texts only
    std::string text;
    for (uint16_t unit = Word(); unit != 0; unit = Word()) text += static_cast<char>(unit);
    return text;
  }
  // Rounds the offset up to a multiple of four from the start of the block: 5 becomes 8, and 8
  // stays 8.
  void Align() { at_ = (at_ + 3) & ~size_t{3}; }
  size_t At() const { return at_; }

 private:
  const uint8_t* block_;
  size_t at_;
};

struct Control {
  uint32_t style;
  int x, y, width, height, id;
  std::string className, text;
  bool operator==(const Control& o) const {
    return style == o.style && x == o.x && y == o.y && width == o.width && height == o.height && id == o.id &&
           className == o.className && text == o.text;
  }
};

TEST(MainWindowTemplateTest, HeaderAndSevenControlsAsTheWindowSystemReadsThem) {
  uint8_t block[MAIN_WINDOW_TEMPLATE_SIZE];
  // The filling makes bytes that the builder leaves unwritten visible to the zero check at the
  // end.
  std::fill(std::begin(block), std::end(block), 0xCC);
  const size_t used = BuildMainWindowTemplate(block, "Setup of app.exe");
  TemplateReader in(block);
  EXPECT_EQ(in.DoubleWord(), 0x10C00048u);
  EXPECT_EQ(in.DoubleWord(), 0x4u);
  EXPECT_EQ(in.Word(), 7);
  // Braces evaluate their elements from left to right, so the four reads happen in field order.
  // Function arguments would not promise that.
  EXPECT_EQ((std::vector<uint16_t>{in.Word(), in.Word(), in.Word(), in.Word()}),
            (std::vector<uint16_t>{210, 10, 271, 66}));
  EXPECT_EQ(in.Word(), 0) << "no menu";
  EXPECT_EQ(in.Word(), 0) << "the default class";
  EXPECT_EQ(in.Text(), "Setup of app.exe");
  EXPECT_EQ(in.Word(), 8);
  EXPECT_EQ(in.Text(), "MS Shell Dlg");
  const std::vector<Control> expected = {
      {0x50000003, 7, 7, 32, 32, 1004, "STATIC", ""},   {0x50000000, 35, 7, 173, 40, 1001, "STATIC", ""},
      {0x50000000, 35, 49, 180, 16, 1003, "STATIC", ""}, {0x50010000, 215, 7, 50, 14, 1, "BUTTON", ""},
      {0x50010000, 215, 24, 50, 14, 2, "BUTTON", ""},    {0x50010000, 215, 41, 50, 14, 1010, "BUTTON", ""},
      {0x50000000, 7, 50, 200, 12, 1050, "STATIC", "TEXT"},
  };
  for (const Control& want : expected) {
    // The header ends wherever its texts end, so the offset is rounded up before a control is
    // read.
    in.Align();
    Control got;
    got.style = in.DoubleWord();
    EXPECT_EQ(in.DoubleWord(), 0u);
    got.x = in.Word();
    got.y = in.Word();
    got.width = in.Word();
    got.height = in.Word();
    got.id = in.Word();
    got.className = in.Text();
    got.text = in.Text();
    EXPECT_EQ(in.Word(), 0) << "no creation data";
    EXPECT_TRUE(got == want) << "control " << want.id;
    EXPECT_EQ(in.At() % 4, 0u) << "every record is a multiple of four bytes";
  }
  EXPECT_EQ(used, in.At());
  for (size_t i = used; i < sizeof block; ++i) ASSERT_EQ(block[i], 0) << "the rest of the block is zero";
}

TEST(MainWindowTemplateTest, ATitleTooLongForTheBlockIsCutAndTheControlsStillFit) {
  uint8_t block[MAIN_WINDOW_TEMPLATE_SIZE];
  const std::string title(5000, 't');
  const size_t used = BuildMainWindowTemplate(block, title.c_str());
  EXPECT_LE(used, sizeof block);
  TemplateReader in(block);
  // Skips the fields before the title: two double words make four words, then come the count, four
  // for position and size, the menu and the class, eleven in all.
  for (int i = 0; i < 11; ++i) in.Word();
  const std::string stored = in.Text();
  EXPECT_GT(stored.size(), 272u) << "any title the language table can make fits whole";
  // The kept text must be an unchanged beginning of the title, whatever its length.
  EXPECT_EQ(stored, title.substr(0, stored.size()));
}

}  // namespace
}  // namespace vzn
