#include "pack/container/entry_compression.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "crypto/crc32.h"
#include "pack/container/block_format.h"
#include "pack/container/packed_check.h"
#include "pack/container/packed_spill.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_entry_filters.h"
#include "pack/encode/method5_encoder.h"
#include "pack/encode/method_choice.h"
#include "pack/encode/worker_pool.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

// A file of a piece or less is read whole: read in pieces, it would give
// the same packed bytes.
constexpr uint64_t kWholeFileBytes = LZ_PIECE_BYTES;
// A larger file is read and encoded in pieces of this size.
constexpr size_t kReadPieceBytes = LZ_PIECE_BYTES;
// Enough of a file's start to tell an executable or a WAV file.
constexpr size_t kHeadBytes = 12;

// What an encoder made of one entry.
struct Encoded {
  uint8_t method = METHOD_STORED;
  std::vector<uint8_t> packed;  // what is not in the spill file yet
  uint32_t crc = 0;  // the register that decoding must end with
  uint8_t filterHeaderFlag = 0;
  // The entry went on from the LZ window of the entries before it, so that
  // storing it instead would leave a gap in the window that the entries
  // after it refer to.
  bool continuesWindow = false;
};

// An entry handed to an encoder and not finished yet.
struct Pending {
  EntryDescription* entry = nullptr;
  bool solidFlag = false;  // as the writer flags it, which the self-check must see
  uint8_t method = METHOD_STORED;
  uint32_t crc = 0;
  bool continuesWindow = false;
  // Where its packed bytes begin in the spill file, once they go there as
  // they are written.
  std::optional<uint64_t> spillStart;
  std::future<Encoded> sound;  // valid for method 5; LZ entries come from the LZ encoder in order
};

void Store(EntryDescription& entry) {
  entry.method = METHOD_STORED;
  entry.version.reset();
  entry.packed.reset();
}

Encoded EncodeSound(const std::vector<uint8_t>& data, const PcmLayout& layout) {
  Method5Output output = EncodeMethod5(data.data(), data.size(), layout, Method5Options{});
  Encoded encoded;
  encoded.method = METHOD_SOUND;
  encoded.packed = std::move(output.packed);
  encoded.crc = output.crc;
  return encoded;
}

LzSettings LzSettingsOf(const CompressionSettings& settings) {
  LzSettings lz;
  lz.dictionaryCode = settings.dictionaryCode;
  lz.level = settings.level;
  return lz;
}

// RIFF/WAVE: a candidate for method 5, which encodes in memory.
bool MayBeWav(const uint8_t* head, size_t size) {
  return size >= kHeadBytes && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// Hands the contents to take in pieces of kReadPieceBytes.
bool ReadPieces(const ContentSource& contents, const std::function<bool(const uint8_t*, size_t)>& take) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(contents.Size(), kReadPieceBytes)));
  for (uint64_t offset = 0; offset < contents.Size();) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), contents.Size() - offset));
    if (!contents.Read(offset, buffer.data(), count) || !take(buffer.data(), count)) return false;
    offset += count;
  }
  return true;
}

bool Failed(const EntryDescription& entry, std::string* error) {
  *error = "entry " + entry.name + ": " + *error;
  return false;
}

class ArchiveCompressor {
 public:
  ArchiveCompressor(bool solidArchive, const CompressionSettings& settings, const PackedTamper& tamper)
      : solidArchive_(solidArchive),
        settings_(settings),
        tamper_(tamper),
        pool_(settings.threads),
        lz_(LzSettingsOf(settings), &pool_, settings.onProgress),
        // Enough contents in flight to keep every thread busy.
        pendingLimit_((pool_.Threads() + 1) * LZ_PIECE_BYTES) {}

  // entry: a file without packed data; solidFlag: whether the writer flags it
  // as solid.
  bool Add(EntryDescription& entry, bool solidFlag, std::string* error) {
    const uint64_t size = entry.contents.Size();
    const bool sound = settings_.method == METHOD_SOUND;
    if (settings_.method == METHOD_STORED || size == 0 || (sound && size >= ENCODED_SIZE_LIMIT)) {
      Store(entry);
      return true;
    }
    uint8_t head[kHeadBytes];
    const size_t headSize = static_cast<size_t>(std::min<uint64_t>(size, kHeadBytes));
    if (!entry.contents.Read(0, head, headSize)) return CannotRead(entry, error);
    Pending pending;
    pending.entry = &entry;
    pending.solidFlag = solidFlag;
    const bool soundCandidate = sound || (!settings_.method && MayBeWav(head, headSize));
    const bool whole = size <= kWholeFileBytes || (soundCandidate && size < ENCODED_SIZE_LIMIT);
    if (!(whole ? AddWhole(std::move(pending), error)
                : AddStreamed(std::move(pending), LooksExecutable(head, headSize), error))) {
      return false;
    }
    while (!pending_.empty() && (pendingBytes_ > pendingLimit_ || Ready(pending_.front()))) {
      if (!FinishOldest(error)) return false;
    }
    return true;
  }

  bool FinishAll(std::string* error) {
    while (!pending_.empty()) {
      if (!FinishOldest(error)) return false;
    }
    return true;
  }

 private:
  bool CannotRead(const EntryDescription& entry, std::string* error) {
    *error = "cannot read the contents";
    return Failed(entry, error);
  }

  bool AddWhole(Pending pending, std::string* error) {
    EntryDescription& entry = *pending.entry;
    std::vector<uint8_t> data(static_cast<size_t>(entry.contents.Size()));
    if (!entry.contents.Read(0, data.data(), data.size())) return CannotRead(entry, error);
    pending.crc = Crc32Update(0xFFFFFFFF, data.data(), static_cast<uint32_t>(data.size()));
    entry.crc = pending.crc;  // spares the writer a second read
    return Begin(std::move(pending), std::move(data), error);
  }

  // An LZ entry read in pieces, whose packed bytes go to the spill file as
  // the encoder writes them, after those of every entry before it.
  bool AddStreamed(Pending pending, bool executable, std::string* error) {
    EntryDescription& entry = *pending.entry;
    const uint64_t size = entry.contents.Size();
    if (!FinishAll(error) || !OpenSpill(error)) return false;
    LzEntryRequest request;
    request.solid = windowKept_;
    // Whether the call filter fits takes a pass of its own: its header
    // comes before the data.
    if (executable) {
      lz::CallFilterCheck check = lz_.StartCallFilterCheck(size, request.solid);
      const bool read = ReadPieces(entry.contents, [&check](const uint8_t* bytes, size_t count) {
        check.Add(bytes, count);
        return check.Fits();
      });
      if (!read && check.Fits()) return CannotRead(entry, error);
      request.callFilter = check.Fits();
    }
    pending.method = settings_.method.value_or(LzMethodForLevel(settings_.level));
    pending.continuesWindow = windowKept_;
    pending.spillStart = spill_->End();
    lz_.Begin(size, request);
    uint32_t crc = 0xFFFFFFFF;
    bool spilled = true;
    const bool read = ReadPieces(entry.contents, [&](const uint8_t* bytes, size_t count) {
      crc = Crc32Update(crc, bytes, static_cast<uint32_t>(count));
      lz_.Append(bytes, count);
      spilled = spill_->Append(lz_.TakeWritten(), error);
      return spilled;
    });
    if (!spilled) return false;
    if (!read) return CannotRead(entry, error);
    pending.crc = crc;
    entry.crc = crc;
    pendingBytes_ += size;
    pending_.push_back(std::move(pending));
    return true;
  }

  bool OpenSpill(std::string* error) { return spill_ || (spill_ = PackedSpill::Create(error)); }

  bool Begin(Pending pending, std::vector<uint8_t> data, std::string* error) {
    PcmLayout layout{};
    const bool wav = FindWavLayout(data.data(), data.size(), &layout);
    pending.method = settings_.method.value_or(wav ? METHOD_SOUND : LzMethodForLevel(settings_.level));
    if (pending.method == METHOD_SOUND) {
      // Named for a file that is no such WAV, method 5 takes its bytes as samples.
      if (!wav) layout = ByteSampleLayout(data.size());
      auto task = std::make_shared<std::packaged_task<Encoded()>>(
          [bytes = std::move(data), layout] { return EncodeSound(bytes, layout); });
      pending.sound = task->get_future();
      pool_.Run([task] { (*task)(); });
    } else {
      // Whether a solid run goes on from its first LZ entry is known only
      // once that entry is finished.
      if (solidArchive_ && !windowKept_ && !FinishAll(error)) return false;
      LzEntryRequest request;
      request.callFilter = LooksExecutable(data.data(), data.size());
      request.solid = windowKept_;
      pending.continuesWindow = windowKept_;
      lz_.Submit(data.data(), data.size(), request);
    }
    pendingBytes_ += pending.entry->contents.Size();
    pending_.push_back(std::move(pending));
    return true;
  }

  bool Ready(Pending& pending) {
    if (pending.method != METHOD_SOUND) return lz_.Ready();
    return pending.sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  Encoded Take(Pending& pending) {
    if (pending.method == METHOD_SOUND) {
      Encoded encoded = pending.sound.get();
      if (settings_.onProgress) settings_.onProgress(pending.entry->contents.Size());
      return encoded;
    }
    LzEntryOutput output = lz_.Take();
    Encoded encoded;
    encoded.method = pending.method;
    encoded.packed = std::move(output.packed);
    encoded.crc = pending.crc;
    encoded.filterHeaderFlag = output.filterHeaderFlag;
    encoded.continuesWindow = pending.continuesWindow;
    return encoded;
  }

  // A file that its method does not make smaller is stored, unless later
  // entries depend on it.
  bool FinishOldest(std::string* error) {
    Pending pending = std::move(pending_.front());
    pending_.pop_front();
    EntryDescription& entry = *pending.entry;
    pendingBytes_ -= entry.contents.Size();
    Encoded encoded = Take(pending);
    const uint64_t spilled = pending.spillStart ? spill_->End() - *pending.spillStart : 0;
    if (spilled + encoded.packed.size() >= entry.contents.Size() && !encoded.continuesWindow) {
      if (pending.spillStart) spill_->Drop(*pending.spillStart);
      Store(entry);
      return true;
    }
    return CheckAndSet(entry, encoded, pending, error) || Failed(entry, error);
  }

  // Puts the packed data aside and decodes it as an extraction would; what
  // passes goes into the entry, what fails is stored instead where it can be.
  bool CheckAndSet(EntryDescription& entry, Encoded& encoded, const Pending& pending, std::string* error) {
    if (tamper_) tamper_(entry, encoded.packed);
    if (!OpenSpill(error)) return false;
    const uint64_t offset = pending.spillStart.value_or(spill_->End());
    if (!spill_->Append(encoded.packed, error)) return false;
    const ContentSource packed = spill_->Source(offset, spill_->End() - offset);
    const bool lz = encoded.method != METHOD_SOUND;
    const uint32_t dictionary = lz ? settings_.dictionaryCode << ENTRY_DICTIONARY_SHIFT : 0u;
    const uint32_t flags = (pending.solidFlag ? ENTRY_SOLID : 0u) | dictionary;
    const UnpackEntry facts = {VERSION_COMPRESSED, encoded.method, flags, encoded.filterHeaderFlag,
                               0, encoded.crc, packed.Size(), entry.contents.Size()};
    const int32_t result = check_.Decode(packed, facts);
    if (result == RESULT_OUT_OF_MEMORY) {
      *error = "not enough memory to check the packed data";
      return false;
    }
    if (result == RESULT_ACCESS_DENIED) {
      *error = "cannot read the packed data back from the temporary file";
      return false;
    }
    if (result != 0) {
      spill_->Drop(offset);
      return Refuse(entry, encoded, result, error);
    }
    if (lz && solidArchive_) windowKept_ = true;
    entry.method = encoded.method;
    entry.version = VERSION_COMPRESSED;
    entry.crc = encoded.crc;
    entry.filterHeaderFlag = encoded.filterHeaderFlag;
    if (lz) entry.dictionaryCode = static_cast<uint8_t>(settings_.dictionaryCode);
    entry.packed = packed;
    return true;
  }

  // Packed data that does not decode to the entry's contents is an encoder
  // fault. The entry is stored unless later entries depend on it.
  bool Refuse(EntryDescription& entry, const Encoded& encoded, int32_t result, std::string* error) {
    const std::string fault = "its method " + std::to_string(encoded.method) +
                              " data did not decode to its contents (result " + std::to_string(result) +
                              "), an encoder fault";
    if (encoded.continuesWindow) {
      *error = fault + "; the solid run cannot go on without it: write the archive without --solid or with -m 0";
      return false;
    }
    Warn("'" + entry.name + "' is stored: " + fault);
    // An extraction's LZ decoder never sees a stored entry.
    if (encoded.method != METHOD_SOUND) check_.Restart();
    Store(entry);
    return true;
  }

  void Warn(const std::string& text) const {
    if (settings_.onWarning) settings_.onWarning(text);
    else std::fprintf(stderr, "warning: %s\n", text.c_str());
  }

  const bool solidArchive_;
  const CompressionSettings& settings_;
  const PackedTamper& tamper_;
  std::shared_ptr<PackedSpill> spill_;
  // Destroyed after the encoders, whose tasks its threads may still run.
  WorkerPool pool_;
  LzEncoder lz_;
  const uint64_t pendingLimit_;
  std::deque<Pending> pending_;  // in archive order
  uint64_t pendingBytes_ = 0;    // their contents
  // An LZ entry of a solid run is in the archive: the LZ entries after it
  // continue its window. Until then each starts afresh, as the reader's
  // decoder does for the first LZ entry it meets.
  bool windowKept_ = false;
  PackedCheck check_;
};

}  // namespace

bool CompressEntries(ArchiveDescription& archive, const CompressionSettings& settings, std::string* error,
                     const PackedTamper& tamper) {
  const bool known = (!settings.method || *settings.method <= METHOD_SOUND) && settings.level >= 1 &&
                     settings.level <= 9 && settings.dictionaryCode <= LARGEST_DICTIONARY_CODE;
  if (!known) {
    *error = "compression settings out of range: method 0 to 5, level 1 to 9, dictionary code 0 to 7";
    return false;
  }
  ArchiveCompressor compressor(archive.solid, settings, tamper);
  bool fileBefore = false;  // the writer flags every file after the first of a solid archive
  for (ArchiveItem& item : archive.items) {
    EntryDescription* entry = std::get_if<EntryDescription>(&item);
    if (entry == nullptr || entry->directory) continue;
    const bool solidFlag = archive.solid && fileBefore;
    fileBefore = true;
    if (entry->packed) continue;
    if (!compressor.Add(*entry, solidFlag, error)) return false;
  }
  return compressor.FinishAll(error);
}

}  // namespace vzn
