#include "services/backup_service.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/pg_connection.h"
#include "core/database/sql_backup.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/replace_file.h"
#include "core/providers/provider_container.h"
#include "services/server_transfer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// Opens one side of a copy; a failure names the file.
std::unique_ptr<SqlConnection> openForCopy(const QString &path, SqlConnection::Mode mode)
{
    try {
        return SqlConnection::open(path, mode);
    } catch (const SqlError &e) {
        throw AppError(QStringLiteral("Could not open %1: %2").arg(path, e.message()));
    }
}

// A new, empty file beside `target` for a copy to be written into before it takes the
// target's name. A copy cut short by a power cut or a killed process leaves its file (and
// SQLite's journal of it) behind; copies run one at a time, so any found now is such a
// leftover and goes.
QString partialCopyBeside(const QString &target)
{
    const QFileInfo targetInfo(target);
    for (const QFileInfo &stale : targetInfo.dir().entryInfoList(
             {QStringLiteral("quillmart-copy-*.tmp"), QStringLiteral("quillmart-copy-*.tmp-journal")}, QDir::Files))
        QFile::remove(stale.absoluteFilePath());
    QTemporaryFile temporary(targetInfo.dir().filePath(QStringLiteral("quillmart-copy-XXXXXX.tmp")));
    if (!temporary.open())
        throw AppError(
            QStringLiteral("Could not write in %1: %2").arg(targetInfo.absolutePath(), temporary.errorString()));
    temporary.setAutoRemove(false);
    return temporary.fileName();
}

// Copies a database with SQLite's backup API into a temporary file beside `target`, syncs
// it, then renames it into place and syncs the folder: `target` is either the whole copy or
// untouched, and once this returns it survives a power cut.
void copyDatabase(const QString &source, const QString &target)
{
    const QString partial = partialCopyBeside(target);
    {
        auto from = openForCopy(source, SqlConnection::Mode::ReadOnlyUntrusted);
        auto to = openForCopy(partial, SqlConnection::Mode::ReadWrite);
        try {
            // The copy's commit syncs it to the disk before the rename can name it.
            to->exec(QStringLiteral("PRAGMA synchronous = FULL"));
            SqlBackup(*to, *from).copyAll();
        } catch (const SqlError &e) {
            throw AppError(QStringLiteral("Could not copy %1: %2").arg(source, e.message()));
        }
    }
    replaceFile(partial, target);
}

// Copies a database file that this program holds exclusively (so it is whole, with no
// journal to apply) byte for byte, as copyDatabase does: whole or absent.
void copyLockedFile(const QString &source, const QString &target)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read %1: %2").arg(source, from.errorString()));
    const QString partialPath = partialCopyBeside(target);
    QFile partial(partialPath);
    const auto fail = [&](const QString &why) {
        partial.close();
        QFile::remove(partialPath);
        throw AppError(QStringLiteral("Could not copy %1: %2").arg(source, why));
    };
    if (!partial.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(partial.errorString());
    QByteArray chunk;
    while (!(chunk = from.read(1 << 20)).isEmpty()) {
        if (partial.write(chunk) != chunk.size())
            fail(partial.errorString());
    }
    if (from.error() != QFileDevice::NoError)
        fail(from.errorString());
    if (!syncFile(partial))
        fail(partial.errorString());
    partial.close();
    replaceFile(partialPath, target);
}

// Locks the live file against every other reader and writer until the returned connection
// closes: a program still using it must not read half a restore, nor write into a file
// about to be replaced. A file SQLite cannot read at all (the damage a restore mends) is
// used by no one and gets no lock.
std::unique_ptr<SqlConnection> holdExclusively(const QString &live)
{
    std::unique_ptr<SqlConnection> hold;
    try {
        hold = SqlConnection::open(live);
        sqlite3_busy_timeout(hold->handle(), BackupService::kLockWaitMs);
        hold->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        return hold;
    } catch (const SqlError &e) {
        if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
            throw AppError(QStringLiteral("The data file %1 is in use by another program. Nothing was changed: close "
                                          "that program and try again.")
                               .arg(QDir::toNativeSeparators(live)));
        return nullptr;
    }
}

// "backup_20251214_210500.db", "autobackup_20251214_210500_2.db": the time in the name; any
// other backup file, the time it was last written.
QDateTime takenAt(const QFileInfo &file)
{
    static const QRegularExpression stamp(QStringLiteral("^(?:auto)?backup_(\\d{8}_\\d{6})(?:_\\d+)?\\.db$"));
    const QRegularExpressionMatch match = stamp.match(file.fileName());
    const QDateTime named =
        match.hasMatch() ? QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_HHmmss")) : QDateTime();
    return named.isValid() ? named : file.lastModified();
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
    // A counter on the shop server backs up the server's data, in the same form as a file's.
    PgConnection *server = database.usesServer() ? &database.server() : nullptr;
    const QString source = database.path();
    if (!server) {
        database.close();
        if (!QFileInfo(source).isFile())
            throw BackupSourceMissingError();
    }
    if (!makePrivateFolder(folder))
        throw AppError(QStringLiteral("Could not create the folder %1").arg(folder));
    if (isAuto)
        _enforceSevenAutoBackupsLimit(folder);
    const QString target = uniquePath(
        folder, (isAuto ? QStringLiteral("autobackup") : QStringLiteral("backup")) + QLatin1Char('_') + stamp);
    if (server)
        ServerTransfer::backupToFile(*server, target);
    else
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
        qInfo().noquote() << QStringLiteral("Taking the day's automatic backup...");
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

    std::unique_ptr<SqlConnection> db;
    try {
        db = SqlConnection::open(path, SqlConnection::Mode::ReadOnlyUntrusted);
    } catch (const SqlError &e) {
        throw RestoreRefusedError(Reason::Unreadable, QStringLiteral("The file cannot be opened: %1").arg(e.message()));
    }
    QString check;
    try {
        const std::vector<Row> rows = db->query(QStringLiteral("PRAGMA quick_check"));
        check = rows.empty() ? QString() : rows.front().textOr(QStringLiteral("quick_check"));
    } catch (const SqlError &e) {
        if (e.code() == SQLITE_NOTADB)
            throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("This file is not a Quillmart database."));
        throw RestoreRefusedError(Reason::Damaged, QStringLiteral("The file is damaged: %1").arg(e.message()));
    }
    if (check != QStringLiteral("ok"))
        throw RestoreRefusedError(Reason::Damaged, QStringLiteral("The file is damaged: %1").arg(check));
    int version = 0;
    try {
        version = db->userVersion();
    } catch (const AppError &) {
        throw RestoreRefusedError(Reason::Damaged, QStringLiteral("The file is damaged: its version cannot be read."));
    }
    if (version > DatabaseHelper::kVersion)
        throw RestoreRefusedError(
            Reason::NewerVersion,
            QStringLiteral("This backup was made by a newer version of Quillmart (data version %1).").arg(version));
    if (version < 1)
        throw RestoreRefusedError(Reason::NotADatabase, QStringLiteral("This file is not a Quillmart database."));
    // Every table and column that a file of its version has: the same check a start makes.
    QString missing;
    try {
        missing = DatabaseHelper::missingFrom(*db, version);
    } catch (const AppError &e) {
        throw RestoreRefusedError(Reason::Damaged, QStringLiteral("The file is damaged: %1").arg(e.message()));
    }
    if (!missing.isEmpty())
        throw RestoreRefusedError(Reason::NotADatabase,
                                  QStringLiteral("This file is not a Quillmart database (no %1).").arg(missing));
}

RestoreResult BackupService::replaceDatabase(DatabaseHelper &database, const QString &chosen, const QString &folder,
                                             const QString &stamp)
{
    checkRestorable(chosen);
    RestoreResult result{RestoreResult::Status::Restored, {}, {}};
    if (database.usesServer()) {
        // The server's data is replaced in one transaction, its old data kept first.
        PgConnection &server = database.server();
        if (!makePrivateFolder(folder))
            throw AppError(QStringLiteral("Could not create the folder %1").arg(folder));
        result.safetyCopy = uniquePath(folder, QStringLiteral("before_restore_") + stamp);
        ServerTransfer::restoreFromFile(server, chosen, result.safetyCopy);
        return result;
    }
    database.close();
    const QString live = database.path();
    // An empty file holds nothing to keep (a fault that left it so is why it is restored).
    const bool holdsData = QFileInfo(live).isFile() && QFileInfo(live).size() > 0;
    const std::unique_ptr<SqlConnection> hold = holdsData ? holdExclusively(live) : nullptr;
    if (holdsData) {
        // A wrong restore can be undone from this copy; its name is no backup's name.
        if (!makePrivateFolder(folder))
            throw AppError(QStringLiteral("Could not create the folder %1").arg(folder));
        result.safetyCopy = uniquePath(folder, QStringLiteral("before_restore_") + stamp);
        if (hold)
            copyLockedFile(live, result.safetyCopy);
        else
            copyDatabase(live, result.safetyCopy);
    }
    if (!makePrivateFolder(QFileInfo(live).absolutePath()))
        throw AppError(QStringLiteral("Could not create the data folder"));
    // A journal of the old file must never be applied to the restored one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(live + QLatin1String(suffix));
    copyDatabase(chosen, live);
    return result;
}

std::optional<BackupOffer> BackupService::findLostDataOffer(const QString &live, const QString &folder)
{
    const QFileInfo liveInfo(live);
    if (liveInfo.exists() && !(liveInfo.isFile() && liveInfo.size() == 0))
        return std::nullopt;
    std::vector<std::pair<QDateTime, QString>> candidates;
    for (const QFileInfo &file : QDir(folder).entryInfoList(
             {QStringLiteral("backup_*.db"), QStringLiteral("autobackup_*.db")}, QDir::Files | QDir::Hidden))
        candidates.emplace_back(takenAt(file), file.absoluteFilePath());
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    for (const auto &[taken, path] : candidates) {
        try {
            checkRestorable(path);
            auto db = SqlConnection::open(path, SqlConnection::Mode::ReadOnlyUntrusted);
            const qint64 invoices =
                db->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n"));
            return BackupOffer{path, taken, invoices, liveInfo.exists(), live};
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Not offering %1: %2").arg(path, describeCurrentException());
        }
    }
    return std::nullopt;
}

QFuture<std::optional<BackupOffer>> BackupService::lostDataOffer()
{
    return _databaseThread.submit(
        [live = _database.path(), folder = backupFolder()] { return findLostDataOffer(live, folder); });
}

QFuture<RestoreResult> BackupService::restoreBackup()
{
    const QString chosen =
        _fileDialog.getOpenFileName(_dialogParent ? _dialogParent() : nullptr,
                                    QStringLiteral("Select Backup Database File"), backupFolder(), QString());
    if (chosen.isEmpty())
        return QtFuture::makeReadyFuture(RestoreResult{});
    return restoreFrom(chosen);
}

QFuture<RestoreResult> BackupService::restoreFrom(const QString &chosen)
{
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
