// The signature of every volume the listing walks. Each volume of a signed
// set ends with its own authenticity block over its own bytes, as a single
// file does, so no volume's bytes go unchecked; the set counts as verified
// only when every volume verifies, all by one signer key at one signing time.
#include <cstring>

#include "archive/vzn_archive.h"
#include "sys/result_code.h"

namespace vzn {

void VznArchive::FailSetSignature(int32_t code, uint32_t volume) {
  if (resultCode == 0 && signatureFailedVolume == 0) signatureFailedVolume = volume;
  Fail(code);
}

// A volume that says it is signed but holds no block had it taken away:
// malformed, never unsigned.
void VznArchive::CheckVolumeSignature(SetSignature& set) {
  const uint32_t volume = volumeCounter + 1;
  if (reader.signedArchive) set.signedSeen = true;
  if (!reader.authBlockSeen || !reader.signedArchive) {
    set.allVerified = false;
    if (set.unsignedVolume == 0) set.unsignedVolume = volume;
    if (set.signedSeen) FailSetSignature(RESULT_SIGNATURE_MALFORMED, set.unsignedVolume);
    return;
  }
  if (resultCode != 0) return;
  signatureInfo = SignatureInfo{};
  VerifySignature(reader.authBlockPosition);
  if (resultCode != 0 || signatureInfo.verified != 1) {
    set.allVerified = false;
    if (resultCode != 0 && signatureFailedVolume == 0) signatureFailedVolume = volume;
    return;
  }
  if (set.first.verified != 1) {
    set.first = signatureInfo;
  } else if (std::memcmp(set.first.signerKeyFingerprint, signatureInfo.signerKeyFingerprint,
                         SIGNER_FINGERPRINT_SIZE) != 0 ||
             set.first.signedAt != signatureInfo.signedAt) {
    // A volume of another signer's archive, or of another signing by the same
    // signer (the writer dates every volume of a set alike), is no part of
    // this one.
    set.allVerified = false;
    FailSetSignature(RESULT_SIGNATURE_MISMATCH, volume);
  }
}

// A mismatch that the options forgive leaves the set unverified all the same.
// A signed set is only vouched for whole: a volume missing now would be read
// unchecked by a later extraction that asks for it.
void VznArchive::JudgeSetSignature(const SetSignature& set) {
  if (set.signedSeen && set.unsignedVolume != 0)
    FailSetSignature(RESULT_SIGNATURE_MALFORMED, set.unsignedVolume);
  if (set.signedSeen && !set.complete) FailSetSignature(RESULT_NEXT_VOLUME_MISSING, volumeCounter + 1);
  const bool whole = set.signedSeen && set.allVerified && set.complete && set.unsignedVolume == 0;
  signatureInfo = whole ? set.first : SignatureInfo{};
}

}  // namespace vzn
