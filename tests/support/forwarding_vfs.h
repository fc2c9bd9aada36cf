#pragma once

#include <sqlite3.h>

// The shared part of the test VFSes: a VFS over the default one whose files wrap the real
// files and pass every call through, so a test VFS only writes the calls it changes.
namespace ForwardingVfs {

// The start of every file such a VFS opens: a test VFS's own file struct begins with it.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

inline sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

// The VFS under a forwarding one (kept in its pAppData).
inline sqlite3_vfs *realVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// File methods that pass every call to the real file; copy them and replace the ones that
// change. xClose closes and frees the real file.
sqlite3_io_methods passThrough();

// A VFS named name over real, whose files are fileSize bytes (at least sizeof(File)), opened
// by open; every other call passes to real. Register it with sqlite3_vfs_register.
sqlite3_vfs over(sqlite3_vfs *real, const char *name, int fileSize,
                 int (*open)(sqlite3_vfs *, const char *, sqlite3_file *, int, int *));

// Opens the real file under file and gives it the methods; on failure nothing is left open
// and file's pMethods stay null, as SQLite expects.
int openReal(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags,
             const sqlite3_io_methods *methods);

} // namespace ForwardingVfs
