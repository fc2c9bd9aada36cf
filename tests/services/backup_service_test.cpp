/*
 * Tests backup and restore on real files in a temporary folder, with a fake clock, preferences and
 * file dialog. Work on the live database is submitted to the database thread and waited for, and
 * the file is closed before its bytes are compared or it is replaced. Most tests build a live
 * database, take or fake backups, run one service call, then check the folder's contents, the live
 * bytes or the product names. Backup names carry the fake clock's time, so each test sets the
 * clock before the call whose file name it checks.
 */
#include "core/database/sql_connection.h"
#include "services/backup_service.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class BackupServiceTest : public ::testing::Test
{
protected:
    TestPlatform t;
    QObject receiver;
    // Built from t and receiver, so it must stay declared after both; it is then destroyed first.
    BackupService service{*t.databaseThread, t.database, t.platform(), &receiver};

    QString folder() const { return service.backupFolder(); }
    QStringList files() const
    {
        // Hidden entries and folders are listed too, so a stray temporary file changes the result.
        // A missing folder gives an empty list.
        QStringList names = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    }
    // Fakes a backup with one byte of content, enough for tests that go by name and age but not a
    // valid database. The age counts back from the real clock, not from t.clock.
    void touch(const QString &name, int daysAgo)
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // or closing would stamp it again
        file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
    }
    // The first use creates the database file; later calls add another product to it, so a test
    // can tell the data before a backup from the data after it.
    void createLiveDatabase(const QString &productName = QStringLiteral("Live product"))
    {
        auto done = t.databaseThread->submit([this, productName] {
            t.database.database().execute(
                QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                               "stock_quantity, created_at) VALUES (?, 1.0, 2.0, 5.0, 3, 'x')"),
                {productName});
        });
        ASSERT_TRUE(waitFor(done));
    }
    // Closes the connection first, so that the file on disk is complete and free to be replaced.
    // Some tests call it for that alone. The next use of the database opens it again.
    QByteArray liveBytes()
    {
        auto closed = t.databaseThread->submit([this] { t.database.close(); });
        EXPECT_TRUE(waitFor(closed));
        QFile file(t.database.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lists the products in the order they were added. The suffix makes every comparison of names
    // also fail when foreign keys are off.
    QString productNames()
    {
        auto read = t.databaseThread->submit([this]() -> QString {
            QStringList names;
            for (const Row &row : t.database.database().query(QStringLiteral("SELECT name FROM products ORDER BY id")))
                names << row.text(QStringLiteral("name"));
            // SQLite keeps this setting per connection, not in the file, so it has to be switched
            // on again each time a restored file is opened.
            const bool foreignKeys = t.database.database()
                                         .query(QStringLiteral("PRAGMA foreign_keys"))
                                         .front()
                                         .integer(QStringLiteral("foreign_keys"))
                == 1;
            return names.join(QLatin1Char(',')) + (foreignKeys ? QString() : QStringLiteral(" (no foreign keys)"));
        });
        EXPECT_TRUE(waitFor(read));
        return read.result();
    }
    // Takes the path a user would: the fake dialog answers with this file and the service does the
    // rest.
    RestoreResult restore(const QString &file)
    {
        t.fileDialog.answers = {file};
        QFuture<RestoreResult> done = service.restoreBackup();
        EXPECT_TRUE(waitFor(done));
        return done.result();
    }
};

} // namespace

TEST_F(BackupServiceTest, BackupsAreNamedByKindAndTimeAndHoldTheData)
{
    createLiveDatabase();
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(9, 30, 15));
    QFuture<QString> manual = service.createBackup();
    ASSERT_TRUE(waitFor(manual));
    // The path comes back with the platform's separators, so the expected one is converted too.
    EXPECT_EQ(manual.result(),
              QDir::toNativeSeparators(
                  QDir(t.paths.documents).filePath(QStringLiteral("BillingBackups/backup_20251214_093015.db"))));
    // Same second as the manual backup: the prefix alone keeps the two files apart.
    QFuture<QString> automatic = service.createBackup(true);
    ASSERT_TRUE(waitFor(automatic));
    EXPECT_TRUE(automatic.result().endsWith(QStringLiteral("autobackup_20251214_093015.db")));
    EXPECT_EQ(
        files(),
        (QStringList{QStringLiteral("autobackup_20251214_093015.db"), QStringLiteral("backup_20251214_093015.db")}));

    // Readable by the shop's own user only: the backup, its folder and the data's folder.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // None of the group and other bits may be set; the owner's bits are left unchecked.
    for (const QString &path :
         {manual.result(), QFileInfo(manual.result()).absolutePath(), QFileInfo(t.database.path()).absolutePath()})
        EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions()) << path.toStdString();

    // The copy is a whole database with the live rows.
    DatabaseHelper copy(t.root.filePath(QStringLiteral("copy")));
    // QFile::copy does not create folders, so this has to come first.
    QDir().mkpath(t.root.filePath(QStringLiteral("copy")));
    // Copied to where the helper looks for its file, so the query below reads the backup itself.
    QFile::copy(manual.result(), copy.path());
    EXPECT_EQ(copy.database().query(QStringLiteral("SELECT name FROM products")).front().text(QStringLiteral("name")),
              QStringLiteral("Live product"));
}

TEST_F(BackupServiceTest, KeepsTheSevenNewestAutomaticBackupsOnly)
{
    // The new backup counts towards the seven: 7 present + 1 = 8, so 1 goes; 9 + 1 = 10, so 3 go;
    // 6 + 1 = 7, so none.
    const struct
    {
        int present;
        int deleted;
    } cases[] = {{7, 1}, {9, 3}, {6, 0}};
    createLiveDatabase();
    for (const auto &c : cases) {
        // Each case starts from an empty folder; the clock is the same each time, so the last
        // case's backup would be in the way.
        QDir(folder()).removeRecursively();
        // Name and file time agree on the age: i = 0 is 10 January and 30 days old, i = 8 is 18
        // January and 22 days old.
        for (int i = 0; i < c.present; ++i)
            touch(QStringLiteral("autobackup_202501%1_120000.db").arg(10 + i), 30 - i);
        // Never counted, never deleted.
        touch(QStringLiteral("backup_20240101_120000.db"), 400);
        touch(QStringLiteral("autobackup_old.bak"), 500);
        touch(QStringLiteral("notes.db"), 500);
        // Has the prefix and the extension of an automatic backup; being a folder is what must
        // spare it.
        QDir(folder()).mkpath(QStringLiteral("autobackup_folder.db"));
        t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
        QFuture<QString> made = service.createBackup(true);
        ASSERT_TRUE(waitFor(made));
        const QStringList after = files();
        int autos = 0;
        // The digit 2 in the prefix leaves out autobackup_old.bak and autobackup_folder.db.
        for (const QString &name : after)
            autos += name.startsWith(QStringLiteral("autobackup_2")) && name.endsWith(QStringLiteral(".db"));
        EXPECT_EQ(autos, 7) << c.present;
        for (int i = 0; i < c.deleted; ++i) // the oldest went
            EXPECT_FALSE(after.contains(QStringLiteral("autobackup_202501%1_120000.db").arg(10 + i))) << c.present;
        for (const char *kept : {"backup_20240101_120000.db", "autobackup_old.bak", "notes.db", "autobackup_folder.db"})
            EXPECT_TRUE(after.contains(QString::fromLatin1(kept))) << kept;
    }
    // A manual backup deletes nothing.
    const qsizetype before = files().size();
    QFuture<QString> manual = service.createBackup(false);
    ASSERT_TRUE(waitFor(manual));
    EXPECT_EQ(files().size(), before + 1);
}

TEST_F(BackupServiceTest, TheDailyCheckTakesOneBackupADayWhenSwitchedOnAndTheFolderExists)
{
    createLiveDatabase();
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(8, 0));
    const auto run = [&] {
        QFuture<void> done = service.checkAndRunAutoBackup();
        EXPECT_TRUE(waitFor(done));
    };
    EXPECT_FALSE(service.isAutoBackupEnabled());
    // Also creates the folder, so the switch is the one thing left that can stop the check.
    touch(QStringLiteral("backup_20251201_101500.db"), 13);
    run(); // switched off
    EXPECT_EQ(files().size(), 1);

    service.setAutoBackup(true);
    // The choice must reach the stored preferences, or it would be lost at the next start.
    EXPECT_EQ(t.preferences.values.value(QStringLiteral("auto_backup_enabled")), QVariant(true));
    // The check must not create the folder by itself: without one it does nothing, even when
    // switched on.
    QDir(folder()).removeRecursively();
    run(); // no folder yet
    EXPECT_FALSE(QDir(folder()).exists());

    // The name carries the fake clock's day, at a later hour than its 08:00; the same day is
    // enough.
    touch(QStringLiteral("backup_20251214_101500.db"), 0);
    run(); // today's manual backup counts
    EXPECT_EQ(files(), QStringList{QStringLiteral("backup_20251214_101500.db")});

    QFile::remove(QDir(folder()).filePath(QStringLiteral("backup_20251214_101500.db")));
    // With yesterday's backup as the newest, one is due, named for 08:00 on the fake clock.
    touch(QStringLiteral("backup_20251213_101500.db"), 1);
    run();
    EXPECT_EQ(
        files(),
        (QStringList{QStringLiteral("autobackup_20251214_080000.db"), QStringLiteral("backup_20251213_101500.db")}));
    // The automatic backup just made now counts as today's.
    run(); // once a day
    EXPECT_EQ(files().size(), 2);
}

TEST_F(BackupServiceTest, BackupFailuresSayWhyAndLeaveNoPartialFile)
{
    // No live database was created, so there is no source file.
    QFuture<QString> missing = service.createBackup();
    ASSERT_TRUE(waitFor(missing));
    try {
        // result() rethrows here what was thrown on the other thread; reaching the next line means
        // there was no error.
        missing.result();
        ADD_FAILURE() << "backed up a database that does not exist";
    } catch (const BackupSourceMissingError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not find the database file to backup!"));
    }
    // The missing source must be noticed before the folder is created.
    EXPECT_FALSE(QDir(folder()).exists());

    // A file where the folder should be: the folder cannot be made.
    createLiveDatabase();
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFuture<QString> blocked = service.createBackup();
    ASSERT_TRUE(waitFor(blocked));
    EXPECT_THROW(blocked.result(), AppError);
    // The blocking file is all there is: no partial copy was left beside it, hidden or not.
    EXPECT_EQ(QDir(t.paths.documents).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("BillingBackups")});

    // A copy cut short earlier left its temporary file: the next backup clears it away.
    QFile::remove(folder());
    QDir().mkpath(folder());
    QFile leftover(QDir(folder()).filePath(QStringLiteral("quillmart-copy-AbC123.tmp")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a copy");
    leftover.close();
    QFuture<QString> next = service.createBackup();
    ASSERT_TRUE(waitFor(next));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    // One file: the leftover is gone and the new backup is there.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupServiceTest, RestoreRefusesFilesThatAreNotSoundQuillmartDatabases)
{
    createLiveDatabase();
    // The reference for every refusal below. Taking it also closes the database, so the file can
    // be copied as it stands.
    const QByteArray before = liveBytes();
    QFile liveFile(t.database.path());

    // The file closes when the lambda returns, so its bytes are on disk before the path is used.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = t.root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    QByteArray random(64 * 1024, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // The first half keeps the SQLite header, so the file passes for a database and has to be
    // found damaged by a deeper check.
    const QString truncated = write(QStringLiteral("truncated.db"), before.left(before.size() / 2));
    const QString other = t.root.filePath(QStringLiteral("other.db"));
    {
        // The scope closes the connection, so the file is finished before it is checked.
        auto db = SqlConnection::open(other);
        // A sound SQLite file with a plausible version number but none of the shop's tables: the
        // number alone must not get it accepted.
        db->exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); PRAGMA user_version = 2"));
    }
    const QString newer = t.root.filePath(QStringLiteral("newer.db"));
    QFile::copy(t.database.path(), newer);
    {
        auto db = SqlConnection::open(newer);
        // A copy of the live data that differs just in its version, one above what this program
        // knows.
        db->setUserVersion(DatabaseHelper::kVersion + 1);
    }
    QDir().mkpath(t.root.filePath(QStringLiteral("a-folder.db")));

    const struct
    {
        QString path;
        RestoreRefusedError::Reason reason;
    } cases[] = {
        {write(QStringLiteral("empty.db"), {}), RestoreRefusedError::Reason::NotADatabase},
        {write(QStringLiteral("notes.txt"), "shopping list\nmilk\n"), RestoreRefusedError::Reason::NotADatabase},
        {write(QStringLiteral("random.db"), random), RestoreRefusedError::Reason::NotADatabase},
        {truncated, RestoreRefusedError::Reason::Damaged},
        {other, RestoreRefusedError::Reason::NotADatabase},
        {newer, RestoreRefusedError::Reason::NewerVersion},
        {t.root.filePath(QStringLiteral("a-folder.db")), RestoreRefusedError::Reason::NotADatabase},
    };
    for (const auto &c : cases) {
        try {
            // Each file is tried twice: here for the exact reason, then through a full restore for
            // the status, the message and the untouched live file.
            BackupService::checkRestorable(c.path);
            ADD_FAILURE() << "accepted " << c.path.toStdString();
        } catch (const RestoreRefusedError &e) {
            EXPECT_EQ(e.reason(), c.reason) << c.path.toStdString() << ": " << e.message().toStdString();
        }
        const RestoreResult result = restore(c.path);
        EXPECT_EQ(result.status, RestoreResult::Status::Refused) << c.path.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(liveBytes(), before) << c.path.toStdString();
    }

    // A sound backup the user may not read (permissions mean nothing to root, who runs CI).
    const QString locked = t.root.filePath(QStringLiteral("locked.db"));
    QFile::copy(t.database.path(), locked);
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Skips the case where the file opens in spite of having no permissions.
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        try {
            BackupService::checkRestorable(locked);
            ADD_FAILURE() << "accepted an unreadable file";
        } catch (const RestoreRefusedError &e) {
            // A file that cannot be opened gets its own reason instead of being called no
            // database.
            EXPECT_EQ(e.reason(), RestoreRefusedError::Reason::Unreadable) << e.message().toStdString();
        }
        EXPECT_EQ(restore(locked).status, RestoreResult::Status::Refused);
        EXPECT_EQ(liveBytes(), before);
    }

    // Cancelled: nothing at all happens.
    t.fileDialog.answers.clear();
    QFuture<RestoreResult> cancelled = service.restoreBackup();
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_EQ(cancelled.result().status, RestoreResult::Status::Cancelled);
    EXPECT_EQ(liveBytes(), before);
}

TEST_F(BackupServiceTest, AGoodRestoreReplacesTheDataAndKeepsASafetyCopy)
{
    createLiveDatabase(QStringLiteral("Old stock"));
    QFuture<QString> backup = service.createBackup();
    ASSERT_TRUE(waitFor(backup));
    // Stored after the backup, so it must vanish with the restore and come back with the safety
    // copy.
    createLiveDatabase(QStringLiteral("Added after the backup"));
    EXPECT_EQ(productNames(), QStringLiteral("Old stock,Added after the backup"));
    // A stale journal of the old file must not survive the restore.
    QFile journal(t.database.path() + QStringLiteral("-journal"));
    // Called to close the database before the journal is put beside it.
    liveBytes();
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();

    t.clock.time = QDateTime(QDate(2025, 12, 15), QTime(7, 0));
    // Turned back to forward slashes, the form in which Qt's dialogs return paths.
    const RestoreResult result = restore(QDir::fromNativeSeparators(backup.result()));
    ASSERT_TRUE(result.restored()) << result.message.toStdString();
    EXPECT_TRUE(result.safetyCopy.endsWith(QStringLiteral("before_restore_20251215_070000.db")));
    // The safety copy is named for the time of the restore, not of the backup.
    EXPECT_TRUE(QFile::exists(result.safetyCopy));
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(productNames(), QStringLiteral("Old stock"));

    // The safety copy undoes it.
    const RestoreResult undo = restore(result.safetyCopy);
    ASSERT_TRUE(undo.restored());
    EXPECT_EQ(productNames(), QStringLiteral("Old stock,Added after the backup"));
    // Neither the daily check nor the limit takes a safety copy for a backup.
    EXPECT_FALSE(QFileInfo(result.safetyCopy).completeBaseName().contains(QStringLiteral("backup_")));
}

// A backup of any earlier data version restores, and is brought up to date when it is opened,
// with its sales and their lines as sold.
TEST_F(BackupServiceTest, BackupsOfEarlierVersionsRestoreAndAreUpgraded)
{
    createLiveDatabase();
    // Each restore replaces the result of the one before, so one live database serves all the
    // versions.
    for (const int version : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        QFile script(QStringLiteral(QUILLMART_TEST_FIXTURES "/data_v%1.sql").arg(version));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QString old = QDir(t.root.path()).filePath(QStringLiteral("old_v%1.db").arg(version));
        // The temporary connection closes at the end of this statement, leaving a finished file to
        // restore.
        SqlConnection::open(old)->exec(QString::fromUtf8(script.readAll()));

        const RestoreResult result = restore(old);
        ASSERT_TRUE(result.restored()) << result.message.toStdString();
        // Opens the restored file, which is when the upgrade runs. The Hindi name shows that text
        // outside ASCII survives it.
        EXPECT_EQ(productNames(), QString::fromUtf8("Toned Milk 1L (Amul),चीनी 1kg,Surf Excel 1kg"));
        auto read = t.databaseThread->submit([this] {
            SqlConnection &db = t.database.database();
            // Reads the version from the same connection that was upgraded, together with the name
            // on one sold line.
            return std::make_pair(db.userVersion(),
                                  db.query(QStringLiteral("SELECT product_name FROM invoice_items WHERE id = 3"))
                                      .front()
                                      .text(QStringLiteral("product_name")));
        });
        ASSERT_TRUE(waitFor(read));
        EXPECT_EQ(read.result().first, DatabaseHelper::kVersion);
        EXPECT_EQ(read.result().second, QStringLiteral("Surf Excel 1kg"));
    }
}

// A restore never pulls the file from under another program that is reading or writing it: it
// waits for it to let go, and refuses, changing nothing, when it does not.
TEST_F(BackupServiceTest, ARestoreWaitsForAnotherProgramUsingTheFileAndRefusesWhenItHoldsOn)
{
    createLiveDatabase(QStringLiteral("Old stock"));
    QFuture<QString> backup = service.createBackup();
    ASSERT_TRUE(waitFor(backup));
    createLiveDatabase(QStringLiteral("Added after the backup"));
    const QByteArray before = liveBytes();

    auto other = SqlConnection::open(t.database.path());
    // BEGIN alone takes no lock in SQLite. The SELECT takes a shared one, and the open transaction
    // holds it until COMMIT.
    other->exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM products;"));
    const RestoreResult refused = restore(QDir::fromNativeSeparators(backup.result()));
    // Failed, not Refused: the backup is sound, it is the live file that could not be replaced.
    EXPECT_EQ(refused.status, RestoreResult::Status::Failed);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("in use by another program"))) << refused.message.toStdString();
    EXPECT_TRUE(refused.safetyCopy.isEmpty());
    other->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(liveBytes(), before);
    // The result names no safety copy and none is left in the folder either.
    EXPECT_EQ(files().filter(QStringLiteral("before_restore_")), QStringList());

    // Let go within the wait: the restore goes ahead.
    other->exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM products;"));
    // Set before the restore, which does not return until it is done. It fires from this thread's
    // event loop after a quarter of the wait, leaving the rest as a margin.
    QTimer::singleShot(BackupService::kLockWaitMs / 4, [&] { other->exec(QStringLiteral("COMMIT")); });
    const RestoreResult waited = restore(QDir::fromNativeSeparators(backup.result()));
    ASSERT_TRUE(waited.restored()) << waited.message.toStdString();
    EXPECT_EQ(productNames(), QStringLiteral("Old stock"));
}

// When the data file is missing or empty, the newest backup that would restore is offered with
// its date and invoice count; with a data file, or no sound backup, nothing is.
TEST_F(BackupServiceTest, AMissingOrEmptyDataFileIsOfferedTheNewestSoundBackup)
{
    const QString live = t.database.path();
    // Looks at the disk anew on each call, so the same question can be asked after every change.
    const auto offer = [&] { return BackupService::findLostDataOffer(live, folder()); };
    // The data file does not exist yet either, but without a backup there is nothing to offer.
    EXPECT_FALSE(offer()) << "no backups";

    // Two sales in the newer backup, one in the older; a newer file that is no database is passed over.
    createLiveDatabase();
    // Waits before it returns, which is why the inner lambda may hold invoice by reference.
    const auto sell = [&](qint64 invoice) {
        ASSERT_TRUE(waitFor(t.databaseThread->submit([&] { addInvoiceLine(t.database, 1, invoice); })));
    };
    sell(1);
    t.clock.time = QDateTime(QDate(2025, 12, 13), QTime(22, 0));
    // One automatic and one manual backup: both kinds can be offered, and the later one wins.
    QFuture<QString> older = service.createBackup(true);
    ASSERT_TRUE(waitFor(older));
    sell(2);
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(21, 30));
    QFuture<QString> newer = service.createBackup();
    ASSERT_TRUE(waitFor(newer));
    // Newest by name, but its single byte is no database, so the search must go on to the one
    // before.
    touch(QStringLiteral("backup_20251215_090000.db"), 0);
    liveBytes(); // closed

    EXPECT_FALSE(offer()) << "the data file is there";
    ASSERT_TRUE(QFile::remove(live));
    std::optional<BackupOffer> found = offer();
    ASSERT_TRUE(found);
    EXPECT_EQ(QDir::toNativeSeparators(found->path), newer.result());
    // The time the backup was taken on the fake clock, not when the file was really written.
    EXPECT_EQ(found->taken, QDateTime(QDate(2025, 12, 14), QTime(21, 30)));
    EXPECT_EQ(found->invoices, 2);
    EXPECT_FALSE(found->liveFileEmpty);

    QFile empty(live);
    // Opening for writing creates a file of zero bytes, which counts as lost data just as a
    // missing one does.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    found = offer();
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->liveFileEmpty);

    // Restored in its place; an empty file holds nothing to keep a safety copy of.
    QFuture<RestoreResult> restored = service.restoreFrom(found->path);
    ASSERT_TRUE(waitFor(restored));
    ASSERT_TRUE(restored.result().restored()) << restored.result().message.toStdString();
    EXPECT_TRUE(restored.result().safetyCopy.isEmpty());
    auto count = t.databaseThread->submit(
        [&] { return t.database.database().query(QStringLiteral("SELECT id FROM invoices")).size(); });
    ASSERT_TRUE(waitFor(count));
    EXPECT_EQ(count.result(), 2u);
    // With the data back in place the offer must end, or the user would be asked again.
    EXPECT_FALSE(offer());
}
