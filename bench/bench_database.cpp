#include "bench_database.h"

#include "core/database/database_helper.h"
#include "seed/seeder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
