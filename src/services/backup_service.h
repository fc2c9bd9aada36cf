#pragma once

#include "core/errors/app_error.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class AppPaths;
class Clock;
class DatabaseHelper;
class DatabaseThread;
class FileDialog;
class Preferences;
class ProviderContainer;
class QObject;
class QWidget;
struct Platform;

// There is no database file to copy.
class BackupSourceMissingError : public AppError
{
public:
    BackupSourceMissingError()
        : AppError(QStringLiteral("Could not find the database file to backup!"))
    {
    }
};

// A file chosen for a restore that is not a usable Quillmart database.
class RestoreRefusedError : public AppError
{
public:
    enum class Reason { NotADatabase, Damaged, NewerVersion, Unreadable };

    RestoreRefusedError(Reason reason, const QString &message)
        : AppError(message)
        , _reason(reason)
    {
    }
    Reason reason() const { return _reason; }

private:
    Reason _reason;
};

// How a restore ended.
struct RestoreResult
{
    enum class Status { Restored, Cancelled, Refused, Failed };

    Status status = Status::Cancelled;
    QString message; // why it was refused or failed
    QString safetyCopy; // the copy of the live database kept before it was replaced

    bool restored() const { return status == Status::Restored; }
};

// The newest sound backup, offered when the shop's data file is missing or empty.
struct BackupOffer
{
    QString path;
    QDateTime taken;
    qint64 invoices = 0;
    bool liveFileEmpty = false; // the data file is there but empty (rather than missing)
    QString livePath; // the data file that is empty or missing
};

// Copies of the database file: manual and daily backups (the seven newest daily ones kept)
// and restores. Every copy runs as a job on the database thread, which closes the shared
// connection first, so no other database work runs while the file is copied; the result
// comes back on the UI thread. Copies are written beside their target under a temporary
// name and renamed into place only when complete.
class BackupService
{
public:
    static constexpr int kAutoBackupLimit = 7;
    // How long a restore waits for another program to let go of the data file.
    static constexpr int kLockWaitMs = 2000;
    static inline const QString kFolderName = QStringLiteral("BillingBackups");
    static inline const QString kPreferenceKey = QStringLiteral("auto_backup_enabled");

    // `receiver` is the UI object that results are delivered to; `dialogParent` gives the
    // window the restore's file dialog opens over.
    BackupService(DatabaseThread &databaseThread, DatabaseHelper &database, const Platform &platform, QObject *receiver,
                  std::function<QWidget *()> dialogParent = {});
    // On the program's database, folders and seams.
    BackupService(const ProviderContainer &container, QObject *receiver, std::function<QWidget *()> dialogParent = {});

    QString backupFolder() const;

    // The full path of the new backup. Fails with "Could not find the database file to
    // backup!" when there is no database file, or with the copy's failure.
    QFuture<QString> createBackup(bool isAuto = false);
    // Takes the day's automatic backup when it is switched on, the backup folder exists and
    // no backup of today is in it. Never fails; a failure is only logged.
    QFuture<void> checkAndRunAutoBackup();
    bool isAutoBackupEnabled() const;
    void setAutoBackup(bool enabled);
    // Asks for a file, checks it, keeps a copy of the live database ("before_restore_...")
    // and puts the chosen file in its place. No other program may be using the data file
    // meanwhile: the restore waits kLockWaitMs for it, then refuses, changing nothing.
    QFuture<RestoreResult> restoreBackup();
    // The same with a file already chosen.
    QFuture<RestoreResult> restoreFrom(const QString &path);

    // When the data file is missing or empty (a deleted file, a disk fault) and the backup
    // folder holds a sound backup, the newest, so that the shop is asked before a new, empty
    // one is made. Looks before anything opens the data file.
    QFuture<std::optional<BackupOffer>> lostDataOffer();
    static std::optional<BackupOffer> findLostDataOffer(const QString &live, const QString &folder);

    // Throws RestoreRefusedError unless the file is a sound Quillmart database of a version this program reads.
    static void checkRestorable(const QString &path);

    // The copies themselves, run on the database thread: a backup into the folder, and the
    // checked replacement of the live file (keeping a safety copy in the folder).
    static QString writeBackup(DatabaseHelper &database, const QString &folder, const QString &stamp, bool isAuto);
    static RestoreResult replaceDatabase(DatabaseHelper &database, const QString &chosen, const QString &folder,
                                         const QString &stamp);

private:
    // Deletes the oldest "autobackup_*.db" files in the folder so that six remain (room for
    // the one about to be written). Runs on the database thread.
    static void _enforceSevenAutoBackupsLimit(const QString &folder);

    DatabaseThread &_databaseThread;
    DatabaseHelper &_database;
    AppPaths &_paths;
    Preferences &_preferences;
    FileDialog &_fileDialog;
    const Clock &_clock;
    QObject *_receiver;
    std::function<QWidget *()> _dialogParent;
};
