// Method 5 beside libFLAC, the codec a user would pick for sound. Decoding:
// each pair decodes the same WAV files, ours through the real unpack step
// from memory with the entry's CRC checked, theirs from memory at
// compression level 5 with the MD5 check on (as `flac -d` does) into an
// interleaved PCM buffer. Encoding: each pair codes the same files on one
// thread, ours as vzn create does, theirs at level 5 with its MD5 (as
// `flac -5` does). Throughput counts PCM bytes. The files come from
// the folder in VZN_BENCH_WAV (bench/run fills one with bench/make_wav.py's
// music and, where installed, the speech samples of alsa-utils):
// music16_stereo.wav, music16_mono.wav, music8_mono.wav, and every other WAV
// file as speech.
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/encode/method5_encoder.h"
#include "pack/encode/wav_format.h"
#include "unpack/memory_ends.h"
#include "unpack/unpacker.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One loaded WAV file. Our side is given the whole file with its layout, while EncodeFlac takes
// only the PCM part that the layout marks and is the one user of sampleRate.
struct Sound {
  Bytes file;
  vzn::PcmLayout layout;
  uint32_t sampleRate;
};

// Reads a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 gives 0x0000AC44, which is 44100.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The rate from the fmt chunk; FindWavLayout has checked the file already.
uint32_t SampleRate(const Bytes& file) {
  // Chunks begin at 12, after the RIFF tag, the size and the WAVE tag. A chunk is an 8-byte header
  // and a body padded to an even length, so a body of 16 bytes moves 24 ahead, and one of 5 bytes
  // moves 14, counting its pad byte.
  for (size_t at = 12; at + 8 <= file.size(); at += 8 + ((Le32(&file[at + 4]) + 1) & ~1u)) {
    // The rate lies 12 bytes into the chunk: 8 of header, 2 of format tag and 2 of channel count.
    // Its last byte is at + 15, hence the bound of at + 16.
    if (std::memcmp(&file[at], "fmt ", 4) == 0 && at + 16 <= file.size()) return Le32(&file[at + 12]);
  }
  return 44100;
}

// The values serve as indexes into kMusicFiles and into the array in Sounds, so the three must
// keep one order. SPEECH has no name in kMusicFiles and has to stay after the sets that do.
enum class Set { MUSIC16, MUSIC16_MONO, MUSIC8, SPEECH };

const char* const kMusicFiles[] = {"music16_stereo.wav", "music16_mono.wav", "music8_mono.wav"};

// A music set is one exact file name; SPEECH is whatever the table does not list. A music file
// under another name would therefore be measured as speech.
bool InSet(const std::string& name, Set set) {
  if (set != Set::SPEECH) return name == kMusicFiles[int(set)];
  return std::find(std::begin(kMusicFiles), std::end(kMusicFiles), name) == std::end(kMusicFiles);
}

// Returns an empty list when the variable is unset or nothing fits the set; SoundsReady turns that
// into a skipped benchmark.
std::vector<Sound> LoadSounds(Set set) {
  std::vector<Sound> sounds;
  const char* folder = std::getenv("VZN_BENCH_WAV");
  if (!folder) return sounds;
  std::vector<std::filesystem::path> paths;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    // Subfolders are not entered, and the extension must be in lower case.
    if (item.is_regular_file() && item.path().extension() == ".wav" && InSet(item.path().filename(), set))
      paths.push_back(item.path());
  }
  // The directory iterator promises no order, so sorting makes each run take the files in the same
  // sequence.
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    Sound sound;
    sound.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file without a layout that can be used is left out here, so the code below can rely on the
    // layout of each Sound.
    if (!vzn::FindWavLayout(sound.file.data(), sound.file.size(), &sound.layout)) continue;
    sound.sampleRate = SampleRate(sound.file);
    sounds.push_back(std::move(sound));
  }
  return sounds;
}

// The first call loads all four sets, whichever one is asked for, and later calls only index the
// array. SoundsReady makes that first call ahead of the timed loops, which keeps file reading out
// of the measured time.
const std::vector<Sound>& Sounds(Set set) {
  static const std::vector<Sound> sets[] = {LoadSounds(Set::MUSIC16), LoadSounds(Set::MUSIC16_MONO),
                                            LoadSounds(Set::MUSIC8), LoadSounds(Set::SPEECH)};
  return sets[int(set)];
}

// Counts sample data only, without WAV headers. Both sides of a pair use this same total, so their
// throughputs compare directly.
uint64_t PcmBytes(Set set) {
  uint64_t total = 0;
  for (const Sound& sound : Sounds(set)) total += sound.layout.sampleBytes;
  return total;
}

// Each benchmark calls this first and returns at once on false. After true the set holds at least
// one file, so the division in Finish has a divisor above zero.
bool SoundsReady(benchmark::State& state, Set set) {
  if (Sounds(set).empty()) {
    state.SkipWithError("no such WAV file in VZN_BENCH_WAV (bench/make_wav.py writes them)");
    return false;
  }
  return true;
}

// packedSize is the total of one pass over the set, not of all iterations. The ratio divides by
// whole file sizes, headers included, unlike the throughput: 500 packed bytes for files of 1000
// bytes give 0.5.
void Finish(benchmark::State& state, Set set, uint64_t packedSize) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PcmBytes(set)));
  uint64_t fileBytes = 0;
  for (const Sound& sound : Sounds(set)) fileBytes += sound.file.size();
  state.counters["size"] = double(packedSize) / double(fileBytes);
}

// ---- Ours: every file one method 5 entry, as vzn create writes it.

void OursDecode(benchmark::State& state, Set set) {
  if (!SoundsReady(state, set)) return;
  std::vector<vzn::Method5Output> packed;
  uint64_t packedSize = 0;
  // Packing happens before the timed loop, so only decoding is measured.
  for (const Sound& sound : Sounds(set)) {
    packed.push_back(vzn::EncodeMethod5(sound.file.data(), sound.file.size(), sound.layout, {}));
    packedSize += packed.back().packed.size();
  }
  // The unpacker reports failure through this variable, which is declared first so that it
  // outlives the unpacker.
  int32_t resultCode = 0;
  vzn::Unpacker unpacker(resultCode);
  if (!unpacker.StartRun()) return state.SkipWithError("not enough memory for the decoders");
  constexpr uint32_t kVersion = 11, kMethod = 5;
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      // Cleared before each entry, so the check below speaks of this entry alone.
      resultCode = 0;
      vzn::MemorySource source(packed[i].packed.data(), packed[i].packed.size());
      vzn::DiscardingSink sink;
      unpacker.DecodeEntry({kVersion, kMethod, 0, 0, 0, packed[i].crc, packed[i].packed.size(),
                            Sounds(set)[i].file.size()},
                           source, sink);
      if (resultCode != 0) return state.SkipWithError(("result " + std::to_string(resultCode)).c_str());
    }
  }
  Finish(state, set, packedSize);
}

void OursEncode(benchmark::State& state, Set set) {
  if (!SoundsReady(state, set)) return;
  uint64_t packedSize = 0;
  for (auto _ : state) {
    // Starts over in each iteration; otherwise the size counter would grow with the number of
    // iterations.
    packedSize = 0;
    for (const Sound& sound : Sounds(set)) {
      packedSize += vzn::EncodeMethod5(sound.file.data(), sound.file.size(), sound.layout, {}).packed.size();
    }
  }
  Finish(state, set, packedSize);
}

// ---- Theirs: libFLAC, level 5, in memory both ways.

struct FlacBuffer {
  Bytes bytes;
  // Where the next write goes. After a seek it can lie before the end of bytes.
  size_t position = 0;
};

FLAC__StreamEncoderWriteStatus WriteFlac(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                         uint32_t, uint32_t, void* data) {
  FlacBuffer& out = *static_cast<FlacBuffer*>(data);
  // Grows only when a write passes the end. Going back to position 8 in a buffer of 1000 bytes and
  // writing 34 replaces bytes 8 to 41 and leaves the size at 1000.
  if (out.position + bytes > out.bytes.size()) out.bytes.resize(out.position + bytes);
  std::memcpy(out.bytes.data() + out.position, buffer, bytes);
  out.position += bytes;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Seeking lets the encoder write the MD5 into the stream's header.
FLAC__StreamEncoderSeekStatus SeekFlac(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
  static_cast<FlacBuffer*>(data)->position = size_t(offset);
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

// Reports the position that WriteFlac and SeekFlac move, so the encoder can note an offset and
// return to it later.
FLAC__StreamEncoderTellStatus TellFlac(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<FlacBuffer*>(data)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// Feeds the PCM part of the file to a new encoder. An empty result means failure: TheirsEncode
// tests for it, and in TheirsDecode such a stream yields no samples and fails the length check.
Bytes EncodeFlac(const Sound& sound) {
  const vzn::PcmLayout& layout = sound.layout;
  const uint32_t sampleSize = layout.bitsPerSample / 8;
  // Counts samples over all channels: 400 bytes of 16-bit stereo are 200 samples. libFLAC counts
  // per channel, so the calls below pass count / channels, here 100.
  const uint32_t count = layout.sampleBytes / sampleSize;
  const uint8_t* pcm = sound.file.data() + layout.leadingRaw;
  std::vector<FLAC__int32> samples(count);
  for (uint32_t i = 0; i < count; ++i) {
    // libFLAC takes signed samples. The int16_t conversion carries the sign of 16-bit data, so FF
    // FF becomes -1. WAV stores 8-bit data unsigned around 128, so 0 becomes -128 and 255 becomes
    // 127.
    samples[i] = sampleSize == 2 ? int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8) : int32_t(pcm[i]) - 128;
  }
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  // The settings must come before the init call, since libFLAC refuses them on an initialised
  // encoder.
  FLAC__stream_encoder_set_channels(encoder, layout.channels);
  FLAC__stream_encoder_set_bits_per_sample(encoder, layout.bitsPerSample);
  FLAC__stream_encoder_set_sample_rate(encoder, sound.sampleRate);
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, count / layout.channels);
  FlacBuffer out;
  bool ok = FLAC__stream_encoder_init_stream(encoder, WriteFlac, SeekFlac, TellFlac, nullptr, &out) ==
            FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  ok = ok && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), count / layout.channels);
  // Finish stands first so that it runs even after a failure. It flushes the last block and goes
  // back to complete the header, so out is not whole before this call.
  ok = FLAC__stream_encoder_finish(encoder) && ok;
  FLAC__stream_encoder_delete(encoder);
  return ok ? out.bytes : Bytes();
}

// The state of decoding one file, shared by ReadFlac and WritePcm. It owns neither buffer; both
// belong to TheirsDecode.
struct FlacDecoding {
  const Bytes* packed;
  size_t position;
  uint8_t* out;  // interleaved PCM as the WAV file holds it
  size_t outPosition;
  uint32_t sampleSize;
};

// On entry *bytes is the room in the buffer, on return the number of bytes supplied. With 100
// bytes left and room for 8192 it hands over 100 and continues; the next call finds 0 and reports
// the end.
FLAC__StreamDecoderReadStatus ReadFlac(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
  FlacDecoding& d = *static_cast<FlacDecoding*>(data);
  *bytes = std::min(*bytes, d.packed->size() - d.position);
  std::memcpy(buffer, d.packed->data() + d.position, *bytes);
  d.position += *bytes;
  return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Undoes the conversion in EncodeFlac. libFLAC delivers one array per channel, and the inner loop
// interleaves them again: a 16-bit stereo frame with a blocksize of 4096 adds 16384 bytes.
FLAC__StreamDecoderWriteStatus WritePcm(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const channels[], void* data) {
  FlacDecoding& d = *static_cast<FlacDecoding*>(data);
  uint8_t* out = d.out + d.outPosition;
  const uint32_t width = frame->header.channels;
  for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
    for (uint32_t c = 0; c < width; ++c) {
      // A 16-bit sample goes out low byte first, so -2 becomes FE FF; an 8-bit one gets its offset
      // of 128 back.
      const int32_t v = channels[c][i];
      if (d.sampleSize == 2) {
        *out++ = uint8_t(v);
        *out++ = uint8_t(v >> 8);
      } else {
        *out++ = uint8_t(v + 128);
      }
    }
  }
  // The next frame continues from here, and TheirsDecode compares the final value with the
  // expected PCM size.
  d.outPosition = size_t(out - d.out);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC does not initialise a decoder without an error callback. This one can stay empty because
// TheirsDecode judges a file by the results of its calls and the number of bytes written.
void IgnoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

void TheirsDecode(benchmark::State& state, Set set) {
  if (!SoundsReady(state, set)) return;
  std::vector<Bytes> packed;
  uint64_t packedSize = 0;
  size_t largest = 0;
  for (const Sound& sound : Sounds(set)) {
    packed.push_back(EncodeFlac(sound));
    packedSize += packed.back().size();
    // One buffer of the largest size serves every file, so the timed loop does not allocate
    // output.
    largest = std::max<size_t>(largest, sound.layout.sampleBytes);
  }
  Bytes out(largest);
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      const Sound& sound = Sounds(set)[i];
      FlacDecoding decoding = {&packed[i], 0, out.data(), 0, sound.layout.bitsPerSample / 8u};
      // The four null callbacks are seek, tell, length and end of file; the decoder can do without
      // them because it reads straight through.
      FLAC__stream_decoder_init_stream(decoder, ReadFlac, nullptr, nullptr, nullptr, nullptr, WritePcm, nullptr,
                                       IgnoreError, &decoding);
      // The result is kept rather than acted on, because finish has to run in either case before
      // the decoder can be initialised for the next file.
      const bool ok = FLAC__stream_decoder_process_until_end_of_stream(decoder);
      // Finish reports whether the MD5 matched.
      if (!FLAC__stream_decoder_finish(decoder) || !ok || decoding.outPosition != sound.layout.sampleBytes) {
        FLAC__stream_decoder_delete(decoder);
        return state.SkipWithError("a file did not decode");
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  FLAC__stream_decoder_delete(decoder);
  Finish(state, set, packedSize);
}

// The measured time covers all of EncodeFlac, including widening the samples to 32 bits and
// creating the encoder.
void TheirsEncode(benchmark::State& state, Set set) {
  if (!SoundsReady(state, set)) return;
  uint64_t packedSize = 0;
  for (auto _ : state) {
    packedSize = 0;
    for (const Sound& sound : Sounds(set)) {
      const Bytes packed = EncodeFlac(sound);
      if (packed.empty()) return state.SkipWithError("a file did not encode");
      packedSize += packed.size();
    }
  }
  Finish(state, set, packedSize);
}

// The names of a pair differ only in the prefix Ours or Theirs. The second macro argument is a
// label that Name replaces; the third is the set passed to the function.
BENCHMARK_CAPTURE(OursDecode, music16, Set::MUSIC16)->Name("Ours/Method5Decode_music16_stereo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsDecode, music16, Set::MUSIC16)->Name("Theirs/Method5Decode_music16_stereo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDecode, music16_mono, Set::MUSIC16_MONO)->Name("Ours/Method5Decode_music16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsDecode, music16_mono, Set::MUSIC16_MONO)->Name("Theirs/Method5Decode_music16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDecode, music8, Set::MUSIC8)->Name("Ours/Method5Decode_music8_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsDecode, music8, Set::MUSIC8)->Name("Theirs/Method5Decode_music8_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDecode, speech, Set::SPEECH)->Name("Ours/Method5Decode_speech16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsDecode, speech, Set::SPEECH)->Name("Theirs/Method5Decode_speech16_mono")->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(OursEncode, music16, Set::MUSIC16)->Name("Ours/Method5Encode_music16_stereo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsEncode, music16, Set::MUSIC16)->Name("Theirs/Method5Encode_music16_stereo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursEncode, music16_mono, Set::MUSIC16_MONO)->Name("Ours/Method5Encode_music16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsEncode, music16_mono, Set::MUSIC16_MONO)->Name("Theirs/Method5Encode_music16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursEncode, music8, Set::MUSIC8)->Name("Ours/Method5Encode_music8_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsEncode, music8, Set::MUSIC8)->Name("Theirs/Method5Encode_music8_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursEncode, speech, Set::SPEECH)->Name("Ours/Method5Encode_speech16_mono")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TheirsEncode, speech, Set::SPEECH)->Name("Theirs/Method5Encode_speech16_mono")->Unit(benchmark::kMillisecond);

}  // namespace
