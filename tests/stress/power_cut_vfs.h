#pragma once

#include <cstdint>
#include <string>

// A test VFS over the default one that simulates power cuts, as SQLite's own crash tests do.
// It remembers every write made since the last sync of its file (with the bytes it
// overwrote) and every delete not yet made durable by a directory sync. After `cutAfter`
// operations every further I/O fails, as if the machine had stopped; cut() then drops what
// was not durable: unsynced writes are reverted sector by sector (some kept, some lost, so
// writes tear), files deleted without a directory sync come back with their durable content.
namespace PowerCutVfs {

// Installs the VFS as the default for new connections.
void install(std::uint64_t cutAfter, std::uint32_t seed);
// Applies the power cut to the files on disk and puts the normal VFS back as the default.
void cut();
// Operations counted since install (writes, syncs, truncates, deletes).
std::uint64_t operations();
bool hasCut();

} // namespace PowerCutVfs
