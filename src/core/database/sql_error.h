#pragma once

#include "core/database/database.h"

#include <sqlite3.h>

// A failure reported by SQLite, with its result code.
class SqlError : public DatabaseError
{
public:
    SqlError(int code, const QString &message)
        : DatabaseError(kindOf(code), message)
        , _code(code)
    {
    }

    // The primary result code (SQLITE_CONSTRAINT, SQLITE_NOTADB, ...).
    int code() const { return _code & 0xff; }
    int extendedCode() const { return _code; }

private:
    static Kind kindOf(int code)
    {
        switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return Kind::UniqueTaken;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return Kind::StillReferenced;
        default:
            return Kind::Other;
        }
    }

    int _code;
};
