// The built-in master key comes from the build (see the master key settings
// in the build files); a run may put another in force.
#include "archive/master_key.h"

namespace vzn {

extern const RsaPublicKey kBuiltInMasterKey;

static const RsaPublicKey* runMasterKey = nullptr;

const RsaPublicKey& MasterPublicKey() { return runMasterKey != nullptr ? *runMasterKey : kBuiltInMasterKey; }

void SetMasterPublicKeyForRun(const RsaPublicKey* key) { runMasterKey = key; }

}  // namespace vzn
