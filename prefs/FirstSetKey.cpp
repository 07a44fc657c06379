/*
 * Keys the saved-data store with the build's secret.
 */
#include "glyphery/build_config.h"
#include "prefs/VaultStore.h"

#include "glue/First.h"

void First::SetKey() {
    // Also loads the file at once, discarding values set earlier.
    VaultStore::SetSecretKey(glyphery::build::kVaultSecret);
}
