#include "core/database/sql_backup.h"

#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"

#include <sqlite3.h>

#include <utility>

SqlBackup::SqlBackup(SqlConnection &destination, SqlConnection &source)
    : _destination(destination)
    , _backup(sqlite3_backup_init(destination.handle(), "main", source.handle(), "main"))
{
    if (!_backup)
        throw SqlError(sqlite3_extended_errcode(destination.handle()),
                       QString::fromUtf8(sqlite3_errmsg(destination.handle())));
}

SqlBackup::~SqlBackup()
{
    if (_backup)
        sqlite3_backup_finish(_backup);
}

void SqlBackup::copyAll()
{
    const int stepped = sqlite3_backup_step(_backup, -1);
    const int finished = sqlite3_backup_finish(std::exchange(_backup, nullptr));
    const int failure = stepped != SQLITE_DONE ? stepped : finished;
    if (failure != SQLITE_OK && failure != SQLITE_DONE)
        throw SqlError(failure, QString::fromUtf8(sqlite3_errstr(failure)));
}
