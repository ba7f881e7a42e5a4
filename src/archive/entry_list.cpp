/*
 * Builds and frees lists of untyped items whose release function is fixed when the list is made.
 * The two copying appends make a heap copy and pass it to AppendItem, which owns it from the call
 * on, even on failure. An append must therefore match the list's kind, since the release function
 * casts the item without a check.
 */
#include "archive/entry_list.h"

#include <cstdlib>
#include <cstring>

namespace vzn {

static char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

static void ReleasePattern(void* item) { std::free(item); }

static void ReleaseEntryCopy(void* item) {
  auto* copy = static_cast<EntryRecord*>(item);
  std::free(copy->name);
  std::free(copy->comment);
  std::free(copy);
}

EntryList* NewItemList(ItemRelease release) {
  auto* list = static_cast<EntryList*>(std::malloc(sizeof(EntryList)));
  if (list != nullptr) *list = EntryList{0, nullptr, nullptr, release};
  return list;
}

EntryList* NewEntryList(int kind) {
  switch (kind) {
    case LIST_KIND_PATTERNS: return NewItemList(ReleasePattern);
    case LIST_KIND_ENTRIES: return NewItemList(ReleaseEntryCopy);
    default: return nullptr;
  }
}

bool AppendItem(EntryList* list, void* item) {
  auto* node = static_cast<EntryListNode*>(std::malloc(sizeof(EntryListNode)));
  if (node == nullptr) {
    if (list->release != nullptr) list->release(item);
    return false;
  }
  *node = EntryListNode{nullptr, item};
  if (list->last != nullptr)
    list->last->next = node;
  else
    list->first = node;
  list->last = node;
  ++list->count;
  return true;
}

int AppendPattern(EntryList* list, const char* text) {
  char* copy = list != nullptr && text != nullptr ? CopyText(text) : nullptr;
  return copy != nullptr && AppendItem(list, copy) ? 0 : RESULT_OUT_OF_MEMORY;
}

bool AppendEntryCopy(EntryList* list, EntryRecord& record) {
  if (list == nullptr) return false;
  auto* copy = static_cast<EntryRecord*>(std::malloc(sizeof(EntryRecord)));
  if (copy == nullptr) return false;
  *copy = record;
  copy->comment = nullptr;  // taken over only once the copy is in the list
  // The struct copy above still points at the caller's name buffer, which may be an array inside
  // another object, so it is replaced before release can free it.
  copy->name = CopyText(record.name != nullptr ? record.name : "");
  if (copy->name == nullptr) {
    std::free(copy);
    return false;
  }
  // On failure AppendItem has already freed the copy and its name; the comment there is still
  // null, so the record keeps its own.
  if (!AppendItem(list, copy)) return false;
  copy->comment = record.comment;
  record.comment = nullptr;
  return true;
}

void ReleaseEntryList(EntryList* list) {
  if (list == nullptr) return;
  for (EntryListNode* node = list->first; node != nullptr;) {
    // Read before the node is freed.
    EntryListNode* next = node->next;
    if (list->release != nullptr) list->release(node->item);
    std::free(node);
    node = next;
  }
  std::free(list);
}

}  // namespace vzn
