/*
 * Exercises an archive object without opening any archive file: the placeholder operations first,
 * then the creation and filling of lists. The tests make a call and read the outcome back through
 * GetResult, the returned pointer or the object's own state. InspectableArchive is used where
 * protected state has to be compared.
 */
#include "archive/archive_handler.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_fixture.h"

namespace vzn::testing {
namespace {

// Every placeholder slot can be called with its own argument count and only
// leaves 32770 behind.
TEST(ArchiveHandler, EveryUnsupportedSlotAnswers32770AndNothingElse) {
  // The slots take from none to five arguments, so a lambda wraps each one to give them all a
  // single callable type.
  const std::function<void(ArchiveHandler&)> calls[] = {
      [](ArchiveHandler& h) { h.Unsupported5(nullptr, nullptr); },
      [](ArchiveHandler& h) { h.Unsupported8(nullptr, nullptr, nullptr); },
      [](ArchiveHandler& h) { h.Unsupported9(nullptr); },
      [](ArchiveHandler& h) { h.Unsupported10(nullptr); },
      [](ArchiveHandler& h) { h.Unsupported11(nullptr, nullptr, nullptr); },
      [](ArchiveHandler& h) { h.Unsupported12(nullptr); },
      [](ArchiveHandler& h) { h.Unsupported13(); },
      [](ArchiveHandler& h) { h.Unsupported14(nullptr, nullptr); },
      [](ArchiveHandler& h) { h.Unsupported15(nullptr); },
      [](ArchiveHandler& h) { h.Unsupported16(nullptr); },
      [](ArchiveHandler& h) { h.Unsupported17(nullptr, nullptr, nullptr, nullptr, nullptr); },
      [](ArchiveHandler& h) { h.Unsupported18(nullptr, nullptr, nullptr, nullptr); },
  };
  for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
    // A new object for every slot, so that a result left by the slot before it cannot pass for
    // this one's.
    InspectableArchive archive;
    ExtractOptions options{};
    options.size = sizeof options;
    // A recognisable destination shows below that the slot left the options alone. On failure the
    // printed index is the position in the table: 0 means Unsupported5.
    std::snprintf(options.destination, sizeof options.destination, "dest\\");
    archive.SetOptions(OPTIONS_EXTRACTION, &options);
    calls[i](archive);
    EXPECT_EQ(archive.GetResult(), RESULT_UNSUPPORTED_OPERATION) << i;
    EXPECT_STREQ(archive.options.destination, "dest\\") << i;
    EXPECT_EQ(archive.GetLog(), nullptr) << i;
  }
}

TEST(ArchiveHandler, CreateListTakesTheTwoKindsOnly) {
  VznArchive archive;
  for (int kind : {LIST_KIND_PATTERNS, LIST_KIND_ENTRIES}) {
    EntryList* list = archive.CreateList(kind);
    EXPECT_NE(list, nullptr);
    archive.FreeList(list);
  }
  EXPECT_EQ(archive.GetResult(), 0);
  // A kind outside the two yields no list and changes the result, which was still 0 after both
  // valid kinds.
  EXPECT_EQ(archive.CreateList(2), nullptr);
  EXPECT_EQ(archive.GetResult(), RESULT_INVALID_ARGUMENTS);
  archive.FreeList(nullptr);
}

TEST(ArchiveHandler, AddPatternCopiesTheText) {
  VznArchive archive;
  ListHolder list(archive, LIST_KIND_PATTERNS);
  char text[] = "*.txt";
  EXPECT_EQ(archive.AddPattern(list.get(), text), 0);
  // Changes the caller's buffer after the call: a list that had kept the pointer would now read
  // "x.txt".
  text[0] = 'x';
  EXPECT_STREQ(static_cast<const char*>(list.get()->first->item), "*.txt");
}

}  // namespace
}  // namespace vzn::testing
