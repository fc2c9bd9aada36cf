#pragma once

#include "core/database/shop_copy.h"
#include "core/errors/app_error.h"

class PgConnection;
class SqlConnection;

// Moves a shop's data between a counter's SQLite file and the shop's PostgreSQL server, and
// keeps the server's backups in the same form as the file's: a Quillmart SQLite file, which
// restores on any counter, with a server or without. Each step is whole or nothing, and is
// kept only once both sides are counted and summed alike. Runs on the database thread.
class ServerTransfer
{
public:
    // Copies every row of the local file into the server's empty database in one
    // transaction. The file is only read. Throws ServerNotEmptyError, CopyMismatchError,
    // PgError.
    static ShopCopy::Totals moveToServer(SqlConnection &local, PgConnection &server);
    // Whether the server holds this file's shop whole (after a move whose answer was lost).
    static bool holdsTheShopOf(SqlConnection &local, PgConnection &server);

    // The server's data, as one moment saw it while counters go on selling, written to
    // `target` whole (a file there is replaced only by a complete, checked copy).
    static ShopCopy::Totals backupToFile(PgConnection &server, const QString &target);

    // Replaces the server's data by the backup's in one transaction, after the checks a
    // restore into the file makes (an older backup is brought up to the current tables in a
    // copy). The server's data is kept first as `safetyCopy`.
    static ShopCopy::Totals restoreFromFile(PgConnection &server, const QString &backup, const QString &safetyCopy);
};

// The server's database already holds a shop's data: nothing is copied over it.
class ServerNotEmptyError : public AppError
{
public:
    ServerNotEmptyError(const QString &where, qint64 invoices);
};

// The server went away during a move and does not answer again: whether it holds the shop is
// not known (the counter still uses its file).
class MoveOutcomeUnknownError : public AppError
{
public:
    explicit MoveOutcomeUnknownError(const QString &account);
};
