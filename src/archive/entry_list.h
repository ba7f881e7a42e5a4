#pragma once
// The singly linked list behind name patterns, listing results and the run
// log. The list owns its nodes and, through its release function, their items.
#include <cstdint>

#include "archive/entry_record.h"
#include "sys/result_code.h"

namespace vzn {

constexpr int LIST_KIND_PATTERNS = 0;  // items: pattern texts, each its own zero-terminated copy
constexpr int LIST_KIND_ENTRIES = 1;   // items: EntryRecord copies

using ItemRelease = void (*)(void* item);

struct EntryListNode {
  EntryListNode* next;  // null at the end
  void* item;
};

struct EntryList {
  uint32_t count;
  EntryListNode* first;  // both null in an empty list
  EntryListNode* last;
  ItemRelease release;   // called with each item when the list is released
};

// Null for a kind other than the two above, or when memory runs out.
EntryList* NewEntryList(int kind);
// A list of items of the caller's own kind; release may be null.
EntryList* NewItemList(ItemRelease release);
// Appends at the end in constant time. When memory runs out the item is
// released and the list stays as it was.
bool AppendItem(EntryList* list, void* item);
// Appends a copy of text to a pattern list: 0, or RESULT_OUT_OF_MEMORY
// (also for a null list or text).
int AppendPattern(EntryList* list, const char* text);
// Appends a copy of record to an entry list. The copy has its own copy of the
// name and takes over the comment: record.comment becomes null, so that the
// walk does not release it. On failure the record stays as it was.
bool AppendEntryCopy(EntryList* list, EntryRecord& record);
// Releases every item, every node and the list; null is accepted.
void ReleaseEntryList(EntryList* list);

}  // namespace vzn
