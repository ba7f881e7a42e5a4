/*
 * Checks the linked list that holds either name patterns or entry records, and above all who owns
 * what is put in. Patterns are copied on appending; an entry's name is copied too, but its comment
 * changes hands, which clears the pointer in the source record. A list made with a release
 * function of the caller's calls it for each item when the list is released. Most tests hold the
 * list in a smart pointer, so it is also released when an assertion ends the test early.
 */
#include "archive/entry_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vzn {
namespace {

struct ListRelease {
  void operator()(EntryList* list) const { ReleaseEntryList(list); }
};
using ListPtr = std::unique_ptr<EntryList, ListRelease>;

std::vector<std::string> Patterns(const EntryList& list) {
  std::vector<std::string> texts;
  // Follows next from first until null, so a broken link or a missing end would show up as a wrong
  // sequence even when count is right.
  for (const EntryListNode* node = list.first; node != nullptr; node = node->next)
    texts.push_back(static_cast<const char*>(node->item));
  return texts;
}

// Allocates with malloc because the list takes the comment over and later frees it; text from new
// or a literal must not be passed there.
char* NewText(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

TEST(EntryListTest, OnlyTheTwoKindsExist) {
  for (int kind : {LIST_KIND_PATTERNS, LIST_KIND_ENTRIES}) {
    ListPtr list(NewEntryList(kind));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
  }
  for (int kind : {2, -1, 100}) EXPECT_EQ(NewEntryList(kind), nullptr) << kind;
  // Releasing null has to be harmless, as it follows a failed NewEntryList.
  ReleaseEntryList(nullptr);
}

TEST(EntryListTest, PatternsAreOwnedCopiesInOrder) {
  ListPtr list(NewEntryList(LIST_KIND_PATTERNS));
  char text[] = "*.TXT";
  ASSERT_EQ(AppendPattern(list.get(), text), 0);
  // Changing the caller's buffer after the append shows that the list holds its own copy: the
  // first pattern must still read "*.TXT".
  text[0] = 'X';
  ASSERT_EQ(AppendPattern(list.get(), "enu\\*"), 0);
  ASSERT_EQ(AppendPattern(list.get(), ""), 0);
  EXPECT_EQ(Patterns(*list), (std::vector<std::string>{"*.TXT", "enu\\*", ""}));
  EXPECT_EQ(list->count, 3u);
  EXPECT_EQ(list->last->next, nullptr);
  EXPECT_STREQ(static_cast<const char*>(list->last->item), "");
  EXPECT_EQ(AppendPattern(nullptr, "*"), RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(AppendPattern(list.get(), nullptr), RESULT_OUT_OF_MEMORY);
  // The two refused appends must leave the list as it was, without a half-linked node.
  EXPECT_EQ(list->count, 3u);
}

// The copy owns its name; the comment moves over, so that releasing both the
// record's and the list's texts frees each exactly once (the sanitizer checks).
TEST(EntryListTest, EntryCopyOwnsNameAndTakesOverComment) {
  ListPtr list(NewEntryList(LIST_KIND_ENTRIES));
  char name[272] = "enu\\license.txt";
  EntryRecord record = {};
  record.name = name;
  record.packedSize = 5728;
  // Larger than 32 bits, so a copy that narrowed the size would be noticed.
  record.unpackedSize = 0x100004000;
  record.dosTime = 0x328753C1;
  record.comment = NewText("a comment");
  record.commentLength = 9;
  record.blockPosition = 1234;
  record.dsBlockPosition = -1;
  // Kept for the comparison below, since the append sets record.comment to null.
  char* comment = record.comment;

  ASSERT_TRUE(AppendEntryCopy(list.get(), record));
  EXPECT_EQ(record.comment, nullptr) << "the walk must not release it";
  // Stands for the release that follows each step of the walk. The pointer is null by now, so this
  // does nothing; otherwise the list would free the same text again.
  std::free(record.comment);
  std::strcpy(name, "overwritten by the next step");

  ASSERT_EQ(list->count, 1u);
  const auto* copy = static_cast<const EntryRecord*>(list->first->item);
  EXPECT_STREQ(copy->name, "enu\\license.txt");
  EXPECT_NE(copy->name, name);
  EXPECT_EQ(copy->comment, comment);
  EXPECT_EQ(copy->commentLength, 9u);
  EXPECT_EQ(copy->packedSize, 5728u);
  EXPECT_EQ(copy->unpackedSize, 0x100004000u);
  EXPECT_EQ(copy->dosTime, 0x328753C1u);
  EXPECT_EQ(copy->blockPosition, 1234);
  EXPECT_EQ(copy->dsBlockPosition, -1);

  // A null name is stored as an empty string, so readers of the list can use the name without
  // testing it for null.
  EntryRecord plain = {};  // no name buffer, no comment
  ASSERT_TRUE(AppendEntryCopy(list.get(), plain));
  EXPECT_STREQ(static_cast<const EntryRecord*>(list->last->item)->name, "");
  EXPECT_EQ(list->count, 2u);
  EXPECT_FALSE(AppendEntryCopy(nullptr, plain));
}

int releasedCount = 0;
void CountRelease(void* item) {
  ++releasedCount;
  std::free(item);
}

TEST(EntryListTest, ReleaseCallsTheReleaseFunctionOncePerItem) {
  releasedCount = 0;
  // Held as a raw pointer because the test releases the list itself and counts afterwards; a smart
  // pointer would release it a second time.
  EntryList* list = NewItemList(CountRelease);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppendItem(list, std::malloc(8)));
  EXPECT_EQ(list->count, 5u);
  ReleaseEntryList(list);
  EXPECT_EQ(releasedCount, 5);
}

}  // namespace
}  // namespace vzn
