#pragma once

#include "core/platform/preferences.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

// The database the benchmarks read: the folder QUILLMART_BENCH_DB names (a quillmart.db
// made by quillmart_seed, 1,000,000 invoices for the real goals), or, without it, 100,000
// invoices seeded once per run into a temporary folder.
QString benchDatabaseFolder();

// A scratch copy of that database in a temporary folder, for benchmarks that write.
QString benchScratchCopy();

// Steps a statement through the bare C API, reading every column of every row once and
// keeping nothing: the baseline the program's own reads are measured against.
qint64 stepBare(sqlite3 *db, const QByteArray &sql, const QByteArray &param = {});

// The same shop on a PostgreSQL server, for the server's figures beside the file's: a
// database on the server QUILLMART_BENCH_PG_URI names, filled once from the file above (kept
// for later runs while its invoice count matches). Empty when the variable is unset.
QString benchServerUri();

// An empty database of the shop's tables on that server, made anew each run, for benchmarks
// that write; holds products 1 to 5. Empty when the variable is unset.
QString benchServerScratchUri();

// Preferences that hold nothing: every value is its fallback.
class BenchPreferences final : public Preferences
{
public:
    QVariant value(const QString &, const QVariant &fallback) const override { return fallback; }
    void setValue(const QString &, const QVariant &) override { }
};

// An empty database on that server, made anew under the given name. Empty when the variable is
// unset.
QString benchServerEmptyUri(const QString &name);
