#pragma once

#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/print_facility.h"
#include "core/platform/process_launcher.h"
#include "core/platform/secret_store.h"
#include "core/providers/provider_container.h"
#include "support/qt_printers.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2025, 12, 14), QTime(21, 5)))
        : time(std::move(now))
    {
    }
    QDateTime now() const override { return time; }
    qint64 nowMicros() const override { return time.toMSecsSinceEpoch() * 1000 + extraMicros; }
    QDateTime time;
    qint64 extraMicros = 0; // microseconds past `time`
};

class TempPaths final : public AppPaths
{
public:
    explicit TempPaths(const QString &root);
    QString appDataDir() const override { return data; }
    QString documentsDir() const override { return documents; }
    QString assetsDir() const override { return assets; }
    QString data, documents, assets;
};

class MemoryPreferences final : public Preferences
{
public:
    QVariant value(const QString &key, const QVariant &fallback) const override { return values.value(key, fallback); }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    QMap<QString, QVariant> values;
};

// A keyring in memory; `failWith` makes every call fail as an unreachable keyring does, and
// hold() makes every call wait, as a keyring asking for its own password does, until release().
class MemorySecrets final : public SecretStore
{
public:
    std::optional<QString> password(const QString &account) override;
    void store(const QString &account, const QString &label, const QString &password) override;
    void forget(const QString &account) override;
    void hold();
    void release();
    QMap<QString, QString> passwords;
    QString failWith;

private:
    void waitWhileHeld();
    std::mutex _mutex;
    std::condition_variable _released;
    bool _held = false;
};

// Answers the next open dialogs from a list; an empty answer is a cancel.
class ScriptedFileDialog final : public FileDialog
{
public:
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override;
    QString getExistingDirectory(QWidget *, const QString &, const QString &folder) override;
    QStringList answers;
    QString lastFolder; // the folder the last dialog opened in
    int calls = 0;
};

class RecordingLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openFolder(const QString &path) override;
    void exit(int status) override { exitStatus = status; }
    QList<QStringList> started;
    int exitStatus = -1;
};

// Keeps every job instead of printing it.
class RecordingPrintFacility final : public PrintFacility
{
public:
    struct Job
    {
        QString name;
        std::optional<PageFormat> format;
        QByteArray bytes;
    };
    QFuture<PrintOutcome> layoutPdf(QWidget *, const QString &jobName, const std::optional<PageFormat> &format,
                                    BuildDocument build) override;
    std::vector<Job> jobs;
    QString failWith; // when set, every job fails with this message
    PrintOutcome outcome; // what every job that does not fail comes to (a cancelled one is not kept)
};

// Holds the database thread until released (or destroyed), so a test can act while jobs wait.
class DatabaseGate
{
public:
    explicit DatabaseGate(DatabaseThread &thread);
    ~DatabaseGate();
    void release();

private:
    std::binary_semaphore _open{0};
    std::atomic<bool> _released{false};
    QFuture<void> _done;
};

// Records a one-line sale of the product (invoice id 1 unless given), straight in SQL.
void addInvoiceLine(DatabaseHelper &database, qint64 productId, qint64 invoiceId = 1);

// A whole test world: temporary folders, fixed clock, fakes, database thread and container.
class TestPlatform
{
public:
    TestPlatform();
    ~TestPlatform();

    Platform platform();
    QString dataDir() const { return paths.data; }

    QTemporaryDir root;
    TempPaths paths;
    FixedClock clock;
    MemoryPreferences preferences;
    ScriptedFileDialog fileDialog;
    RecordingLauncher launcher;
    RecordingPrintFacility printer;
    MemorySecrets secrets;
    DatabaseHelper database;
    std::unique_ptr<DatabaseThread> databaseThread;
    std::unique_ptr<ProviderContainer> container;
};
