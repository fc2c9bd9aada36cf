#include "bench_database.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"
#include "core/database/sql_connection.h"
#include "seed/seeder.h"
#include "services/server_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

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

namespace {

QString databaseOnServer(const QString &admin, const QString &name)
{
    QUrl url(admin);
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

} // namespace

QString benchServerUri()
{
    static const QString uri = []() -> QString {
        const QString admin = qEnvironmentVariable("QUILLMART_BENCH_PG_URI");
        if (admin.isEmpty())
            return {};
        // The file as this release keeps it (a seed made by an older one is upgraded first).
        DatabaseHelper(benchDatabaseFolder()).connection();
        auto local = SqlConnection::open(QDir(benchDatabaseFolder()).filePath(DatabaseHelper::kFileName),
                                         SqlConnection::Mode::ReadOnlyUntrusted);
        const qint64 invoices =
            local->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n"));
        const QString name = QStringLiteral("quillmart_bench_%1").arg(invoices);
        const QString shop = databaseOnServer(admin, name);
        auto server = PgConnection::open(admin);
        if (server->query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).empty()) {
            server->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            try {
                ServerTransfer::moveToServer(*local, *PgConnection::open(shop));
            } catch (...) {
                server->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
                throw;
            }
            PgConnection::open(shop)->exec(QStringLiteral("VACUUM ANALYZE"));
        }
        return shop;
    }();
    return uri;
}

QString benchServerScratchUri()
{
    static const QString uri = []() -> QString {
        const QString admin = qEnvironmentVariable("QUILLMART_BENCH_PG_URI");
        if (admin.isEmpty())
            return {};
        const QString name = QStringLiteral("quillmart_bench_scratch");
        auto server = PgConnection::open(admin);
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        server->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        const QString scratch = databaseOnServer(admin, name);
        auto db = PgConnection::open(scratch);
        PgSchema::ensure(*db);
        for (int i = 1; i <= 5; ++i)
            db->insert(QStringLiteral("products"),
                       Row{{QStringLiteral("name"), QStringLiteral("Product %1").arg(i)},
                           {QStringLiteral("purchase_price"), 80.0},
                           {QStringLiteral("selling_price"), 99.99},
                           {QStringLiteral("gst_percentage"), 12.0},
                           {QStringLiteral("stock_quantity"), qint64(1'000'000'000)},
                           {QStringLiteral("created_at"), QStringLiteral("2025-12-01T09:00:00.000")}});
        return scratch;
    }();
    return uri;
}

QString benchServerEmptyUri(const QString &name)
{
    const QString admin = qEnvironmentVariable("QUILLMART_BENCH_PG_URI");
    if (admin.isEmpty())
        return {};
    auto server = PgConnection::open(admin);
    server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    server->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    return databaseOnServer(admin, name);
}
