#include "pack/encode/pcm16_section_encoder.h"

#include <algorithm>
#include <cstdint>

#include "unpack/method5_format.h"
#include "unpack/sample_predictor.h"
#include "unpack/stereo_mode.h"

namespace vzn {
namespace {

constexpr uint32_t kBytesPerSample = 2;
constexpr uint32_t kMaxRiceParameter = (1u << RICE_PARAMETER_BITS) - 1;
// Modes 0 and 3 are the same; a writer's choice is among 0 to 2.
constexpr uint32_t kChosenStereoModes = 3;

int32_t SampleAt(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0] | bytes[1] << 8)); }

uint32_t Magnitude(int32_t x) { return x < 0 ? 0u - uint32_t(x) : uint32_t(x); }

// One channel's block under one predictor kind and Rice parameter.
struct ResidualBlock {
  uint32_t kind = 0;
  uint32_t riceParameter = 0;
  uint64_t bits = UINT64_MAX;
  int32_t residuals[SAMPLE_BLOCK_LENGTH];
  SamplePredictor after;  // the predictor once the block is decoded
};

uint64_t RiceBits(const uint32_t* magnitudes, uint32_t count, uint32_t k) {
  uint64_t bits = uint64_t(count) * (2 + k);  // sign, the quotient's end, k bits
  for (uint32_t i = 0; i < count; ++i) bits += magnitudes[i] >> k;
  return bits;
}

// The cost is convex in k (each step up saves less than the one before), so
// a walk downhill from any start finds the cheapest. Parameters whose
// quotients the reader refuses are never taken; for samples of 16 bits a
// quotient stays far below that limit from k = 15 on.
void ChooseRiceParameter(ResidualBlock* block, uint32_t count) {
  uint32_t magnitudes[SAMPLE_BLOCK_LENGTH];
  uint32_t largest = 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    magnitudes[i] = Magnitude(block->residuals[i]);
    largest = std::max(largest, magnitudes[i]);
    sum += magnitudes[i];
  }
  uint32_t lowest = 0;
  while (lowest < kMaxRiceParameter && (largest >> lowest) >= RICE_QUOTIENT_LIMIT) ++lowest;
  uint32_t k = lowest;
  while (k < kMaxRiceParameter && (uint64_t(2) << k) * count <= sum) ++k;  // near the mean
  uint64_t bits = RiceBits(magnitudes, count, k);
  for (;;) {
    if (k > lowest) {
      const uint64_t below = RiceBits(magnitudes, count, k - 1);
      if (below < bits) {
        bits = below;
        --k;
        continue;
      }
    }
    if (k < kMaxRiceParameter) {
      const uint64_t above = RiceBits(magnitudes, count, k + 1);
      if (above < bits) {
        bits = above;
        ++k;
        continue;
      }
    }
    break;
  }
  block->riceParameter = k;
  block->bits = RESIDUAL_KIND_BITS + RICE_PARAMETER_BITS + bits;
}

ResidualBlock BestResidualBlock(const SamplePredictor& predictor, const int32_t* values,
                                uint32_t count, const Method5Options& options) {
  ResidualBlock best;
  for (uint32_t kind = 0; kind < SamplePredictor::KIND_COUNT; ++kind) {
    if (options.residualKind && *options.residualKind != kind) continue;
    ResidualBlock trial;
    trial.kind = kind;
    trial.after = predictor;
    trial.after.EncodeBlock(kind, values, trial.residuals, count);
    ChooseRiceParameter(&trial, count);
    if (trial.bits < best.bits) best = trial;
  }
  return best;
}

// A sign bit, the quotient in unary (zeros ended by a one), k low bits.
void WriteResidualBlock(BitWriter& writer, const ResidualBlock& block, uint32_t count) {
  writer.WriteBits(block.kind, RESIDUAL_KIND_BITS);
  writer.WriteBits(block.riceParameter, RICE_PARAMETER_BITS);
  const uint32_t k = block.riceParameter;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t magnitude = Magnitude(block.residuals[i]);
    writer.WriteFlag(block.residuals[i] < 0);
    uint32_t quotient = magnitude >> k;
    for (; quotient >= 32; quotient -= 32) writer.WriteBits(0, 32);
    writer.WriteBits(1, quotient + 1);
    writer.WriteBits(magnitude & ((1u << k) - 1), k);
  }
}

void WriteBlockHeader(BitWriter& writer, uint32_t length, uint32_t stereoMode) {
  const bool explicitLength = length != SAMPLE_BLOCK_LENGTH;
  writer.WriteFlag(explicitLength);
  writer.WriteBits(stereoMode, STEREO_MODE_BITS);
  if (explicitLength) writer.WriteBits(length, SAMPLE_BLOCK_LENGTH_BITS);
}

void WriteOneChannel(BitWriter& writer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                     const Method5Options& options) {
  SamplePredictor predictor;
  int32_t values[SAMPLE_BLOCK_LENGTH];
  for (uint32_t length : plan) {
    for (uint32_t i = 0; i < length; ++i) values[i] = SampleAt(samples + kBytesPerSample * i);
    samples += kBytesPerSample * length;
    const ResidualBlock block = BestResidualBlock(predictor, values, length, options);
    WriteBlockHeader(writer, length, 0);
    WriteResidualBlock(writer, block, length);
    predictor = block.after;
  }
}

struct StereoBlock {
  uint32_t mode = 0;
  uint64_t bits = UINT64_MAX;
  ResidualBlock first, second;
};

StereoBlock BestStereoBlock(const SamplePredictor (&predictors)[2], const uint8_t* frames,
                            uint32_t length, const Method5Options& options) {
  StereoBlock best;
  const uint32_t modes = options.stereoMode ? 1 : kChosenStereoModes;
  for (uint32_t m = 0; m < modes; ++m) {
    const uint32_t mode = options.stereoMode ? *options.stereoMode : m;
    int32_t x[SAMPLE_BLOCK_LENGTH], y[SAMPLE_BLOCK_LENGTH];
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t* frame = frames + 2 * kBytesPerSample * i;
      SplitChannels(mode, SampleAt(frame), SampleAt(frame + kBytesPerSample), &x[i], &y[i]);
    }
    StereoBlock trial;
    trial.mode = mode;
    trial.first = BestResidualBlock(predictors[0], x, length, options);
    trial.second = BestResidualBlock(predictors[1], y, length, options);
    trial.bits = trial.first.bits + trial.second.bits;
    if (trial.bits < best.bits) best = trial;
  }
  return best;
}

void WriteTwoChannels(BitWriter& writer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                      const Method5Options& options) {
  SamplePredictor predictors[2];
  for (uint32_t length : plan) {
    const StereoBlock block = BestStereoBlock(predictors, samples, length, options);
    samples += 2 * kBytesPerSample * length;
    WriteBlockHeader(writer, length, block.mode);
    WriteResidualBlock(writer, block.first, length);
    WriteResidualBlock(writer, block.second, length);
    predictors[0] = block.first.after;
    predictors[1] = block.second.after;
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

void WriteSampleSection(BitWriter& writer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                        uint8_t channels, const Method5Options& options) {
  if (channels == 2) {
    WriteTwoChannels(writer, samples, plan, options);
  } else {
    WriteOneChannel(writer, samples, plan, options);
  }
}

}  // namespace vzn
