/*
 * Wraps SQLite's default VFS so that writes, or the creation of a journal, fail on demand. The
 * fault is one atomic for the whole process, read at each write and open, so files already open
 * meet a change at once. install() must run before uninstall(), which registers again the VFS that
 * install() found.
 */
#include "support/fault_vfs.h"

#include "support/forwarding_vfs.h"

#include <atomic>

namespace {

std::atomic<FaultVfs::Fault> g_fault{FaultVfs::Fault::None};
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

int fWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (g_fault == FaultVfs::Fault::DiskFull)
        return SQLITE_FULL;
    sqlite3_file *real = ForwardingVfs::realOf(f);
    return real->pMethods->xWrite(real, data, amount, offset);
}

int fOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    f->pMethods = nullptr;
    if (g_fault == FaultVfs::Fault::FolderReadOnly && (flags & SQLITE_OPEN_CREATE)
        && (flags & SQLITE_OPEN_MAIN_JOURNAL))
        return SQLITE_CANTOPEN;
    return ForwardingVfs::openReal(vfs, name, f, flags, outFlags, &g_methods);
}

} // namespace

void FaultVfs::install()
{
    g_fault = Fault::None;
    // Looked up once only: on a second install g_vfs may itself be the default, and would then
    // forward to itself.
    if (!g_real) {
        g_real = sqlite3_vfs_find(nullptr);
        g_methods = ForwardingVfs::passThrough();
        g_methods.xWrite = fWrite;
        g_vfs = ForwardingVfs::over(g_real, "quillmart-fault", int(sizeof(ForwardingVfs::File)), fOpen);
    }
    sqlite3_vfs_register(&g_vfs, 1);
}

void FaultVfs::set(Fault fault)
{
    g_fault = fault;
}

void FaultVfs::uninstall()
{
    g_fault = Fault::None;
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
}
