#pragma once
// The trust anchor that certifies signers' keys: the one built in, or one put
// in force for this run.
#include "crypto/rsa.h"

namespace vzn {

const RsaPublicKey& MasterPublicKey();
// Null returns to the built-in key. The key must outlive its use.
void SetMasterPublicKeyForRun(const RsaPublicKey* key);

}  // namespace vzn
