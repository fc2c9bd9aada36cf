#include "services/backup_service.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/replace_file.h"
#include "core/providers/provider_container.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openDatabase(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    SqliteHandle handle(db);
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("Could not open %1: %2")
                           .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
    return handle;
}

// Copies a database with SQLite's backup API into a temporary file beside `target`, syncs
// it, then renames it into place and syncs the folder: `target` is either the whole copy or
// untouched, and once this returns it survives a power cut.
void copyDatabase(const QString &source, const QString &target)
{
    const QFileInfo targetInfo(target);
    // A copy cut short by a power cut or a killed process leaves its temporary file behind;
    // copies run one at a time, so any found now is such a leftover.
    for (const QFileInfo &stale : targetInfo.dir().entryInfoList({QStringLiteral("quillmart-copy-*.tmp")}, QDir::Files))
        QFile::remove(stale.absoluteFilePath());
    QTemporaryFile temporary(targetInfo.dir().filePath(QStringLiteral("quillmart-copy-XXXXXX.tmp")));
    if (!temporary.open())
        throw AppError(
            QStringLiteral("Could not write in %1: %2").arg(targetInfo.absolutePath(), temporary.errorString()));
    temporary.close();
    const QString partial = temporary.fileName();
    {
        SqliteHandle from = openDatabase(source, SQLITE_OPEN_READONLY);
        SqliteHandle to = openDatabase(partial, SQLITE_OPEN_READWRITE);
        // The copy's commit syncs it to the disk before the rename can name it.
        sqlite3_exec(to.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw AppError(
                QStringLiteral("Could not copy %1: %2").arg(source, QString::fromUtf8(sqlite3_errmsg(to.get()))));
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK)
            throw AppError(
                QStringLiteral("Could not copy %1: %2")
                    .arg(source, QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished))));
    }
    replaceFile(partial, target);
}

// Two copies within one second must not overwrite each other: the later one gets "_2", "_3"...
QString uniquePath(const QString &folder, const QString &stem)
{
    QString path = QDir(folder).filePath(stem + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral("_%1.db").arg(n));
    return path;
}

QString stampOf(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// The columns every schema version from 1 on has.
const QList<std::pair<const char *, QStringList>> kRequiredTables = {
    {"products",
     {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("hsn_code"), QStringLiteral("purchase_price"),
      QStringLiteral("selling_price"), QStringLiteral("discount_percentage"), QStringLiteral("gst_percentage"),
      QStringLiteral("stock_quantity"), QStringLiteral("created_at")}},
    {"invoices",
     {QStringLiteral("id"), QStringLiteral("invoice_number"), QStringLiteral("customer_id"), QStringLiteral("subtotal"),
      QStringLiteral("cgst"), QStringLiteral("sgst"), QStringLiteral("total"), QStringLiteral("payment_mode"),
      QStringLiteral("created_at")}},
    {"invoice_items",
     {QStringLiteral("id"), QStringLiteral("invoice_id"), QStringLiteral("product_id"), QStringLiteral("quantity"),
      QStringLiteral("price"), QStringLiteral("discount"), QStringLiteral("gst_amount"), QStringLiteral("total")}},
};

} // namespace

BackupService::BackupService(DatabaseThread &databaseThread, DatabaseHelper &database, const Platform &platform,
                             QObject *receiver, std::function<QWidget *()> dialogParent)
    : _databaseThread(databaseThread)
    , _database(database)
    , _paths(*platform.paths)
    , _preferences(*platform.preferences)
    , _fileDialog(*platform.fileDialog)
    , _clock(*platform.clock)
    , _receiver(receiver)
    , _dialogParent(std::move(dialogParent))
{
}

BackupService::BackupService(const ProviderContainer &container, QObject *receiver,
                             std::function<QWidget *()> dialogParent)
    : BackupService(container.databaseThread(), container.database(), container.platform(), receiver,
                    std::move(dialogParent))
{
}

QString BackupService::backupFolder() const
{
    return QDir(_paths.documentsDir()).filePath(kFolderName);
}

QString BackupService::writeBackup(DatabaseHelper &database, const QString &folder, const QString &stamp, bool isAuto)
{
    database.close();
    const QString source = database.path();
    if (!QFileInfo(source).isFile())
        throw BackupSourceMissingError();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Could not create the folder %1").arg(folder));
    if (isAuto)
        _enforceSevenAutoBackupsLimit(folder);
    const QString target = uniquePath(
        folder, (isAuto ? QStringLiteral("autobackup") : QStringLiteral("backup")) + QLatin1Char('_') + stamp);
    copyDatabase(source, target);
    return QDir::toNativeSeparators(target);
}

QFuture<QString> BackupService::createBackup(bool isAuto)
{
    return _databaseThread.submit([database = &_database, folder = backupFolder(), stamp = stampOf(_clock.now()),
                                   isAuto] { return writeBackup(*database, folder, stamp, isAuto); });
}

QFuture<void> BackupService::checkAndRunAutoBackup()
{
    if (!isAutoBackupEnabled())
        return QtFuture::makeReadyFuture();
    const QDateTime now = _clock.now();
    return _databaseThread.submit([database = &_database, folder = backupFolder(), now] {
        if (!QFileInfo(folder).isDir())
            return; // the first manual backup makes the folder
        const QString today = now.toString(QStringLiteral("yyyyMMdd"));
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &entry : entries) {
            const QString base = QFileInfo(entry).completeBaseName();
            if (base.contains(QStringLiteral("autobackup_") + today)
                || base.contains(QStringLiteral("backup_") + today))
                return;
        }
        qInfo().noquote() << QStringLiteral("Taking daily auto-backup on app open...");
        try {
            writeBackup(*database, folder, stampOf(now), true);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Auto-backup failed: ") + describeCurrentException();
        }
    });
}

bool BackupService::isAutoBackupEnabled() const
{
    return _preferences.value(kPreferenceKey, false).toBool();
}

void BackupService::setAutoBackup(bool enabled)
{
    _preferences.setValue(kPreferenceKey, enabled);
}

void BackupService::_enforceSevenAutoBackupsLimit(const QString &folder)
{
    QFileInfoList autos;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.fileName().startsWith(QStringLiteral("autobackup_"))
            && entry.filePath().endsWith(QStringLiteral(".db")))
            autos.append(entry);
    }
    std::sort(autos.begin(), autos.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    if (autos.size() < kAutoBackupLimit)
        return;
    for (qsizetype i = kAutoBackupLimit - 1; i < autos.size(); ++i) {
        const QString path = QDir::toNativeSeparators(autos[i].absoluteFilePath());
        QFile file(autos[i].absoluteFilePath());
        if (file.remove())
            qInfo().noquote() << QStringLiteral("Deleted old auto-backup to maintain 7-file limit: ") + path;
        else
            qWarning().noquote() << QStringLiteral("Could not delete old backup: ") + file.errorString();
    }
}

void BackupService::checkRestorable(const QString &path)
{
    using Reason = RestoreRefusedError::Reason;
    const QFileInfo info(path);
    if (!info.exists())
        throw RestoreRefusedError(Reason::Unreadable, QStringLiteral("The file %1 does not exist.").arg(path));
    if (!info.isFile())
        throw RestoreRefusedError(Reason::NotADatabase,
                                  QStringLiteral("%1 is a folder, not a Quillmart database.").arg(path));
    if (info.size() == 0)
        throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("The file is empty: not a Quillmart database."));
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly))
        throw RestoreRefusedError(Reason::Unreadable,
                                  QStringLiteral("The file cannot be read: %1").arg(readable.errorString()));
    if (!readable.read(16).startsWith("SQLite format 3"))
        throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("This file is not a Quillmart database."));
    readable.close();

    sqlite3 *raw = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro";
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        throw RestoreRefusedError(Reason::Unreadable,
                                  QStringLiteral("The file cannot be opened: %1")
                                      .arg(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))));
    // Nothing the file holds may run code here: no triggers, no views, no untrusted schema.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

    const auto single = [raw](const char *sql, QString *text, qint64 *number) -> int {
        sqlite3_stmt *stmt = nullptr;
        int result = sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        if (result == SQLITE_OK) {
            result = sqlite3_step(stmt);
            if (result == SQLITE_ROW) {
                if (text)
                    *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                if (number)
                    *number = sqlite3_column_int64(stmt, 0);
                result = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        return result;
    };
    QString check;
    const int checked = single("PRAGMA quick_check", &check, nullptr);
    if (checked == SQLITE_NOTADB)
        throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("This file is not a Quillmart database."));
    if (checked != SQLITE_OK || check != QStringLiteral("ok"))
        throw RestoreRefusedError(Reason::Damaged,
                                  QStringLiteral("The file is damaged: %1")
                                      .arg(checked == SQLITE_OK ? check : QString::fromUtf8(sqlite3_errmsg(raw))));
    qint64 version = 0;
    if (single("PRAGMA user_version", nullptr, &version) != SQLITE_OK)
        throw RestoreRefusedError(Reason::Damaged, QStringLiteral("The file is damaged: its version cannot be read."));
    if (version > DatabaseHelper::kVersion)
        throw RestoreRefusedError(
            Reason::NewerVersion,
            QStringLiteral("This backup was made by a newer version of Quillmart (data version %1).").arg(version));
    for (const auto &[table, columns] : kRequiredTables) {
        QSet<QString> present;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ')';
        if (sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                present.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        }
        sqlite3_finalize(stmt);
        for (const QString &column : columns) {
            if (!present.contains(column))
                throw RestoreRefusedError(Reason::NotADatabase,
                                          QStringLiteral("This file is not a Quillmart database (no %1.%2).")
                                              .arg(QLatin1String(table), column));
        }
    }
    if (version < 1)
        throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("This file is not a Quillmart database."));
}

RestoreResult BackupService::replaceDatabase(DatabaseHelper &database, const QString &chosen, const QString &folder,
                                             const QString &stamp)
{
    checkRestorable(chosen);
    database.close();
    const QString live = database.path();
    RestoreResult result{RestoreResult::Status::Restored, {}, {}};
    if (QFileInfo(live).isFile()) {
        // A wrong restore can be undone from this copy; its name is no backup's name.
        if (!QDir().mkpath(folder))
            throw AppError(QStringLiteral("Could not create the folder %1").arg(folder));
        result.safetyCopy = uniquePath(folder, QStringLiteral("before_restore_") + stamp);
        copyDatabase(live, result.safetyCopy);
    }
    if (!QDir().mkpath(QFileInfo(live).absolutePath()))
        throw AppError(QStringLiteral("Could not create the data folder"));
    // A journal of the old file must never be applied to the restored one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(live + QLatin1String(suffix));
    copyDatabase(chosen, live);
    return result;
}

QFuture<RestoreResult> BackupService::restoreBackup()
{
    const QString chosen =
        _fileDialog.getOpenFileName(_dialogParent ? _dialogParent() : nullptr,
                                    QStringLiteral("Select Backup Database File"), backupFolder(), QString());
    if (chosen.isEmpty())
        return QtFuture::makeReadyFuture(RestoreResult{});
    auto done =
        _databaseThread.submit([database = &_database, chosen, folder = backupFolder(), stamp = stampOf(_clock.now())] {
            return replaceDatabase(*database, chosen, folder, stamp);
        });
    return deliver(done, _receiver, [](const QFuture<RestoreResult> &finished) {
        try {
            return finished.result();
        } catch (const RestoreRefusedError &e) {
            qWarning().noquote() << QStringLiteral("Restore Error: ") + e.message();
            return RestoreResult{RestoreResult::Status::Refused, e.message(), {}};
        } catch (...) {
            const QString message = describeCurrentException();
            qWarning().noquote() << QStringLiteral("Restore Error: ") + message;
            return RestoreResult{RestoreResult::Status::Failed, message, {}};
        }
    });
}
