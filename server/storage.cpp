#include "server/storage.h"

namespace glyphery::scores {

std::unique_ptr<Storage> open_storage(const std::string& url, const StorageOptions& options) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.rfind("//", 0) == 0) path = path.substr(2);  // sqlite:///abs/path
        if (path.empty()) throw StorageError("empty SQLite path in --db");
        return open_sqlite(path, options);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return open_postgres(url, options);
    }
    throw StorageError("--db must start with sqlite: or postgresql://");
}

}  // namespace glyphery::scores
