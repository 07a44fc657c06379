#include "glyphery/build_config.h"
#include "prefs/VaultStore.h"

#if __has_include("glue/First.h")
#include "glue/First.h"
#else
// The start-up object's own header is not part of the tree yet; this is the one
// operation of it that lives with the store.
class First {
  public:
    static void SetKey();
};
#endif

void First::SetKey() {
    VaultStore::SetSecretKey(glyphery::build::kVaultSecret);
}
