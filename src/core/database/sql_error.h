#pragma once

#include "core/errors/app_error.h"

// A failure reported by SQLite, with its result code.
class SqlError : public AppError
{
public:
    SqlError(int code, const QString &message)
        : AppError(message)
        , _code(code)
    {
    }

    // The primary result code (SQLITE_CONSTRAINT, SQLITE_NOTADB, ...).
    int code() const { return _code & 0xff; }
    int extendedCode() const { return _code; }

private:
    int _code;
};
