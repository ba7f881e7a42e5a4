#include "pack/encode/pcm16_section_encoder.h"

#include <algorithm>
#include <cstdint>

#include "pack/encode/pcm16_kind_residuals.h"
#include "pack/encode/rice_coder.h"
#include "unpack/method5_format.h"
#include "unpack/sample_predictor.h"
#include "unpack/stereo_mode.h"

namespace vzn {
namespace {

constexpr uint32_t kBytesPerSample = 2;
// Modes 0 and 3 are the same; a writer's choice is among 0 to 2.
constexpr uint32_t kChosenStereoModes = 3;
constexpr uint32_t kExactlyCostedKinds = 2;

int32_t SampleAt(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0] | bytes[1] << 8)); }

// One channel's values in a block, after the history that its predictor
// reads; the history carries over to the next block.
struct ChannelValues {
  int32_t values[PREDICTOR_HISTORY + SAMPLE_BLOCK_LENGTH] = {};

  int32_t* Block() { return values + PREDICTOR_HISTORY; }
  void TakeHistoryFrom(const ChannelValues& previous, uint32_t count) {
    std::copy_n(previous.values + count, PREDICTOR_HISTORY, values);
  }
};

// The kind and parameter that code a channel's block in the fewest bits.
struct ResidualBlock {
  uint32_t kind = 0;
  RiceChoice rice;
  const int32_t* residuals = nullptr;
};

// Bits follow the magnitude sum closely, so only the two kinds with the
// smallest sums are costed exactly.
ResidualBlock BestResidualBlock(ChannelValues& channel, uint32_t count, KindResiduals* scratch,
                                const Method5Options& options) {
  ComputeKindResiduals(channel.Block(), count, scratch);
  MagnitudeSum magnitudes[SamplePredictor::KIND_COUNT];
  uint32_t kinds[SamplePredictor::KIND_COUNT];
  uint32_t kindCount = 0;
  for (uint32_t kind = 0; kind < SamplePredictor::KIND_COUNT; ++kind) {
    if (options.residualKind && *options.residualKind != kind) continue;
    magnitudes[kind] = SumMagnitudes(scratch->residuals[kind], count);
    kinds[kindCount++] = kind;
  }
  const uint32_t costed = std::min(kindCount, kExactlyCostedKinds);
  std::partial_sort(kinds, kinds + costed, kinds + kindCount, [&](uint32_t a, uint32_t b) {
    return magnitudes[a].sum < magnitudes[b].sum || (magnitudes[a].sum == magnitudes[b].sum && a < b);
  });
  ResidualBlock best;
  uint64_t bestBits = UINT64_MAX;
  for (uint32_t i = 0; i < costed; ++i) {
    const uint32_t kind = kinds[i];
    const RiceChoice rice = ChooseRiceParameter(scratch->residuals[kind], count, magnitudes[kind]);
    if (rice.bits < bestBits || (rice.bits == bestBits && kind < best.kind)) {
      bestBits = rice.bits;
      best = ResidualBlock{kind, rice, scratch->residuals[kind]};
    }
  }
  return best;
}

void PutBlockHeader(WordPacker& packer, uint32_t length, uint32_t stereoMode) {
  const bool explicitLength = length != SAMPLE_BLOCK_LENGTH;
  packer.WriteBits(explicitLength ? 1 : 0, 1);
  packer.WriteBits(stereoMode, STEREO_MODE_BITS);
  if (explicitLength) packer.WriteBits(length, SAMPLE_BLOCK_LENGTH_BITS);
}

void PutResidualBlock(WordPacker& packer, const ResidualBlock& block, uint32_t count) {
  packer.WriteBits(block.kind, RESIDUAL_KIND_BITS);
  packer.WriteBits(block.rice.parameter, RICE_PARAMETER_BITS);
  WriteRiceCodes(packer, block.residuals, count, block.rice.parameter);
}

void WriteOneChannel(WordPacker& packer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                     const Method5Options& options) {
  ChannelValues channel[2];  // this block's and the previous one's, in turn
  KindResiduals scratch;
  uint32_t previousLength = 0;
  for (uint32_t b = 0; b < plan.size(); ++b) {
    const uint32_t length = plan[b];
    ChannelValues& current = channel[b & 1];
    current.TakeHistoryFrom(channel[~b & 1], previousLength);
    int32_t* values = current.Block();
    for (uint32_t i = 0; i < length; ++i) values[i] = SampleAt(samples + kBytesPerSample * i);
    samples += kBytesPerSample * length;
    PutBlockHeader(packer, length, 0);
    PutResidualBlock(packer, BestResidualBlock(current, length, &scratch, options), length);
    previousLength = length;
  }
}

// Bits grow with the logarithm of the residuals' size, so a pair of
// channels costs about the log of the product of their residual sums; the
// sums are those of first, second or third differences, whichever is
// smallest, which track the predictor kinds without running them.
uint32_t Magnitude(uint32_t difference) {
  const uint32_t sign = uint32_t(int32_t(difference) >> 31);
  return (difference ^ sign) - sign;
}

// The differences come straight from the values, each apart from the
// others, so that the loop runs on several values at once.
uint64_t EstimatedSize(const int32_t* values, uint32_t count) {
  uint32_t firstDifferences = 0, secondDifferences = 0, thirdDifferences = 0;
  for (const int32_t* v = values; v < values + count; ++v) {
    const uint32_t s0 = uint32_t(v[0]), s1 = uint32_t(v[-1]), s2 = uint32_t(v[-2]), s3 = uint32_t(v[-3]);
    firstDifferences += Magnitude(s0 - s1);
    secondDifferences += Magnitude(s0 - 2 * s1 + s2);
    thirdDifferences += Magnitude(s0 - 3 * s1 + 3 * s2 - s3);
  }
  return std::min({firstDifferences, secondDifferences, thirdDifferences}) + count;
}

struct StereoCandidate {
  ChannelValues x, y;
};

// The mode whose two channels promise the fewest bits; its channels stay
// in the candidate of that mode's index. A forced mode 3 splits as mode 0.
uint32_t ChooseStereoMode(StereoCandidate (&candidates)[kChosenStereoModes], const int32_t* first,
                          const int32_t* second, const ChannelValues (&history)[2],
                          uint32_t historyLength, uint32_t length, const Method5Options& options) {
  const bool forced = options.stereoMode.has_value();
  const uint32_t forcedMode = forced && *options.stereoMode != 3 ? *options.stereoMode : 0;
  uint32_t bestMode = 0;
  uint64_t bestSize = UINT64_MAX;
  for (uint32_t mode = 0; mode < kChosenStereoModes; ++mode) {
    if (forced && forcedMode != mode) continue;
    StereoCandidate& candidate = candidates[mode];
    candidate.x.TakeHistoryFrom(history[0], historyLength);
    candidate.y.TakeHistoryFrom(history[1], historyLength);
    int32_t* x = candidate.x.Block();
    int32_t* y = candidate.y.Block();
    for (uint32_t i = 0; i < length; ++i) SplitChannels(mode, first[i], second[i], &x[i], &y[i]);
    if (forced) return mode;
    const uint64_t size = EstimatedSize(x, length) * EstimatedSize(y, length);
    if (size < bestSize) {
      bestSize = size;
      bestMode = mode;
    }
  }
  return bestMode;
}

void WriteTwoChannels(WordPacker& packer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                      const Method5Options& options) {
  StereoCandidate candidates[kChosenStereoModes];
  ChannelValues history[2];  // the channels of the block before
  KindResiduals scratch[2];
  uint32_t historyLength = 0;
  int32_t first[SAMPLE_BLOCK_LENGTH], second[SAMPLE_BLOCK_LENGTH];
  for (uint32_t length : plan) {
    for (uint32_t i = 0; i < length; ++i) {
      first[i] = SampleAt(samples + 2 * kBytesPerSample * i);
      second[i] = SampleAt(samples + 2 * kBytesPerSample * i + kBytesPerSample);
    }
    samples += 2 * kBytesPerSample * length;
    const uint32_t modeIndex =
        ChooseStereoMode(candidates, first, second, history, historyLength, length, options);
    StereoCandidate& chosen = candidates[modeIndex];
    PutBlockHeader(packer, length, options.stereoMode.value_or(modeIndex));
    PutResidualBlock(packer, BestResidualBlock(chosen.x, length, &scratch[0], options), length);
    PutResidualBlock(packer, BestResidualBlock(chosen.y, length, &scratch[1], options), length);
    history[0] = chosen.x;
    history[1] = chosen.y;
    historyLength = length;
  }
}

}  // namespace

std::vector<uint32_t> PlanSampleBlocks(uint32_t sampleBytes, uint8_t channels, uint32_t blockLength) {
  const uint32_t frameBytes = kBytesPerSample * channels;
  std::vector<uint32_t> plan;
  for (uint32_t left = sampleBytes; left >= SAMPLE_SECTION_MIN_BYTES;) {
    const uint32_t length = std::min(blockLength, left / frameBytes);
    plan.push_back(length);
    left -= length * frameBytes;
  }
  return plan;
}

void WriteSampleSection(WordPacker& packer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                        uint8_t channels, const Method5Options& options) {
  if (channels == 2) {
    WriteTwoChannels(packer, samples, plan, options);
  } else {
    WriteOneChannel(packer, samples, plan, options);
  }
}

}  // namespace vzn
