#pragma once
// The interface of every archive object: twenty operation slots, most of them
// placeholders that answer 32770, and the non-virtual operations around them.
// The base owns the object's state; its sticky result code is the one that
// the unpack step writes (UnpackHost::resultCode).
#include <cstdint>

#include "archive/archive_reader.h"
#include "archive/archive_records.h"
#include "archive/entry_list.h"
#include "archive/entry_selection.h"
#include "archive/extract_callbacks.h"
#include "archive/header_decryption.h"
#include "archive/unpack_host.h"
#include "sys/result_code.h"

namespace vzn {

// The attached record of the creation options: its size is its third 32-bit
// field; the object keeps at most this much of it.
constexpr uint32_t ATTACHED_OPTIONS_FULL_SIZE = 7352;
constexpr uint32_t ATTACHED_OPTIONS_BASE_SIZE = 7056;
constexpr uint32_t ATTACHED_OPTIONS_SIZE_OFFSET = 8;

class ArchiveHandler : protected UnpackHost {
 public:
  ArchiveHandler();
  virtual ~ArchiveHandler();
  ArchiveHandler(const ArchiveHandler&) = delete;
  ArchiveHandler& operator=(const ArchiveHandler&) = delete;

  virtual void Reset();                                                  // 0
  virtual int32_t Open(const char* path);                                // 1
  virtual void Close();                                                  // 2
  virtual void SetOptions(int32_t kind, const void* record);             // 3
  virtual void List(EntryList* include, EntryList* exclude, const EntryFilter* filter,
                    EntryList* resultList, ArchiveInfo* info);           // 4
  virtual void Unsupported5(void*, void*);                               // 5
  virtual void Extract(EntryList* include, EntryList* exclude, const EntryFilter* filter);  // 6
  virtual void Test();                                                   // 7
  virtual void Unsupported8(void*, void*, void*);                        // 8
  virtual void Unsupported9(void*);                                      // 9
  virtual void Unsupported10(void*);                                     // 10
  virtual void Unsupported11(void*, void*, void*);                       // 11
  virtual void Unsupported12(void*);                                     // 12
  virtual void Unsupported13();                                          // 13
  virtual void Unsupported14(void*, void*);                              // 14
  virtual void Unsupported15(void*);                                     // 15
  virtual void Unsupported16(void*);                                     // 16
  virtual void Unsupported17(void*, void*, void*, void*, void*);         // 17
  virtual void Unsupported18(void*, void*, void*, void*);                // 18
  virtual RunLog* GetLog();                                              // 19

  int32_t GetResult() const;
  // Copies the table; null changes nothing.
  void SetCallbacks(const ExtractCallbacks* callbacks);
  // Kind LIST_KIND_PATTERNS or LIST_KIND_ENTRIES; other kinds leave 32773.
  EntryList* CreateList(int32_t kind);
  int32_t AddPattern(EntryList* list, const char* text);
  void FreeList(EntryList* list);

 protected:
  bool ReportProgressToCaller(int32_t percent, int32_t chunkBytes) override;
  void Fail(int32_t code) { RecordFailure(resultCode, code); }
  // Copies a record of the right kind and size; false (with 32773 or 8) when
  // it was refused and nothing changed.
  bool CopyOptions(int32_t kind, const void* record);
  void ReleaseRunLog();

  ExtractCallbacks callbacks;
  // The volume in hand; during a multi-volume run it moves on.
  char archivePath[PATH_BUFFER_SIZE];
  HeaderDecryption headerDecryption;   // the directory passwords
  ArchiveReader reader;                // the archive state of the file in hand
  EntrySelector selector;              // the filter of the last List or Extract

  // Settings: the extraction options as given (destination with '\'), and
  // the creation options with their attached record.
  ExtractOptions options;
  CreationOptions creationOptions;
  uint8_t* attachedOptions;

  char enteredPassword[PATH_BUFFER_SIZE];
  char currentPassword[PATH_BUFFER_SIZE];
  // Whether currentPassword holds an answer: the empty password is one, so
  // emptiness cannot tell.
  bool passwordInForce;

  RunLog* runLog;
  SignatureInfo signatureInfo;

 private:
  bool CopyAttachedOptions(const void* attached);
  void ClearSettings();
};

}  // namespace vzn
