/*
 * Each file SQLite opens here is a small wrapper, in memory SQLite provides, pointing to a real
 * file that openReal() allocates and fwClose() frees. The fw functions unwrap the file or the VFS
 * and hand the call to the one beneath, returning its result unchanged. passThrough() and over()
 * gather them into the two tables that a test VFS starts from.
 */
#include "support/forwarding_vfs.h"

#include <cstring>

namespace {

using ForwardingVfs::realOf;
using ForwardingVfs::realVfs;

int fwClose(sqlite3_file *f)
{
    sqlite3_file *real = realOf(f);
    // A real file without methods has nothing to close, but its memory is still freed. The free
    // comes after xClose, which works on that memory.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
int fwRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fwWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}
int fwTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fwSync(sqlite3_file *f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fwFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fwLock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fwUnlock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fwCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fwFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fwSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fwDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

int fwDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    // The real VFS gets itself as the first argument, not the wrapper: its methods may read their
    // own pAppData, and the wrapper's holds something else.
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int fwAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int fwFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
int fwRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}
int fwSleep(sqlite3_vfs *vfs, int micros)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), micros);
}
int fwCurrentTime(sqlite3_vfs *vfs, double *out)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), out);
}
int fwGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, out);
}

} // namespace

sqlite3_io_methods ForwardingVfs::passThrough()
{
    sqlite3_io_methods methods{};
    // Version 1 ends with xDeviceCharacteristics, so SQLite does not look for the shared-memory
    // and memory-mapping methods, left null here. Without shared memory, WAL works only in
    // exclusive locking mode.
    methods.iVersion = 1;
    methods.xClose = fwClose;
    methods.xRead = fwRead;
    methods.xWrite = fwWrite;
    methods.xTruncate = fwTruncate;
    methods.xSync = fwSync;
    methods.xFileSize = fwFileSize;
    methods.xLock = fwLock;
    methods.xUnlock = fwUnlock;
    methods.xCheckReservedLock = fwCheckReservedLock;
    methods.xFileControl = fwFileControl;
    methods.xSectorSize = fwSectorSize;
    methods.xDeviceCharacteristics = fwDeviceCharacteristics;
    return methods;
}

sqlite3_vfs ForwardingVfs::over(sqlite3_vfs *real, const char *name, int fileSize,
                                int (*open)(sqlite3_vfs *, const char *, sqlite3_file *, int, int *))
{
    sqlite3_vfs vfs{};
    // Version 1 has no xCurrentTimeInt64, so SQLite takes the time from xCurrentTime.
    vfs.iVersion = 1;
    vfs.szOsFile = fileSize;
    vfs.mxPathname = real->mxPathname;
    // Only the pointer is kept, so the name must live as long as the VFS is registered.
    vfs.zName = name;
    vfs.pAppData = real;
    vfs.xOpen = open;
    vfs.xDelete = fwDelete;
    vfs.xAccess = fwAccess;
    vfs.xFullPathname = fwFullPathname;
    vfs.xRandomness = fwRandomness;
    vfs.xSleep = fwSleep;
    vfs.xCurrentTime = fwCurrentTime;
    vfs.xGetLastError = fwGetLastError;
    return vfs;
}

int ForwardingVfs::openReal(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags,
                            const sqlite3_io_methods *methods)
{
    sqlite3_vfs *real = realVfs(vfs);
    auto *wrapper = reinterpret_cast<File *>(file);
    wrapper->base.pMethods = nullptr;
    // The size of a real file is known only at run time, so it gets its own allocation instead of
    // a place inside File.
    wrapper->real = static_cast<sqlite3_file *>(sqlite3_malloc(real->szOsFile));
    if (!wrapper->real)
        return SQLITE_NOMEM;
    // sqlite3_malloc does not clear memory; zeroing keeps the real file's pMethods null until
    // xOpen sets them.
    std::memset(wrapper->real, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, wrapper->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(wrapper->real);
        wrapper->real = nullptr;
        return rc;
    }
    // Set last: non-null methods tell SQLite to call xClose later, and that call frees the real
    // file.
    wrapper->base.pMethods = methods;
    return SQLITE_OK;
}
