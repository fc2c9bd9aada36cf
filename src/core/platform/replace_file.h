#pragma once

#include <QString>

class QFile;

// Puts `source` in the place of `target`, replacing it if it exists, in one step: a reader
// finds the old file or the whole new one, never a mix. Both must be on the same volume
// (in practice, the same folder). Once this returns, the change survives a power cut.
// Throws AppError naming the file and the cause.
void replaceFile(const QString &source, const QString &target);

// Makes the renames, creations and deletions in the folder durable (a no-op where the file
// system journals them itself). Throws AppError when the folder cannot be synced.
void syncFolder(const QString &folder);

// Writes what the open file holds through to the disk; false when it cannot.
bool syncFile(QFile &file);

// Makes the folder (and those above it) if missing, readable by its owner only: the shop's data,
// backups and settings are no other user's to read. False when it cannot be made.
bool makePrivateFolder(const QString &folder);

// Leaves the file readable and writable by its owner only.
void makePrivateFile(const QString &file);
