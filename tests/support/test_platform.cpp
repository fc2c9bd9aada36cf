/*
 * Fakes that let the program's container run on temporary folders and in memory, answering from
 * what a test sets and recording what was asked. TestPlatform owns them all and hands out pointers
 * to its own members, so a Platform is valid only while it lives. MemorySecrets and DatabaseGate
 * can also block a caller, so that a test can act while work waits.
 */
#include "support/test_platform.h"

#include "core/database/sql_connection.h"
#include "core/errors/app_error.h"

#include <QDir>
#include <QPromise>
#include <QTest>

TempPaths::TempPaths(const QString &root)
    : data(QDir(root).filePath(QStringLiteral("data")))
    , documents(QDir(root).filePath(QStringLiteral("documents")))
    , assets(QStringLiteral(QUILLMART_TEST_ASSETS))
{
    QDir().mkpath(data);
    QDir().mkpath(documents);
}

// Each call uses up one answer from the front; once none are left, every dialog counts as
// cancelled.
QString ScriptedFileDialog::getOpenFileName(QWidget *, const QString &, const QString &folder, const QString &)
{
    ++calls;
    lastFolder = folder;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

// Folder dialogs share the list and the counter, so answers go in the order the dialogs open,
// whatever their kind.
QString ScriptedFileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder)
{
    return getOpenFileName(parent, caption, folder, QString());
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started.append(QStringList{program} + arguments);
    return true;
}

bool RecordingLauncher::openFolder(const QString &path)
{
    started.append(QStringList{QStringLiteral("open-folder"), path});
    return true;
}

// All the work is done before returning, on the calling thread, so the future is already finished.
// An error from build travels in the future instead of being thrown at the caller.
QFuture<PrintOutcome> RecordingPrintFacility::layoutPdf(QWidget *, const QString &jobName,
                                                        const std::optional<PageFormat> &format, BuildDocument build)
{
    QPromise<PrintOutcome> promise;
    promise.start();
    try {
        if (!failWith.isEmpty())
            throw AppError(failWith);
        // build needs a page even when none was asked for; the job kept still records the format
        // as absent.
        const PageFormat asked = format.value_or(PageFormat{QStringLiteral("A4"), 595.2756, 841.8898, 56.6929});
        if (outcome.kind != PrintOutcome::Kind::Cancelled)
            jobs.push_back(Job{jobName, format, build(asked)});
        promise.addResult(outcome);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

// platform() is called while this object is still being built. That works because the fakes are
// declared before container, and members are built in that order.
TestPlatform::TestPlatform()
    : paths(root.path())
    , database(paths.data)
    , databaseThread(std::make_unique<DatabaseThread>())
    , container(std::make_unique<ProviderContainer>(platform(), *databaseThread, database))
{
    // Invoices numbered by the moment of sale, chosen: a check of the series starts it itself.
    preferences.values.insert(QStringLiteral("billing/invoiceSeries"), QString());
}

TestPlatform::~TestPlatform()
{
    // The container was given a reference to the database thread, so it goes first.
    container.reset();
    databaseThread.reset();
}

Platform TestPlatform::platform()
{
    return Platform{&clock, &paths, &preferences, &fileDialog, &launcher, &printer, &secrets};
}

void MemorySecrets::hold()
{
    std::lock_guard lock(_mutex);
    _held = true;
}

void MemorySecrets::release()
{
    {
        std::lock_guard lock(_mutex);
        _held = false;
    }
    _released.notify_all();
}

void MemorySecrets::waitWhileHeld()
{
    std::unique_lock lock(_mutex);
    // The condition is checked again after each wake-up, and a store that is not held passes
    // straight through.
    _released.wait(lock, [this] { return !_held; });
}

std::optional<QString> MemorySecrets::password(const QString &account)
{
    waitWhileHeld();
    if (!failWith.isEmpty())
        throw AppError(failWith);
    // An account never stored gives nullopt, which differs from one stored with an empty password.
    if (!passwords.contains(account))
        return std::nullopt;
    return passwords.value(account);
}

void MemorySecrets::store(const QString &account, const QString &, const QString &password)
{
    waitWhileHeld();
    if (!failWith.isEmpty())
        throw AppError(failWith);
    passwords.insert(account, password);
}

void MemorySecrets::forget(const QString &account)
{
    waitWhileHeld();
    if (!failWith.isEmpty())
        throw AppError(failWith);
    passwords.remove(account);
}

void addInvoiceLine(DatabaseHelper &database, qint64 productId, qint64 invoiceId)
{
    SqlConnection &db = database.database();
    // An invoice that already exists is left as it is: two calls with the same id give two items,
    // under a total still at 63.0 (60.0 + 1.5 + 1.5).
    db.execute(QStringLiteral("INSERT OR IGNORE INTO invoices (id, invoice_number, subtotal, cgst, sgst, total, "
                              "payment_mode, created_at) VALUES (?, 'INV-1', 60.0, 1.5, 1.5, 63.0, 'Cash', "
                              "'2025-12-14T21:05:00.000')"),
               {invoiceId});
    db.execute(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total) "
                              "VALUES (?, ?, 1, 60.0, 3.0, 63.0)"),
               {invoiceId, productId});
}

DatabaseGate::DatabaseGate(DatabaseThread &thread)
{
    // The semaphore starts at zero, so this job holds the thread it runs on until release().
    _done = thread.submit([this] { _open.acquire(); });
}

DatabaseGate::~DatabaseGate()
{
    release();
}

void DatabaseGate::release()
{
    // release() runs again from the destructor, and a binary semaphore must not be raised above
    // one; the exchange lets only the first call through.
    if (!_released.exchange(true))
        _open.release();
    // The job uses _open, so the gate gives it up to 10 seconds to finish; qWaitFor keeps events
    // running meanwhile.
    [[maybe_unused]] const bool finished = QTest::qWaitFor([this] { return _done.isFinished(); }, 10000);
}
