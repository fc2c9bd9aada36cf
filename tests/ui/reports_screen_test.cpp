#include "app/my_app.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/reports/reports_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ReportsScreenTest : public ::testing::Test
{
protected:
    void invoice(const QString &createdAt, double total, const QString &mode, const SqlValue &name = QString())
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                           "total, payment_mode, created_at) VALUES ('INV-' || ?, ?, '', 0.0, 1.0, 1.0, ?, ?, ?)"),
            {createdAt, name, total, mode, createdAt});
    }
    void product(qint64 stock)
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, "
                           "created_at) VALUES ('P' || ?, 0.0, 1.0, 0.0, ?, 'x')"),
            {stock, stock});
    }
    void open()
    {
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        screen = qobject_cast<ReportsScreen *>(app->homeScreen()->page(4));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isShowingLoading(); }));
    }
    void TearDown() override { app.reset(); }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    ReportsScreen *screen = nullptr;
};

} // namespace

TEST_F(ReportsScreenTest, AnEmptyDayAndTheDayFigures)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-12-01T10:00:00.000"), 40, QStringLiteral("Cash")); // the month, not the day
    open();
    EXPECT_EQ(screen->textOf(QStringLiteral("overview")), QStringLiteral("Overview for Today"));
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QStringLiteral("₹0.00"));
    EXPECT_EQ(screen->textOf(QStringLiteral("invoiceCount")), QStringLiteral("0"));
    EXPECT_EQ(screen->textOf(QStringLiteral("cash")), QStringLiteral("₹0.00"));
    EXPECT_EQ(screen->textOf(QStringLiteral("online")), QString()) << "bills are paid in cash or by UPI";
    EXPECT_EQ(screen->textOf(QStringLiteral("totalTax")), QStringLiteral("₹2.00"));
    EXPECT_EQ(screen->textOf(QStringLiteral("noTransactions")), QStringLiteral("No transactions recorded."));
    EXPECT_EQ(screen->textOf(QStringLiteral("RecentTransactionsSubtitle")), QStringLiteral("Invoices made today"));
    EXPECT_EQ(screen->textOf(QStringLiteral("wellStocked")), QStringLiteral("All items are well stocked!"));
}

// Low stock in its unit: 4.75 kg of rice is "4.750 kg Left", not "4 Left"; 600 g is not low.
TEST_F(ReportsScreenTest, LowStockIsSaidInItsUnit)
{
    t.database.database().exec(QStringLiteral(
        "INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, created_at, "
        "unit) VALUES ('Rice', 0.0, 50.0, 0.0, 4.75, 'x', 'kg'), ('Hing', 0.0, 5.0, 0.0, 600, 'x', 'g'), "
        "('Pens', 0.0, 5.0, 0.0, 3, 'x', 'pcs')"));
    open();
    QStringList chips;
    for (QLabel *chip : screen->findChildren<QLabel *>()) {
        if (chip->text().endsWith(QStringLiteral(" Left")))
            chips << chip->text();
    }
    chips.sort();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("3 Left"), QStringLiteral("4.750 kg Left")}));
}

TEST_F(ReportsScreenTest, RoundsPagesAndSwitchesToAllTime)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-12-14T08:00:00.000"), 100.5, QStringLiteral("Cash"), SqlValue());
    invoice(QStringLiteral("2025-12-14T08:30:00.000"), 200, QStringLiteral("Cash"));
    for (int i = 0; i < 9; ++i)
        invoice(QStringLiteral("2025-12-14T09:0%1:00.000").arg(i), 1, QStringLiteral("UPI"));
    invoice(QStringLiteral("2024-01-01T09:00:00.000"), 7, QStringLiteral("Online"));
    invoice(QStringLiteral("2024-01-02T09:00:00.000"), 5, QStringLiteral("Card"));
    for (qint64 stock : {5, 4, 3, 2, 1, 0, -1})
        product(stock);
    open();
    EXPECT_EQ(screen->textOf(QStringLiteral("cash")), QStringLiteral("₹300.50"));
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QStringLiteral("₹309.50"));
    EXPECT_EQ(screen->textOf(QStringLiteral("transactionsPagerText")), QStringLiteral("1 / 2"));
    EXPECT_EQ(screen->textOf(QStringLiteral("lowStockPagerText")), QStringLiteral("1 / 2"));
    EXPECT_EQ(screen->transactionRows().size(), 10);
    screen->nextTransactionsPage();
    screen->nextLowStockPage();
    const QStringList last = screen->transactionRows();
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0], QStringLiteral("INV-2025-12-14T08:00:00.000 | 08:00 AM | Walk-in Customer | Cash | ₹100.50"));

    screen->toggleMode(); // all time: the first page of everything; the low-stock page stays
    EXPECT_TRUE(screen->showsAllTime());
    EXPECT_EQ(screen->transactionsPage(), 0);
    EXPECT_EQ(screen->lowStockPage(), 1);
    EXPECT_EQ(screen->textOf(QStringLiteral("overview")), QStringLiteral("Overview for All Time"));
    EXPECT_EQ(screen->textOf(QStringLiteral("online")), QStringLiteral("₹7.00")); // "Card" counts on no card
    EXPECT_EQ(screen->textOf(QStringLiteral("invoiceCount")), QStringLiteral("13"));
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QStringLiteral("₹321.50"));
    EXPECT_TRUE(screen->transactionRows().first().contains(QStringLiteral("14 Dec, 09:08 AM")));
}

// Every cell of a row, the payment mode's too, carries the row's line; a mode's tag has the
// colours it has on the Invoices page.
TEST_F(ReportsScreenTest, EveryCellOfARowHasItsLine)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-12-14T08:00:00.000"), 10, QStringLiteral("UPI"));
    open();
    QCoreApplication::processEvents();
    for (int c = 0; c < 5; ++c) {
        const QString name = c == 3 ? QStringLiteral("tx_1_3_cell") : QStringLiteral("tx_1_%1").arg(c);
        auto *cell = screen->findChild<QWidget *>(name);
        ASSERT_NE(cell, nullptr) << name.toStdString();
        const QImage shot = cell->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 1), QColor(0xF0, 0xF0, 0xF0)) << c;
    }
    auto *tag = screen->findChild<QLabel *>(QStringLiteral("tx_1_3"));
    const QImage shot = tag->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), AppTheme::modeTint(QStringLiteral("UPI")));
}

// A page kept from a longer list becomes the shorter list's last: another day never shows
// "No transactions recorded." for invoices it has.
TEST_F(ReportsScreenTest, ThePageStaysWithinAShorterList)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    for (int i = 0; i < 25; ++i)
        invoice(QStringLiteral("2025-12-14T09:%1:00.000").arg(i, 2, 10, QLatin1Char('0')), 1, QStringLiteral("UPI"));
    invoice(QStringLiteral("2025-12-13T09:00:00.000"), 7, QStringLiteral("Cash"));
    open();
    screen->nextTransactionsPage();
    screen->nextTransactionsPage();
    EXPECT_EQ(screen->textOf(QStringLiteral("transactionsPagerText")), QStringLiteral("3 / 3"));

    QFuture<void> changed = t.container->read(reportsProvider).changeDate(QDateTime(QDate(2025, 12, 13), QTime(0, 0)));
    ASSERT_TRUE(waitFor(changed));
    EXPECT_EQ(screen->transactionsPage(), 0);
    ASSERT_EQ(screen->transactionRows().size(), 1);
    EXPECT_TRUE(screen->transactionRows()[0].contains(QStringLiteral("₹7.00")));
}

// The mode button does not look like the buttons beside it: "All Time" is no second Refresh,
// "Show Daily" no second Select Date.
TEST_F(ReportsScreenTest, TheModeButtonHasAnIconOfItsOwn)
{
    open();
    const auto look = [&](const QString &text) {
        for (QPushButton *button : screen->findChildren<QPushButton *>())
            if (button->text() == text)
                return button->icon().pixmap(18).toImage();
        ADD_FAILURE() << "no button " << text.toStdString();
        return QImage();
    };
    EXPECT_NE(look(QStringLiteral("All Time")), look(QStringLiteral("Refresh")));
    EXPECT_NE(look(QStringLiteral("All Time")), look(QStringLiteral("Select Date")));
    screen->toggleMode();
    EXPECT_NE(look(QStringLiteral("Show Daily")), look(QStringLiteral("Select Date")));
    EXPECT_NE(look(QStringLiteral("Show Daily")), look(QStringLiteral("Refresh")));
}

// The GST panel adds up as a reader adds it, with no round-off line: the liability is the two
// halves as shown (an older bill's unrounded halves round alike).
TEST_F(ReportsScreenTest, TheGstPanelAddsUp)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    t.database.database().exec(
        QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                       "total, payment_mode, created_at) VALUES ('INV-9', '', '', 400.0, 28.1375, 28.1375, 456.275, "
                       "'Cash', '2025-12-14T08:00:00.000')"));
    open();
    EXPECT_EQ(screen->textOf(QStringLiteral("cgst")), QStringLiteral("₹28.14"));
    EXPECT_EQ(screen->textOf(QStringLiteral("sgst")), QStringLiteral("₹28.14"));
    EXPECT_EQ(screen->textOf(QStringLiteral("roundOff")), QString());
    EXPECT_EQ(screen->textOf(QStringLiteral("totalTax")), QStringLiteral("₹56.28"));
}

// GSTR-1 from the Reports page: the period chosen, the folder asked for (and remembered), the
// files written in a folder of their own, and the outcome told; a shop without a valid GSTIN
// is told what to mend, and a cancelled folder choice leaves the form as it was.
TEST_F(ReportsScreenTest, TheGstReturnIsExportedToAChosenFolder)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-11-03T10:00:00.000"), 118, QStringLiteral("Cash"));
    invoice(QStringLiteral("2025-11-20T10:00:00.000"), 118, QStringLiteral("UPI"));
    t.database.database().exec(QStringLiteral("INSERT INTO shop_profile (id, name, gstin) VALUES (1, 'Gupta "
                                              "Stores', '27AAPFU0939F1ZW')"));
    open();
    const auto exportFor = [&](const QString &folder) {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("exportGstr1")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
        QWidget *dialog = app->overlays()->topPanel();
        auto *period = dialog->findChild<QComboBox *>(QStringLiteral("gstPeriod"));
        EXPECT_EQ(period->currentText(), QStringLiteral("November 2025")); // the month gone by
        EXPECT_EQ(QApplication::focusWidget(), period);
        t.fileDialog.answers = {folder};
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("exportGstReturn")), Qt::LeftButton);
    };
    const auto told = [&](const QString &start) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(start); }))
            << app->messenger()->currentText().toStdString();
        return app->messenger()->currentText();
    };

    exportFor(QString()); // cancelled
    EXPECT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(t.fileDialog.lastFolder, t.paths.documents);
    app->overlays()->dismiss(app->overlays()->topPanel());

    const QString chosen = QDir(t.root.path()).filePath(QStringLiteral("returns"));
    QDir().mkpath(chosen);
    exportFor(chosen);
    EXPECT_TRUE(told(QStringLiteral("❌")).contains(QStringLiteral("does not match"))) << "a wrong check character";
    EXPECT_TRUE(QDir(chosen).isEmpty());

    t.database.database().exec(QStringLiteral("UPDATE shop_profile SET gstin = '27AAPFU0939F1ZV'"));
    app->messenger()->hideCurrent();
    exportFor(chosen);
    EXPECT_EQ(t.fileDialog.lastFolder, chosen); // remembered
    const QString message = told(QStringLiteral("✅"));
    EXPECT_TRUE(message.contains(QStringLiteral("November 2025 (2 invoices)"))) << message.toStdString();
    const QDir files(QDir(chosen).filePath(QStringLiteral("GSTR1_27AAPFU0939F1ZV_112025")));
    EXPECT_TRUE(files.exists(QStringLiteral("b2cs.csv")));
    EXPECT_TRUE(files.exists(QStringLiteral("GSTR1_27AAPFU0939F1ZV_112025.json")));

    // A remembered folder that is gone is not offered: the chooser opens in the documents.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    app->messenger()->hideCurrent();
    exportFor(QString());
    EXPECT_EQ(t.fileDialog.lastFolder, t.paths.documents);
    app->overlays()->dismiss(app->overlays()->topPanel());
}

// A data file that cannot be read is one clear state on the pages that show sales, not a shop
// of ₹0.00: what is wrong, the file, and the way to Settings, where a backup is restored. The
// file is left as it was.
TEST_F(ReportsScreenTest, AnUnreadableDataFileIsSaidPlainly)
{
    t.database.close();
    QFile file(t.database.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray garbage = QByteArray("these are not a shop's sales\n").repeated(300);
    file.write(garbage);
    file.close();
    open();
    for (const int page : {0, 1, 2, 4}) {
        SCOPED_TRACE(page);
        t.container->read(navigationProvider).setIndex(page);
        QWidget *shown = app->homeScreen()->page(page);
        QWidget *card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            card = shown->findChild<QWidget *>(QStringLiteral("dataProblem"));
            return card && card->isVisible();
        }));
        EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("problemFile"))->text().contains(t.database.path()));
        // The shop's words, and SQLite's own only under "Details".
        const QString cause = card->findChild<QLabel *>(QStringLiteral("problemCause"))->text();
        EXPECT_TRUE(cause.startsWith(QStringLiteral("The data file cannot be read"))) << cause.toStdString();
        EXPECT_FALSE(cause.contains(QStringLiteral("not a database"))) << cause.toStdString();
        QLabel *details = card->findChild<QLabel *>(QStringLiteral("problemDetails"));
        ASSERT_NE(details, nullptr);
        EXPECT_FALSE(details->isVisible());
        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("problemDetailsButton")), Qt::LeftButton);
        EXPECT_TRUE(details->isVisible());
        EXPECT_TRUE(details->text().contains(QStringLiteral("file is not a database")))
            << details->text().toStdString();
    }
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QString()); // no figures of nothing
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("openSettings")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.container->read(navigationProvider).index() == 5; }));
    // Settings, where the restore is, says the same where the profile would stand, not blanks.
    QWidget *settings = app->homeScreen()->page(5);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget *card = settings->findChild<QWidget *>(QStringLiteral("dataProblem"));
        return card && card->isVisible();
    }));
    EXPECT_FALSE(settings->findChild<QWidget *>(QStringLiteral("profileCard"))->isVisible());
    EXPECT_EQ(settings->findChild<QWidget *>(QStringLiteral("dataProblem"))
                  ->findChild<QPushButton *>(QStringLiteral("openSettings")),
              nullptr);
    QFile after(t.database.path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), garbage);
}

// A file with a damaged page, found by its check at start: every page, Billing included, shows
// the data-problem card, and nothing is written into the file.
TEST_F(ReportsScreenTest, ADamagedFileStopsEveryPageAndIsNotWritten)
{
    t.database.database().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO customers (name, phone, created_at) SELECT 'Customer ' || i, '', 'x' FROM n"));
    product(5);
    t.database.close();
    {
        QFile file(t.database.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        file.seek((pages / 2) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
    const auto digest = [&] {
        QFile file(t.database.path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray before = digest();
    open();
    for (const int page : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(page);
        t.container->read(navigationProvider).setIndex(page);
        QWidget *shown = app->homeScreen()->page(page);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QWidget *card = shown->findChild<QWidget *>(QStringLiteral("dataProblem"));
            return card && card->isVisible();
        }));
        EXPECT_TRUE(shown->findChild<QLabel *>(QStringLiteral("problemCause"))
                        ->text()
                        .startsWith(QStringLiteral("The shop's data file is damaged")));
    }
    ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
    EXPECT_EQ(digest(), before);
}

// A month with a product sold without an HSN code is not written: the export names the
// product, and "Open" takes the owner to its form on the Stock page, at the HSN code; once it
// has one, the month is written.
TEST_F(ReportsScreenTest, AProductWithoutAnHsnCodeIsOpenedToBeGivenOne)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    Database &db = t.database.database(); // until the window opens
    db.exec(QStringLiteral("INSERT INTO shop_profile (id, name, gstin) VALUES (1, 'Gupta Stores', '27AAPFU0939F1ZV')"));
    db.exec(QStringLiteral("INSERT INTO products (id, name, hsn_code, purchase_price, selling_price, gst_percentage, "
                           "stock_quantity, created_at) VALUES (7, 'गुड़ Jaggery', '', 0.0, 60.0, 0.0, 10, 'x')"));
    invoice(QStringLiteral("2025-11-03T10:00:00.000"), 60, QStringLiteral("Cash"));
    db.exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, gst_amount, "
                           "total, product_name, hsn_code, gst_percentage, unit) SELECT id, 7, 1, 60.0, 0.0, 0.0, "
                           "60.0, 'गुड़ Jaggery', '', 0.0, 'pcs' FROM invoices"));
    open();
    const QString chosen = QDir(t.root.path()).filePath(QStringLiteral("returns"));
    QDir().mkpath(chosen);
    const auto exportNovember = [&] {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("exportGstr1")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
        t.fileDialog.answers = {chosen};
        QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("exportGstReturn")),
                          Qt::LeftButton);
    };
    exportNovember();
    QWidget *needed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        needed = app->overlays()->topPanel();
        return needed && needed->objectName() == QStringLiteral("hsnNeeded");
    }));
    EXPECT_TRUE(QDir(chosen).isEmpty());
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : needed->findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("गुड़ Jaggery"))) << texts.join(QLatin1Char('|')).toStdString();
    auto *openProduct = needed->findChild<QPushButton *>(QStringLiteral("openProduct"));
    ASSERT_NE(openProduct, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), openProduct);
    QTest::keyClick(openProduct, Qt::Key_Space);

    // The Stock page, with the product's form open at its HSN code.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget *top = app->overlays()->topPanel();
        return top && top->objectName() == QStringLiteral("productDialog");
    }));
    EXPECT_EQ(t.container->read(navigationProvider).index(), NavigationNotifier::kStockPage);
    auto *hsn = app->overlays()->topPanel()->findChild<QLineEdit *>(QStringLiteral("HSN Code (Optional)"));
    ASSERT_NE(hsn, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), hsn);
    QTest::keyClicks(hsn, QStringLiteral("1701"));
    QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));

    t.container->read(navigationProvider).setIndex(4);
    exportNovember();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(QStringLiteral("✅")); }))
        << app->messenger()->currentText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen).filePath(QStringLiteral("GSTR1_27AAPFU0939F1ZV_112025/hsn(b2c).csv"))));
}
