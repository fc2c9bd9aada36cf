#include "bench_database.h"

#include "core/database/database_helper.h"
#include "seed/seeder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

QString benchDatabaseFolder()
{
    static QTemporaryDir seeded;
    static const QString folder = [] {
        const QString given = qEnvironmentVariable("QUILLMART_BENCH_DB");
        if (!given.isEmpty() && QFileInfo::exists(QDir(given).filePath(DatabaseHelper::kFileName)))
            return given;
        SeedOptions options;
        options.invoices = 100000;
        DatabaseHelper database(seeded.path());
        seedDatabase(database, options);
        return seeded.path();
    }();
    return folder;
}

QString benchScratchCopy()
{
    static QTemporaryDir scratch;
    static const QString folder = [] {
        QFile::copy(QDir(benchDatabaseFolder()).filePath(DatabaseHelper::kFileName),
                    QDir(scratch.path()).filePath(DatabaseHelper::kFileName));
        return scratch.path();
    }();
    return folder;
}

qint64 stepBare(sqlite3 *db, const QByteArray &sql, const QByteArray &param)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (!param.isEmpty())
        sqlite3_bind_text(stmt, 1, param.constData(), int(param.size()), SQLITE_TRANSIENT);
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    double sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink += double(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                sink += sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
                sink += double(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sink);
    return rows;
}
