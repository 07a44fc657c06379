#include <dirent.h>
#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <elf.h>
#include <link.h>
#endif
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

#include "glyphery/build_config.h"
#include "platform/files.h"
#include "platform/log.h"

namespace eng::Files {
namespace {

// A write goes through path + ".tmp-" + mkstemp's six random letters and digits.
constexpr char kTempInfix[] = ".tmp-";
// Used both to build the mkostemp template and to recognise leftovers, so the two stay in step;
// mkostemp needs six X's at the end.
constexpr std::size_t kTempSuffixLength = 6;

// Main thread only, as every file operation of the game.
std::uint64_t g_writes = 0;

// The choice of path and the creation of the folder are tracked apart: a failed creation is tried
// again on the next DataPath call without choosing the path anew.
struct DataFolder {
    std::string path;
    bool resolved = false;
    bool madeSure = false;  // the folder was created (or found) once
};

DataFolder& Folder() {
    static DataFolder folder;
    return folder;
}

// The error number is passed in rather than read from errno here, because callers may have to save
// it before clean-up calls overwrite it.
std::string Describe(const std::string& what, const std::string& path, int err) {
    return what + " '" + path + "': " + std::strerror(err);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::string HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    // No HOME (a service, a stripped environment): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only the null result tells the
    // cases apart.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && *result->pw_dir) {
        // pw_dir points into buffer; the returned string copies it before the buffer goes.
        return result->pw_dir;
    }
    return {};
}

// Keeps a lone slash, so "/data//" becomes "/data" while "//" becomes "/" and not an empty path.
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// GLYPHERY_DATA_DIR names the folder itself, whereas the XDG and home choices get the application
// name added. With none of them, a dot folder in the working directory serves.
std::string DefaultDataPath() {
    if (const char* dir = NonEmptyEnv("GLYPHERY_DATA_DIR")) return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return StripTrailingSlashes(xdg) + "/" + glyphery::build::kAppName;
    }
    const std::string home = HomeFolder();
    if (!home.empty()) {
        return StripTrailingSlashes(home) + "/.local/share/" + glyphery::build::kAppName;
    }
    return std::string(".") + glyphery::build::kAppName;
}

// Textual only: "a/b.json" gives "a", "b.json" gives "." and "/b.json" gives "/".
std::string ParentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename or unlink in the folder durable.
bool SyncFolder(const std::string& folder, std::string* error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Describe("cannot open folder", folder, errno));
        return false;
    }
    bool ok = true;
    if (::fsync(fd) != 0 && errno != EINVAL) {  // EINVAL: the file system cannot sync folders
        SetError(error, Describe("cannot sync folder", folder, errno));
        ok = false;
    }
    ::close(fd);
    return ok;
}

bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

#ifndef __EMSCRIPTEN__
// The GNU build id note of the main program (the first object dl_iterate_phdr lists).
int ReadBuildId(dl_phdr_info* info, std::size_t, void* out) {
    auto& id = *static_cast<std::string*>(out);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // The loader gives the segment's place as a number; there is no pointer to start from.
        const auto* at =
            reinterpret_cast<const std::uint8_t*>(  // NOLINT(performance-no-int-to-ptr)
                info->dlpi_addr + ph.p_vaddr);
        const std::uint8_t* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const std::uint8_t* name = at + sizeof note;
            const std::uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0 && desc + note.n_descsz <= end) {
                static constexpr char kHex[] = "0123456789abcdef";
                for (std::uint32_t k = 0; k < note.n_descsz; ++k) {
                    id += kHex[desc[k] >> 4];
                    id += kHex[desc[k] & 15];
                }
                return 1;
            }
            at = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return 1;  // only the program itself counts, not the libraries after it
}
#endif

}  // namespace

std::string CachePath() {
    if (const char* xdg = NonEmptyEnv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return StripTrailingSlashes(xdg) + "/" + glyphery::build::kAppName;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return StripTrailingSlashes(home) + "/.cache/" + glyphery::build::kAppName;
}

const std::string& BuildId() {
    static const std::string id = [] {
        std::string out;
#ifndef __EMSCRIPTEN__
        dl_iterate_phdr(ReadBuildId, &out);
#endif
        return out;
    }();
    return id;
}

// Returns the path even when the folder could not be made; the caller's own file operation then
// reports its failure. The reference is to shared state, so a later SetDataPath changes the text
// behind it.
const std::string& DataPath() {
    DataFolder& folder = Folder();
    if (!folder.resolved) {
        folder.path = StripTrailingSlashes(DefaultDataPath());
        folder.resolved = true;
        folder.madeSure = false;
    }
    if (!folder.madeSure) {
        std::string error;
        if (MakeDirectories(folder.path, &error)) {
            folder.madeSure = true;
        } else {
            LogConsole::Warning("data folder unavailable: " + error);
        }
    }
    return folder.path;
}

void SetDataPath(std::string path) {
    DataFolder& folder = Folder();
    // An empty path goes back to the default choice, read again from the environment.
    folder.resolved = !path.empty();
    folder.path = StripTrailingSlashes(std::move(path));
    // The new folder is not made here but by the next DataPath call.
    folder.madeSure = false;
}

// True for folders as well as files, and follows symbolic links. A path that cannot be examined,
// for instance for lack of permission, counts as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

namespace {

// The whole file (or its first `limit` bytes) straight into its container: sized once
// from fstat and read in place (a file that grows meanwhile is read to its end all the
// same).
template <class Bytes>
std::optional<Bytes> ReadInto(const std::string& path, std::string* error,
                              std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Describe("cannot open", path, errno));
        return std::nullopt;
    }
    Bytes bytes;
    struct stat info {};
    std::size_t size = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        size = static_cast<std::size_t>(info.st_size);
    // One byte over, so the end shows as a short read.
    bytes.resize(size < limit ? size + 1 : limit);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have >= limit) break;
            bytes.resize(std::min(bytes.size() * 2 + 16384, limit));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            SetError(error, Describe("cannot read", path, errno));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& path, std::string* error) {
    return ReadInto<std::vector<std::uint8_t>>(path, error);
}

std::optional<std::vector<std::uint8_t>> ReadHead(const std::string& path, std::size_t count,
                                                  std::string* error) {
    return ReadInto<std::vector<std::uint8_t>>(path, error, count);
}

// Counts replaced and removed files, not temporary files or failed attempts.
std::uint64_t WriteCount() {
    return g_writes;
}

std::optional<std::string> ReadText(const std::string& path, std::string* error) {
    return ReadInto<std::string>(path, error);
}

// The order is write, sync, close, rename, sync the folder. Until the rename the target is
// untouched, and a failure before it deletes the temporary file.
bool WriteAll(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    const std::string folder = ParentFolder(path);
    // Placed in the target's own folder because rename cannot move a file across file systems.
    std::string temp = path + kTempInfix + std::string(kTempSuffixLength, 'X');
    // mkostemp puts the chosen name into temp in place and creates the file with mode 0600, which
    // the target has after the rename.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Describe("cannot create a temporary file beside", path, errno));
        return false;
    }
    // Callers pass errno as an argument, so it is read before close and unlink can change it.
    auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, Describe(what, temp, err));
        return false;
    };
    if (!WriteFully(fd, bytes.data(), bytes.size())) return abandon("cannot write", errno);
    // Without this sync, a power loss after the rename could leave the new name on incomplete
    // content.
    if (::fsync(fd) != 0) return abandon("cannot sync", errno);
    // Does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        SetError(error, Describe("cannot close", temp, err));
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        SetError(error, Describe("cannot replace", path, err));
        return false;
    }
    // Counted before the folder sync: if that fails the result is false, yet the new content is
    // already in place.
    ++g_writes;
    return SyncFolder(folder, error);
}

bool WriteText(const std::string& path, std::string_view text, std::string* error) {
    return WriteAll(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
}

bool Remove(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) != 0) {
        // A file that is already gone counts as removed, but not as a write.
        if (errno == ENOENT) return true;
        SetError(error, Describe("cannot remove", path, errno));
        return false;
    }
    ++g_writes;
    return SyncFolder(ParentFolder(path), error);
}

// Holds the whole file in memory; the destination is replaced through WriteAll, so it is never
// seen half copied.
bool Copy(const std::string& from, const std::string& to, std::string* error) {
    const auto bytes = ReadAll(from, error);
    if (!bytes) return false;
    return WriteAll(to, *bytes, error);
}

// For "d/prefs.json" this matches names such as "prefs.json.tmp-a1B2c3" in "d": the prefix plus
// exactly six letters or digits. The minimum age spares a temporary file that another process may
// still be writing.
int RemoveStaleTemporaries(const std::string& path, int minAgeSeconds) {
    const std::string folder = ParentFolder(path);
    // For a bare file name find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // kept.
    const std::string prefix = path.substr(path.find_last_of('/') + 1) + kTempInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kTempSuffixLength) continue;
        const std::string_view tail = name.substr(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const std::string full = folder + "/" + std::string(name);
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime < minAgeSeconds) continue;
        if (::unlink(full.c_str()) == 0) {
            // A file that vanished in between is neither counted nor reported.
            ++removed;
        } else if (errno != ENOENT) {
            LogConsole::Warning(Describe("cannot remove stale temporary file", full, errno));
        }
    }
    ::closedir(dir);
    if (removed > 0) SyncFolder(folder, nullptr);
    return removed;
}

// Creates each level in turn, open to the owner only: "/a/b" gives an empty part, which is
// skipped, then "/a", then "/a/b". Levels made before a failure stay.
bool MakeDirectories(const std::string& path, std::string* error) {
    if (path.empty()) {
        SetError(error, "cannot make a folder with an empty name");
        return false;
    }
    std::string partial;
    partial.reserve(path.size());
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t next = path.find('/', pos);
        const std::size_t end = next == std::string::npos ? path.size() : next;
        partial = path.substr(0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            SetError(error, Describe("cannot make folder", partial, errno));
            return false;
        }
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    struct stat info {};
    // mkdir reports EEXIST for an ordinary file too, so the end result has to be checked.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetError(error, Describe("not a folder", path, ENOTDIR));
        return false;
    }
    return true;
}

std::string DataFolderLockPath() {
    return DataPath() + "/glyphery.lock";
}

FolderLock LockDataFolder(std::string* error) {
    // Held for the life of the process: the descriptor is never closed.
    static int held = -1;
    if (held >= 0) return FolderLock::kHeld;
    if (!MakeDirectories(DataPath(), error)) return FolderLock::kFailed;
    const std::string path = DataFolderLockPath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, Describe("cannot open", path, errno));
        return FolderLock::kFailed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return FolderLock::kBusy;
        SetError(error, Describe("cannot lock", path, e));
        return FolderLock::kFailed;
    }
    held = fd;
    // Which process holds it, for a person looking; nothing reads it back.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.data(), pid.size()) < 0) {
        // Only a courtesy: the lock holds without it.
    }
    return FolderLock::kHeld;
}

}  // namespace eng::Files

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "glyphery/build_config.h"

namespace eng::Files {
namespace {

#ifndef __EMSCRIPTEN__
// The running program's own path, symbolic links resolved; empty where the system does
// not say.
std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}
#endif

}  // namespace

std::vector<std::string> AssetDirs() {
    std::vector<std::string> dirs;
    auto add = [&dirs](std::string dir) {
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
    };
    if (const char* env = std::getenv("GLYPHERY_ASSET_DIR"); env && *env)
        add(StripTrailingSlashes(env));
#ifdef __EMSCRIPTEN__
    // A WebAssembly program has no path of its own (under node the system names node
    // itself) and is never an installed copy.
    add(glyphery::build::kSourceAssetDir);
#else
    const std::string exe = ExecutablePath();
    if (exe.empty()) {
        add(glyphery::build::kSourceAssetDir);
    } else {
        // An installed copy keeps its data beside itself, wherever its prefix put it
        // (PREFIX/bin/glyphery reads PREFIX/share/glyphery).
        const std::filesystem::path share =
            std::filesystem::path(exe).parent_path() / ".." / "share" / glyphery::build::kAppName;
        add(StripTrailingSlashes(share.lexically_normal().string()));
        // The source tree serves only the programs of its own build: an installed copy
        // must not come to depend on a checkout that may be gone tomorrow.
        std::error_code ec;
        const auto buildDir = std::filesystem::weakly_canonical(glyphery::build::kBuildDir, ec);
        if (!ec && exe.starts_with(buildDir.string() + "/")) add(glyphery::build::kSourceAssetDir);
    }
#endif
    add(glyphery::build::kInstallAssetDir);
    return dirs;
}

// The first folder holding the file wins; empty when none does. The folder list is built anew on
// each call.
std::string FindAsset(std::string_view relativePath) {
    for (const std::string& dir : AssetDirs()) {
        std::string path = dir + "/" + std::string(relativePath);
        if (Exists(path)) return path;
    }
    return {};
}

}  // namespace eng::Files
