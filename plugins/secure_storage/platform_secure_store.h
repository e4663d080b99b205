#pragma once

#include <memory>

#include "secure_storage/secure_store.h"
#include "secure_storage/secure_storage_export.h"

namespace kesto {

// The system's key store under the application's service name: Secret Service through
// QtKeychain, on Windows the credential vault with the data protection API.
KESTO_SECURE_STORAGE_API std::shared_ptr<SecureStore> makePlatformSecureStore();

}  // namespace kesto
