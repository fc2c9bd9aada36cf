#pragma once

// A test VFS over the default one that fails as a full disk or a folder that cannot be
// written does: writes to the chosen files return SQLITE_FULL, or a new journal cannot be
// created (SQLITE_CANTOPEN, as a read-only folder gives). Everything else passes through.
namespace FaultVfs {

enum class Fault {
    None,
    DiskFull, // every write fails with "database or disk is full"
    FolderReadOnly, // no journal can be created beside the database
};

// Installs the VFS as the default for new connections, with no fault.
void install();
// What the next operations meet.
void set(Fault fault);
// Puts the normal VFS back as the default for new connections.
void uninstall();

} // namespace FaultVfs
