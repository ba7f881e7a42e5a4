/*
 * Certifies a signer's public key under a master key, and signs archives with the signer's private
 * key. A certificate is the signer's public key and name carried in RSA blocks, made once and then
 * stored in a file or passed on in an ArchiveSignature. Signing an archive takes off its end
 * block, digests what is left, wraps certificate and signed digest in an authenticity block, and
 * puts the end block back behind it. That order matters, because the digest must cover the bytes
 * in front of the new block and nothing after them.
 */
#include "pack/keys/signing.h"

#include <algorithm>
#include <cstring>

#include "archive/block_header.h"
#include "archive/file_digest.h"
#include "archive/signature_check.h"
#include "crypto/wipe.h"
#include "pack/container/archive_blocks.h"
#include "pack/container/block_framing.h"
#include "pack/le_bytes.h"

namespace vzn {

namespace {

constexpr size_t DIGEST_CHUNK = 1u << 20;

// The archive options number the digests the other way round.
uint32_t DigestChoice(DigestSelector selector) {
  // Md5 leaves the switch for the last return, so a value outside the enumeration yields MD5 as
  // well.
  switch (selector) {
    case DigestSelector::Sha512: return DIGEST_CHOICE_SHA512;
    case DigestSelector::Sha256: return DIGEST_CHOICE_SHA256;
    case DigestSelector::Md5: break;
  }
  return DIGEST_CHOICE_MD5;
}

// One RSA block of the full 128 bytes, as the reader takes them apart.
bool SignBlock(const RsaPrivateKey& key, const uint8_t* data, uint32_t length, std::string* out,
               std::string* error) {
  uint8_t block[RSA_MAX_MODULUS_LENGTH];
  uint32_t blockLength = 0;
  // RsaPrivateEncrypt accepts shorter keys, so the length is compared too: a 512-bit key turns a
  // short input into 64 bytes and is refused here. out is appended to only after both tests pass.
  if (RsaPrivateEncrypt(block, blockLength, data, length, key) != 0 ||
      blockLength != RSA_MAX_MODULUS_LENGTH) {
    *error = "signing needs a key of 1,024 bits";
    return false;
  }
  out->append(reinterpret_cast<const char*>(block), RSA_MAX_MODULUS_LENGTH);
  return true;
}

bool HasBlockLength(const RsaPrivateKey& key) {
  // Bits are rounded up to whole bytes: 1,017 gives 1,024 / 8 = 128 and passes, 1,016 gives 127
  // and fails.
  return (key.bits + 7) / 8 == RSA_MAX_MODULUS_LENGTH;
}

}  // namespace

void FileDigest(DigestSelector selector, const uint8_t* bytes, size_t count,
                uint8_t digest[SIGNED_DIGEST_FIELD_SIZE]) {
  static_assert(FILE_DIGEST_MAX_SIZE == SIGNED_DIGEST_FIELD_SIZE, "a digest fills at most the field");
  SignedFileDigest context;
  FileDigestInit(context, DigestChoice(selector));
  // The digests take 32-bit lengths.
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min(DIGEST_CHUNK, count - done);
    FileDigestUpdate(context, bytes + done, static_cast<uint32_t>(piece));
    done += piece;
  }
  // A digest shorter than the field leaves its tail untouched, so the zeros must be in place
  // before the digest is written.
  std::memset(digest, 0, SIGNED_DIGEST_FIELD_SIZE);
  FileDigestFinal(context, digest);
}

bool MakeSignerCertificate(const RsaPrivateKey& masterPrivate, const RsaPublicKey& signerPublic,
                           const std::string& signerName, std::string* certificate,
                           std::string* error) {
  if (signerName.size() > MAX_SIGNER_NAME_LENGTH || signerName.find('\0') != std::string::npos) {
    *error = "a signer name has at most " + std::to_string(MAX_SIGNER_NAME_LENGTH) +
             " bytes and no zero byte";
    return false;
  }
  // The key goes in as the raw bytes of the struct, which makes the layout of RsaPublicKey part of
  // the certificate format.
  std::string record(reinterpret_cast<const char*>(&signerPublic), sizeof signerPublic);
  record.append(signerName);
  record.push_back('\0');
  // The reader joins what the three blocks yield, so any split works; full
  // pieces first leave the short one last.
  certificate->clear();
  // The offsets are 0, 117 and 234. The record must be longer than the last of them, or the
  // unsigned subtraction below would wrap.
  for (size_t offset = 0; offset < SIGNER_RECORD_MAX_SIZE; offset += CERTIFICATE_PIECE_SIZE) {
    const size_t piece = std::min<size_t>(CERTIFICATE_PIECE_SIZE, record.size() - offset);
    if (!SignBlock(masterPrivate, reinterpret_cast<const uint8_t*>(record.data()) + offset,
                   static_cast<uint32_t>(piece), certificate, error))
      return false;
  }
  return true;
}

bool WriteCertificateFile(const std::string& path, const std::string& certificate,
                          const std::string& signerName, std::string* error) {
  // Adding '\0' as a character appends a real zero byte, which ReadCertificateFile insists on
  // finding at the end.
  return WriteWholeFile(path, certificate + signerName + '\0', error);
}

bool ReadCertificateFile(const std::string& path, std::string* certificate,
                         std::string* signerName, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, &data, error)) return false;
  // The smallest file accepted has 385 bytes: a certificate and the terminator of an empty name.
  if (data.size() <= AUTHENTICITY_CERTIFICATE_SIZE || data.back() != '\0') {
    *error = path + ": not a certificate file";
    return false;
  }
  certificate->assign(data, 0, AUTHENTICITY_CERTIFICATE_SIZE);
  if (signerName) signerName->assign(data.c_str() + AUTHENTICITY_CERTIFICATE_SIZE);
  return true;
}

bool MakeAuthenticityBlock(const std::string& certificate, const RsaPrivateKey& signerPrivate,
                           DigestSelector selector, const uint8_t digest[SIGNED_DIGEST_FIELD_SIZE],
                           uint32_t dosTime, std::string* block, std::string* error) {
  if (certificate.size() != AUTHENTICITY_CERTIFICATE_SIZE) {
    *error = "a certificate has " + std::to_string(AUTHENTICITY_CERTIFICATE_SIZE) + " bytes";
    return false;
  }
  // Tested before block is assigned, so that a key of the wrong size leaves the caller's string as
  // it was.
  if (!HasBlockLength(signerPrivate)) {
    *error = "signing needs a key of 1,024 bits";
    return false;
  }
  // The signed record is the whole digest field, zeros included, followed by four bytes of time;
  // SIGNED_RECORD_SIZE must match that sum.
  std::string record(reinterpret_cast<const char*>(digest), SIGNED_DIGEST_FIELD_SIZE);
  AppendLe32(&record, dosTime);

  // PutLe only overwrites, so the header bytes have to exist before the type, selector and size
  // are patched in. The rest is appended: 7 header bytes + 1 version + 384 certificate + 128
  // signature = 520.
  block->assign(BLOCK_HEADER_SIZE, '\0');
  (*block)[2] = static_cast<char>(BLOCK_AUTHENTICITY);
  PutLe(block, 3, static_cast<uint16_t>(selector), 2);
  PutLe(block, 5, AUTHENTICITY_BLOCK_SIZE, 2);
  block->push_back(static_cast<char>(AUTHENTICITY_VERSION));
  block->append(certificate);
  if (!SignBlock(signerPrivate, reinterpret_cast<const uint8_t*>(record.data()),
                 SIGNED_RECORD_SIZE, block, error))
    return false;
  ResealBlock(block, 0);
  return true;
}

bool SignArchiveBytes(std::string* file, const ArchiveSignature& signature, std::string* error) {
  if (!signature.signerKey) {
    *error = "no signer key";
    return false;
  }
  // One framing serves both the end block looked for and the new block, so the password must be
  // the one the archive was written with.
  const BlockFraming framing = signature.directoryPassword.empty()
                                   ? BlockFraming()
                                   : BlockFraming(signature.directoryPassword);
  std::string end;
  if (!framing.Frame(EndBlock(), &end, error)) return false;
  // The size test keeps the subtraction from wrapping. The comparison relies on framing the same
  // block under the same password giving the same bytes.
  if (file->size() < end.size() || file->compare(file->size() - end.size(), end.size(), end) != 0) {
    *error = "the archive does not end with its end block";
    return false;
  }
  file->resize(file->size() - end.size());

  uint8_t digest[SIGNED_DIGEST_FIELD_SIZE];
  // Runs while file holds neither end block nor signature. From the resize on, a failure returns
  // with file lacking its end block, so a caller should drop the buffer then.
  FileDigest(signature.selector, reinterpret_cast<const uint8_t*>(file->data()), file->size(), digest);
  std::string block;
  std::string framed;
  if (!MakeAuthenticityBlock(signature.certificate, *signature.signerKey, signature.selector,
                             digest, signature.dosTime, &block, error) ||
      !framing.Frame(block, &framed, error))
    return false;
  file->append(framed);
  file->append(end);
  return true;
}

bool SignArchiveFile(const std::string& path, const ArchiveSignature& signature, std::string* error) {
  std::string file;
  if (!ReadWholeFile(path, &file, error)) return false;
  // The work is done on a copy in memory, so a failed signing leaves the file on disk unchanged.
  if (!SignArchiveBytes(&file, signature, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return WriteWholeFile(path, file, error);
}

}  // namespace vzn
