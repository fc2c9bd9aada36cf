/*
 * Lets a test cut the power in the middle of SQLite's work. Writes, truncates, syncs and deletes
 * go through the pc functions, which keep in one shared State what is needed to take unsynced
 * changes back. The rename() and fsync() at the end replace the C library's for the whole program,
 * so steps taken outside SQLite enter the same record. When the operation count reaches its limit,
 * I/O starts to fail, and cut() then uses the record to rewrite the files. install() has to come
 * first, as it clears the record and registers the VFS.
 */
#include "power_cut_vfs.h"

#include "support/forwarding_vfs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSector = 512;

struct Undo
{
    sqlite3_int64 offset;
    std::string before; // bytes there before the write ('\0' past the old end)
    sqlite3_int64 sizeBefore;
};

// Kept per path and not per open file, so unsynced writes can still be lost after the file was
// closed.
struct FileState
{
    std::vector<Undo> undo; // since the last sync
    sqlite3_int64 syncedSize = 0;
    bool createdUnsynced = false; // created and never synced: not in its directory yet
};

struct Rename
{
    std::string from, to;
    std::optional<std::string> toBefore; // the durable content the name had, if any
};

struct State
{
    std::mutex mutex;
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    std::uint64_t ops = 0, cutAfter = 0;
    bool down = false;
    std::mt19937 random;
    std::map<std::string, FileState> files;
    std::map<std::string, std::string> deletedContent; // durable content of undurable deletes
    std::vector<Rename> renames; // in order, none yet made durable by a folder sync
    bool installed = false;
};

// Built on first use, because the replaced rename() and fsync() may be called before a global in
// this file would be constructed.
State &state()
{
    static State s;
    return s;
}

// SQLite allocates this as raw memory and passes it around as a sqlite3_file pointer. So `file`
// must stay first, and `path` is constructed in pcOpen and destroyed in pcClose by hand.
struct PcFile
{
    ForwardingVfs::File file;
    std::string path;
};

using ForwardingVfs::realOf;

// Counts an operation; false once the power is off.
bool tick()
{
    // The caller must hold the mutex. The operation that reaches the limit already fails: with
    // cutAfter 3, two succeed, the third turns the power off, and later ones are no longer
    // counted.
    State &s = state();
    if (s.down)
        return false;
    if (++s.ops >= s.cutAfter) {
        s.down = true;
        return false;
    }
    return true;
}

sqlite3_int64 sizeOf(sqlite3_file *real)
{
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    return size;
}

std::string readFile(const std::string &path)
{
    std::string content;
    if (FILE *in = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            content.append(buffer, n);
        std::fclose(in);
    }
    return content;
}

void writeFile(const std::string &path, const std::string &content)
{
    if (FILE *out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    }
}

// What the file would hold after a power cut that loses every unsynced write.
std::string durableContent(State &s, const std::string &path)
{
    std::string content = readFile(path);
    auto it = s.files.find(path);
    if (it == s.files.end())
        return content;
    // Newest first, so that the oldest bytes win where writes overlap: A overwritten by B and then
    // by C goes back to B and then to A.
    for (auto undo = it->second.undo.rbegin(); undo != it->second.undo.rend(); ++undo) {
        if (content.size() < size_t(undo->offset) + undo->before.size())
            content.resize(size_t(undo->offset) + undo->before.size(), '\0');
        content.replace(size_t(undo->offset), undo->before.size(), undo->before);
    }
    content.resize(size_t(it->second.syncedSize));
    return content;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

using RenameFunction = int (*)(const char *, const char *);
using SyncFunction = int (*)(int);

// This program defines rename() itself, so RTLD_NEXT is needed to reach the next definition, the C
// library's; a plain call would land in the function below.
RenameFunction realRename()
{
    static const auto real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
    return real;
}

SyncFunction realFsync()
{
    static const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fsync"));
    return real;
}

int pcClose(sqlite3_file *f)
{
    auto *file = reinterpret_cast<PcFile *>(f);
    const int rc = ForwardingVfs::passThrough().xClose(f);
    // SQLite frees the memory without running destructors. The FileState stays in the map, since
    // closing a file does not make its writes durable.
    file->path.~basic_string();
    return rc;
}

int pcRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    if (state().down)
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}

int pcWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!tick())
        return SQLITE_IOERR_WRITE;
    auto *file = reinterpret_cast<PcFile *>(f);
    sqlite3_file *real = file->file.real;
    Undo undo{offset, std::string(size_t(amount), '\0'), sizeOf(real)};
    // A short read is expected where the write runs over the old end; xRead then fills the rest
    // with zeros. For 100 bytes at 950 in a file of 1000, `before` is 50 old bytes and 50 zeros.
    if (offset < undo.sizeBefore) {
        const int rc = real->pMethods->xRead(real, undo.before.data(), amount, offset);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
    }
    s.files[file->path].undo.push_back(std::move(undo));
    return real->pMethods->xWrite(real, data, amount, offset);
}

int pcTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!tick())
        return SQLITE_IOERR_TRUNCATE;
    auto *file = reinterpret_cast<PcFile *>(f);
    sqlite3_file *real = file->file.real;
    const sqlite3_int64 old = sizeOf(real);
    // Shrinking destroys bytes, so the tail is saved first as an undo record; growing overwrites
    // nothing.
    if (size < old) {
        Undo undo{size, std::string(size_t(old - size), '\0'), old};
        real->pMethods->xRead(real, undo.before.data(), int(old - size), size);
        s.files[file->path].undo.push_back(std::move(undo));
    }
    return real->pMethods->xTruncate(real, size);
}

int pcSync(sqlite3_file *f, int flags)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!tick())
        return SQLITE_IOERR_FSYNC;
    auto *file = reinterpret_cast<PcFile *>(f);
    FileState &fs = s.files[file->path];
    fs.undo.clear();
    fs.syncedSize = sizeOf(file->file.real);
    if (fs.createdUnsynced) {
        // The first sync of a new journal also syncs its directory (as the unix VFS does):
        // earlier deletes in it are durable from now on.
        fs.createdUnsynced = false;
        s.deletedContent.clear();
    }
    (void)flags; // the real sync is skipped: durability is what this VFS models
    return SQLITE_OK;
}

int pcFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    if (state().down)
        return SQLITE_IOERR_FSTAT;
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int pcOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    State &s = state();
    // SQLite calls xClose after a failed open if pMethods is set, so it is cleared before the
    // early return, when `path` does not exist yet.
    f->pMethods = nullptr;
    if (s.down)
        return SQLITE_CANTOPEN;
    const int rc = ForwardingVfs::openReal(vfs, name, f, flags, outFlags, &s.methods);
    if (rc != SQLITE_OK)
        return rc;
    auto *file = reinterpret_cast<PcFile *>(f);
    new (&file->path) std::string(name ? name : "");
    std::lock_guard lock(s.mutex);
    FileState &fs = s.files[file->path];
    // With records still pending from an earlier handle, the present size includes unsynced
    // changes, so the old syncedSize must stand.
    if (fs.undo.empty())
        fs.syncedSize = sizeOf(file->file.real);
    // A main journal that is empty when opened counts as new: cut() removes it unless it or its
    // folder is synced first.
    if ((flags & SQLITE_OPEN_CREATE) && (flags & SQLITE_OPEN_MAIN_JOURNAL) && fs.syncedSize == 0)
        fs.createdUnsynced = true;
    return SQLITE_OK;
}

int pcDelete(sqlite3_vfs *, const char *name, int dirSync)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!tick())
        return SQLITE_IOERR_DELETE;
    const std::string path(name);
    if (!dirSync) {
        // Not durable until its directory is synced: keep what a power cut would bring back.
        auto it = s.files.find(path);
        // A file that never reached its directory has nothing to come back. The content is worked
        // out here, while the file and its undo records still exist.
        if (it != s.files.end() && !it->second.createdUnsynced) {
            std::string content = durableContent(s, path);
            if (!content.empty())
                s.deletedContent[path] = std::move(content);
        }
    } else {
        s.deletedContent.erase(path);
    }
    s.files.erase(path);
    return s.real->xDelete(s.real, name, dirSync);
}

} // namespace

void PowerCutVfs::install(std::uint64_t cutAfter, std::uint32_t seed)
{
    State &s = state();
    // Looked up once and kept, so that a repeated install() cannot take this VFS itself for the
    // real one.
    if (!s.real)
        s.real = sqlite3_vfs_find(nullptr);
    s.ops = 0;
    s.cutAfter = cutAfter;
    s.down = false;
    s.random.seed(seed);
    s.files.clear();
    s.deletedContent.clear();
    s.renames.clear();
    s.installed = true;
    s.methods = ForwardingVfs::passThrough();
    s.methods.xClose = pcClose;
    s.methods.xRead = pcRead;
    s.methods.xWrite = pcWrite;
    s.methods.xTruncate = pcTruncate;
    s.methods.xSync = pcSync;
    s.methods.xFileSize = pcFileSize;
    s.vfs = ForwardingVfs::over(s.real, "powercut", int(sizeof(PcFile)), pcOpen);
    s.vfs.xDelete = pcDelete;
    sqlite3_vfs_register(&s.vfs, 1);
}

void PowerCutVfs::cut()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.down = true;
    std::bernoulli_distribution keep(0.5);
    for (auto &[path, fs] : s.files) {
        if (path.empty())
            continue;
        FILE *file = std::fopen(path.c_str(), "r+b");
        if (!file)
            continue;
        // Once a kept sector reaches past the synced size, the file keeps its length. Synced at
        // 1024 with 1024 bytes appended: if the first sector is kept (end 1536) and the second
        // lost, it stays 2048 long with zeros from 1536.
        bool keptBeyond = false;
        // Latest first; each sector of each unsynced write is either kept or lost.
        for (auto undo = fs.undo.rbegin(); undo != fs.undo.rend(); ++undo) {
            for (size_t at = 0; at < undo->before.size(); at += kSector) {
                const size_t n = std::min(size_t(kSector), undo->before.size() - at);
                if (keep(s.random)) {
                    if (undo->offset + sqlite3_int64(at + n) > fs.syncedSize)
                        keptBeyond = true;
                    continue;
                }
                std::fseek(file, long(undo->offset + sqlite3_int64(at)), SEEK_SET);
                std::fwrite(undo->before.data() + at, 1, n, file);
            }
        }
        std::fclose(file);
        if (fs.createdUnsynced)
            std::remove(path.c_str()); // never made it into its directory
        else if (!keptBeyond && ::truncate(path.c_str(), fs.syncedSize) != 0) {
            // A cut that cannot be simulated would test nothing.
            std::perror("power cut: truncate");
            std::abort();
        }
    }
    // Renames reach the disk in order: some first ones survive, the rest are undone.
    const size_t kept = std::uniform_int_distribution<size_t>(0, s.renames.size())(s.random);
    for (size_t i = s.renames.size(); i-- > kept;) {
        const Rename &r = s.renames[i];
        // Not rename(), which would wait for the mutex already held here.
        realRename()(r.to.c_str(), r.from.c_str());
        if (r.toBefore)
            writeFile(r.to, *r.toBefore);
    }
    for (const auto &[path, content] : s.deletedContent)
        writeFile(path, content);
    s.files.clear();
    s.deletedContent.clear();
    s.renames.clear();
    s.installed = false;
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.real, 1);
}

std::uint64_t PowerCutVfs::operations()
{
    return state().ops;
}

bool PowerCutVfs::hasCut()
{
    // True from the failing operation on, even before cut() is called.
    return state().down;
}

// Renames and folder syncs outside SQLite (the backup's final step) go through these while
// the VFS is installed, so a power cut can undo a rename whose folder was never synced.
extern "C" int rename(const char *from, const char *to)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!s.installed)
        return realRename()(from, to);
    if (!tick()) {
        errno = EIO;
        return -1;
    }
    std::optional<std::string> before;
    struct stat info;
    if (::stat(to, &info) == 0)
        before = durableContent(s, to);
    const int rc = realRename()(from, to);
    if (rc == 0) {
        // Unsynced writes follow the file to its new name, where cut() will look for them. The
        // replaced file's entry has to go first, because insert() leaves an existing key as it is.
        auto moved = s.files.extract(from);
        s.files.erase(to);
        if (moved) {
            moved.key() = to;
            s.files.insert(std::move(moved));
        }
        s.renames.push_back({from, to, std::move(before)});
    }
    return rc;
}

extern "C" int fsync(int fd)
{
    State &s = state();
    struct stat info;
    // Folder syncs alone are modelled; for other descriptors the call goes straight through,
    // uncounted and without the lock.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        return realFsync()(fd);
    std::lock_guard lock(s.mutex);
    if (!s.installed)
        return realFsync()(fd);
    if (!tick()) {
        errno = EIO;
        return -1;
    }
    char link[64];
    char target[4096];
    // A descriptor carries no name, so the kernel's link is read. It gives an absolute path, which
    // matches only names recorded as absolute paths.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return realFsync()(fd);
    const std::string folder(target, size_t(n));
    // Everything named in this folder is durable now.
    std::erase_if(s.renames, [&](const Rename &r) { return folderOf(r.to) == folder; });
    std::erase_if(s.deletedContent, [&](const auto &entry) { return folderOf(entry.first) == folder; });
    for (auto &[path, fs] : s.files) {
        if (folderOf(path) == folder)
            fs.createdUnsynced = false;
    }
    return 0;
}
