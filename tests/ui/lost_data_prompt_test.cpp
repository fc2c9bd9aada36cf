/*
 * Drives the question put to a shop at start-up when its data file is gone or empty while a backup
 * exists. The fixture stores data on the database thread, backs it up, closes the connection and
 * deletes the file, so each test begins just after the loss. The check gets a callback that
 * records the opening in opened and openedWith, and the tests run the event loop until either the
 * prompt or that callback turns up. Between them they restore, close the question, start anew, and
 * open with no question.
 */
#include "core/database/sql_connection.h"
#include "services/backup_service.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/settings/lost_data_prompt.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/custom_title_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A shop with three sales and last night's backup of them, whose data file then went missing.
class LostDataPromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitFor(t.databaseThread->submit([this] {
            t.database.database().exec(
                QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                               "stock_quantity, created_at) VALUES ('Tea', 1, 2, 5, 3, 'x')"));
            for (qint64 invoice : {1, 2, 3})
                addInvoiceLine(t.database, 1, invoice);
        })));
        // The order matters: the sales must be stored before the backup copies them, and the
        // backup must be finished before the file goes. Closing comes before removal because
        // Windows can refuse to delete a file that is still open.
        QFuture<QString> backup = backups.createBackup();
        ASSERT_TRUE(waitFor(backup));
        ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.close(); })));
        ASSERT_TRUE(QFile::remove(live()));
    }

    QString live() const { return t.database.path(); }
    void start()
    {
        LostDataPrompt::checkThenOpen(*t.container, [this](const QString &message) {
            ++opened;
            openedWith = message;
        });
    }
    // Searches the visible top-level windows afresh on each call, so a prompt that was closed but
    // not yet destroyed counts as gone.
    static LostDataPrompt *prompt()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<LostDataPrompt *>(widget); found && found->isVisible())
                return found;
        }
        return nullptr;
    }
    static void click(const char *button)
    {
        // A failed assertion here leaves only this helper; the calling test carries on to its next
        // line.
        ASSERT_NE(prompt(), nullptr);
        QTest::mouseClick(prompt()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    qint64 invoices()
    {
        // The query runs on the database thread, like the other uses of the connection in this
        // fixture, and the wait makes the result ready to read.
        auto count = t.databaseThread->submit(
            [this] { return qint64(t.database.database().query(QStringLiteral("SELECT id FROM invoices")).size()); });
        EXPECT_TRUE(waitFor(count));
        return count.result();
    }

    TestPlatform t;
    QObject receiver;
    // Must stay below t and receiver: members are built in this order and destroyed in reverse,
    // and this one is built from both.
    BackupService backups{*t.databaseThread, t.database, t.platform(), &receiver};
    int opened = 0;
    QString openedWith;
};

} // namespace

// The shop is asked before anything is made, sees what the backup holds, and gets its sales back.
TEST_F(LostDataPromptTest, AMissingFileAsksFirstAndTheNewestBackupRestores)
{
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return prompt() != nullptr; }));
    // While the question stands, the callback has not run and no new file has been put in the lost
    // one's place.
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(QFile::exists(live()));
    EXPECT_EQ(prompt()->dialog()->title(), QStringLiteral("The shop's data file is missing"));
    const QString offer = prompt()->findChild<QLabel *>(QStringLiteral("offer"))->text();
    EXPECT_TRUE(offer.contains(QDir::toNativeSeparators(live()))) << offer.toStdString();
    EXPECT_TRUE(offer.contains(QStringLiteral("14 Dec 2025, 9:05"))) << offer.toStdString();
    EXPECT_TRUE(offer.contains(QStringLiteral("holds 3 invoices"))) << offer.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), prompt()->findChild<QPushButton *>(QStringLiteral("restoreNewest")));

    click("restoreNewest");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }));
    EXPECT_TRUE(openedWith.startsWith(QStringLiteral("✅ Restored the backup of 14 Dec 2025")))
        << openedWith.toStdString();
    EXPECT_EQ(invoices(), 3);
    EXPECT_TRUE(QTest::qWaitFor([] { return prompt() == nullptr; }));
}

// An emptied file may be started afresh on purpose; closing the question changes nothing.
TEST_F(LostDataPromptTest, AnEmptyFileCanStartANewShopAndClosingLeavesAllAsItWas)
{
    // Opening for writing creates the file with zero bytes, which turns the missing file of the
    // fixture into an empty one.
    QFile empty(live());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return prompt() != nullptr; }));
    EXPECT_EQ(prompt()->dialog()->title(), QStringLiteral("The shop's data file is empty"));
    // The program's own window, closed by its own title bar's button.
    EXPECT_TRUE(prompt()->windowFlags() & Qt::FramelessWindowHint);
    auto *titleBar = prompt()->findChild<CustomTitleBar *>();
    ASSERT_NE(titleBar, nullptr);
    EXPECT_TRUE(titleBar->isVisible());
    EXPECT_FALSE(titleBar->maximizeButton()->isVisible());
    QTest::mouseClick(titleBar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(t.launcher.exitStatus, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(QFileInfo(live()).size(), 0);

    // Asks again over the same empty file, which shows that closing the question did not settle
    // it.
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return prompt() != nullptr; }));
    click("startNew");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }));
    EXPECT_TRUE(openedWith.isEmpty());
    EXPECT_EQ(invoices(), 0);
}

// A first start, with no backups, opens at once.
TEST_F(LostDataPromptTest, WithoutBackupsTheShopOpensAtOnce)
{
    // The fixture made a backup, so its folder has to go before the missing file can look like a
    // first start.
    ASSERT_TRUE(QDir(backups.backupFolder()).removeRecursively());
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_TRUE(openedWith.isEmpty());
}
