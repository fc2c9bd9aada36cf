/*
 * Runs the whole application window over a scratch SQLite database and checks what the Reports
 * page shows and does. A test sets the clock and writes its rows with plain SQL or the shop's
 * repositories, then calls open(), which closes the database, builds the app on the same container
 * and waits until the page has finished loading. After that it reads figures by name, pages
 * through lists or clicks through dialogs, with a fake folder chooser and printer recording what
 * they were asked for. Clock and rows come before open(), because the page loads its first figures
 * there. The later tests go past the page itself, into the GST return files, an unreadable or
 * damaged data file, the Stock page and the Day's Close.
 */
#include "app/my_app.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "services/checkout_service.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/returns_repository.h"
#include "shop/products/products_repository.h"
#include "shop/till/day_book.h"
#include "support/pdf_tools.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Shared ground for the tests: helpers that write rows, and the app that is built over them. The
// helpers write straight to the tables, past the shop's own billing code, so a row holds just what
// the test gave it.
class ReportsScreenTest : public ::testing::Test
{
protected:
    // The timestamp is also the tail of the invoice number, so calls in one test use different
    // times to get different numbers. Tax is fixed at 1.00 CGST and 1.00 SGST whatever the total,
    // so an invoice adds ₹2.00 to the tax figure; a test that needs other taxes writes its own
    // row.
    void invoice(const QString &createdAt, double total, const QString &mode, const SqlValue &name = QString())
    {
        // The values follow the order of the question marks: number, name, total, mode, time.
        // createdAt is therefore passed twice, first for the number and last for created_at.
        t.database.database().execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                           "total, payment_mode, created_at) VALUES ('INV-' || ?, ?, '', 0.0, 1.0, 1.0, ?, ?, ?)"),
            {createdAt, name, total, mode, createdAt});
    }
    // The stock figure names the product too: product(5) writes "P5" with 5 in stock, and a
    // negative number is stored as it is.
    void product(qint64 stock)
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, "
                           "created_at) VALUES ('P' || ?, 0.0, 1.0, 0.0, ?, 'x')"),
            {stock, stock});
    }
    // Call it after the rows are written and the clock is set. It returns nothing because
    // GoogleTest's ASSERT macros need a void function.
    void open()
    {
        // The test's own connection is closed before the app starts on the same file, so
        // references taken from database() earlier are not to be used after this.
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        // 4 is the Reports page's place in the home screen, the same number the tests give to the
        // navigation provider. The cast yields null if another page stands there, which the next
        // line reports.
        screen = qobject_cast<ReportsScreen *>(app->homeScreen()->page(4));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isShowingLoading(); }));
    }
    // The window goes first, while the container it was built on still exists.
    void TearDown() override { app.reset(); }

    // Declared before app, so that it is also destroyed after it: members are destroyed in reverse
    // order, and the app holds on to this object's container.
    TestPlatform t;
    std::unique_ptr<MyApp> app;
    // Points into the app's window and is not owned here; it is null until open() and no longer
    // valid once app is reset.
    ReportsScreen *screen = nullptr;
};

} // namespace

// The one invoice is of the same month but another day, which tells the day's figures from the
// month's: sales, cash and the count stay at zero while the tax does not.
TEST_F(ReportsScreenTest, AnEmptyDayAndTheDayFigures)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-12-01T10:00:00.000"), 40, QStringLiteral("Cash")); // the month, not the day
    open();
    EXPECT_EQ(screen->textOf(QStringLiteral("overview")), QStringLiteral("Overview for Today"));
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QStringLiteral("₹0.00"));
    EXPECT_EQ(screen->textOf(QStringLiteral("invoiceCount")), QStringLiteral("0"));
    EXPECT_EQ(screen->textOf(QStringLiteral("cash")), QStringLiteral("₹0.00"));
    // The online line has no text here, rather than ₹0.00. It gets a figure when an "Online" bill
    // is in view, as the all-time part of RoundsPagesAndSwitchesToAllTime shows.
    EXPECT_EQ(screen->textOf(QStringLiteral("online")), QString()) << "bills are paid in cash or by UPI";
    // The tax covers the month: the invoice of 1 December brings 1.00 CGST and 1.00 SGST, though
    // the day itself sold nothing.
    EXPECT_EQ(screen->textOf(QStringLiteral("totalTax")), QStringLiteral("₹2.00"));
    EXPECT_EQ(screen->textOf(QStringLiteral("noTransactions")), QStringLiteral("No transactions recorded."));
    EXPECT_EQ(screen->textOf(QStringLiteral("RecentTransactionsSubtitle")), QStringLiteral("Invoices made today"));
    EXPECT_EQ(screen->textOf(QStringLiteral("wellStocked")), QStringLiteral("All items are well stocked!"));
}

// Low stock in its unit: 4.75 kg of rice is "4.750 kg Left", not "4 Left"; 600 g is not low.
TEST_F(ReportsScreenTest, LowStockIsSaidInItsUnit)
{
    // Three units side by side. The bare numbers would mislead: 600 is large but in grams, and
    // 4.75 is a fraction that a whole-number display would cut.
    t.database.database().exec(QStringLiteral(
        "INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, created_at, "
        "unit) VALUES ('Rice', 0.0, 50.0, 0.0, 4.75, 'x', 'kg'), ('Hing', 0.0, 5.0, 0.0, 600, 'x', 'g'), "
        "('Pens', 0.0, 5.0, 0.0, 3, 'x', 'pcs')"));
    open();
    QStringList chips;
    // The chips are found by how their text ends, so a label of another kind ending in " Left"
    // would be collected too.
    for (QLabel *chip : screen->findChildren<QLabel *>()) {
        if (chip->text().endsWith(QStringLiteral(" Left")))
            chips << chip->text();
    }
    // Sorting makes the comparison independent of the order in which the widgets are found.
    // Comparing the whole list also proves that Hing has no chip.
    chips.sort();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("3 Left"), QStringLiteral("4.750 kg Left")}));
}

// Eleven invoices fall on the day and two in an earlier year, so the day fills one page of ten and
// one row of the next. The day's sum is 100.50 + 200 + 9 × 1 = 309.50, of which 300.50 is cash.
TEST_F(ReportsScreenTest, RoundsPagesAndSwitchesToAllTime)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    // The name is given as an SqlValue without a value; the row is expected to read "Walk-in
    // Customer" further down.
    invoice(QStringLiteral("2025-12-14T08:00:00.000"), 100.5, QStringLiteral("Cash"), SqlValue());
    invoice(QStringLiteral("2025-12-14T08:30:00.000"), 200, QStringLiteral("Cash"));
    // The minutes run from 09:00 to 09:08, so the last one written is the newest of the day and
    // must head the list.
    for (int i = 0; i < 9; ++i)
        invoice(QStringLiteral("2025-12-14T09:0%1:00.000").arg(i), 1, QStringLiteral("UPI"));
    invoice(QStringLiteral("2024-01-01T09:00:00.000"), 7, QStringLiteral("Online"));
    invoice(QStringLiteral("2024-01-02T09:00:00.000"), 5, QStringLiteral("Card"));
    // Seven products, from 5 down to one below zero, are enough to need a second low-stock page.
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
    // The newest come first, so the day's earliest invoice, at 08:00, is the one left over for
    // page two.
    const QStringList last = screen->transactionRows();
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0], QStringLiteral("INV-2025-12-14T08:00:00.000 | 08:00 AM | Walk-in Customer | Cash | ₹100.50"));

    screen->toggleMode(); // all time: the first page of everything; the low-stock page stays
    EXPECT_TRUE(screen->showsAllTime());
    EXPECT_EQ(screen->transactionsPage(), 0);
    EXPECT_EQ(screen->lowStockPage(), 1);
    EXPECT_EQ(screen->textOf(QStringLiteral("overview")), QStringLiteral("Overview for All Time"));
    // The all-time view brings in the "Online" bill of ₹7, and the line that was empty for the day
    // has its figure.
    EXPECT_EQ(screen->textOf(QStringLiteral("online")), QStringLiteral("₹7.00")); // "Card" counts on no card
    // 11 of the day and 2 of 2024.
    EXPECT_EQ(screen->textOf(QStringLiteral("invoiceCount")), QStringLiteral("13"));
    // 309.50 + 7 + 5 = 321.50: the "Card" bill is part of the total even though no payment figure
    // takes it in.
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QStringLiteral("₹321.50"));
    // With several days in one list the row's time carries its date as well, where the day view
    // showed the time alone.
    EXPECT_TRUE(screen->transactionRows().first().contains(QStringLiteral("14 Dec, 09:08 AM")));
}

// Every cell of a row, the payment mode's too, carries the row's line; a mode's tag has the
// colours it has on the Invoices page.
TEST_F(ReportsScreenTest, EveryCellOfARowHasItsLine)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    invoice(QStringLiteral("2025-12-14T08:00:00.000"), 10, QStringLiteral("UPI"));
    open();
    // Lets pending layout and paint events run, so the cells have their final size when they are
    // grabbed.
    QCoreApplication::processEvents();
    for (int c = 0; c < 5; ++c) {
        // In column 3 the name tx_1_3 belongs to the mode's tag, a label inside the cell. The line
        // is drawn by the cell around it, so that one is looked up instead.
        const QString name = c == 3 ? QStringLiteral("tx_1_3_cell") : QStringLiteral("tx_1_%1").arg(c);
        auto *cell = screen->findChild<QWidget *>(name);
        ASSERT_NE(cell, nullptr) << name.toStdString();
        const QImage shot = cell->grab().toImage();
        // The middle of the bottom pixel row, where the line runs. The position is taken from the
        // image and not from the widget, so it also holds on a screen with scaled pixels.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 1), QColor(0xF0, 0xF0, 0xF0)) << c;
    }
    auto *tag = screen->findChild<QLabel *>(QStringLiteral("tx_1_3"));
    const QImage shot = tag->grab().toImage();
    // Two pixels below the top edge, to meet the tag's background and not its letters.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), AppTheme::modeTint(QStringLiteral("UPI")));
}

// A page kept from a longer list becomes the shorter list's last: another day never shows
// "No transactions recorded." for invoices it has.
TEST_F(ReportsScreenTest, ThePageStaysWithinAShorterList)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    // The minute is padded to two digits, so i = 7 gives 09:07. With ten rows to a page, 25
    // invoices make three pages, the last of five.
    for (int i = 0; i < 25; ++i)
        invoice(QStringLiteral("2025-12-14T09:%1:00.000").arg(i, 2, 10, QLatin1Char('0')), 1, QStringLiteral("UPI"));
    invoice(QStringLiteral("2025-12-13T09:00:00.000"), 7, QStringLiteral("Cash"));
    open();
    // Two steps from page index 0 lead to index 2, the last page of the longer list.
    screen->nextTransactionsPage();
    screen->nextTransactionsPage();
    EXPECT_EQ(screen->textOf(QStringLiteral("transactionsPagerText")), QStringLiteral("3 / 3"));

    // The date is changed through the provider, without the date picker. The future ends when the
    // new day has been loaded, so the checks below do not meet the old list.
    QFuture<void> changed = t.container->read(reportsProvider).changeDate(QDateTime(QDate(2025, 12, 13), QTime(0, 0)));
    ASSERT_TRUE(waitFor(changed));
    // Index 2 does not exist in a list of one invoice, so the page falls back to 0, the last page
    // that list has.
    EXPECT_EQ(screen->transactionsPage(), 0);
    ASSERT_EQ(screen->transactionRows().size(), 1);
    EXPECT_TRUE(screen->transactionRows()[0].contains(QStringLiteral("₹7.00")));
}

// The mode button does not look like the buttons beside it: "All Time" is no second Refresh,
// "Show Daily" no second Select Date.
TEST_F(ReportsScreenTest, TheModeButtonHasAnIconOfItsOwn)
{
    open();
    // Finds a button by its text and returns its icon as an 18-pixel image, so icons are compared
    // by how they look and not by name. A missing button is reported with ADD_FAILURE, since an
    // ASSERT cannot stand in a function that returns a value.
    const auto look = [&](const QString &text) {
        for (QPushButton *button : screen->findChildren<QPushButton *>())
            if (button->text() == text)
                return button->icon().pixmap(18).toImage();
        ADD_FAILURE() << "no button " << text.toStdString();
        return QImage();
    };
    EXPECT_NE(look(QStringLiteral("All Time")), look(QStringLiteral("Refresh")));
    EXPECT_NE(look(QStringLiteral("All Time")), look(QStringLiteral("Select Date")));
    // Switching the mode changes the same button's text from "All Time" to "Show Daily", which is
    // why it is looked up by the new text from here on.
    screen->toggleMode();
    EXPECT_NE(look(QStringLiteral("Show Daily")), look(QStringLiteral("Select Date")));
    EXPECT_NE(look(QStringLiteral("Show Daily")), look(QStringLiteral("Refresh")));
}

// The GST panel adds up as a reader adds it, with no round-off line: the liability is the two
// halves as shown (an older bill's unrounded halves round alike).
TEST_F(ReportsScreenTest, TheGstPanelAddsUp)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    // Written by hand because invoice() fixes the taxes at 1.00. The halves have four decimals:
    // 400 + 28.1375 + 28.1375 = 456.275.
    t.database.database().exec(
        QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                       "total, payment_mode, created_at) VALUES ('INV-9', '', '', 400.0, 28.1375, 28.1375, 456.275, "
                       "'Cash', '2025-12-14T08:00:00.000')"));
    open();
    EXPECT_EQ(screen->textOf(QStringLiteral("cgst")), QStringLiteral("₹28.14"));
    EXPECT_EQ(screen->textOf(QStringLiteral("sgst")), QStringLiteral("₹28.14"));
    EXPECT_EQ(screen->textOf(QStringLiteral("roundOff")), QString());
    // 28.14 + 28.14 = 56.28, the sum of the two amounts as printed above it. The stored halves add
    // up to 56.275, which is not what a reader would get from the panel.
    EXPECT_EQ(screen->textOf(QStringLiteral("totalTax")), QStringLiteral("₹56.28"));
}

// GSTR-1 from the Reports page: the period chosen, the folder asked for (and remembered), the
// files written in a folder of their own, and the outcome told; a shop without a valid GSTIN
// is told what to mend, and a cancelled folder choice leaves the form as it was.
TEST_F(ReportsScreenTest, TheGstReturnIsExportedToAChosenFolder)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
    // Both invoices are in November, the month before the clock's, which is the period the form
    // proposes.
    invoice(QStringLiteral("2025-11-03T10:00:00.000"), 118, QStringLiteral("Cash"));
    invoice(QStringLiteral("2025-11-20T10:00:00.000"), 118, QStringLiteral("UPI"));
    // The last character of this GSTIN does not agree with the ones before it. The test later
    // changes that single character, and the export then goes through.
    t.database.database().exec(QStringLiteral("INSERT INTO shop_profile (id, name, gstin) VALUES (1, 'Gupta "
                                              "Stores', '27AAPFU0939F1ZW')"));
    open();
    // One run through the export form: open it, check the month it proposes and where the focus
    // is, then press export. It waits for exactly one overlay, so an earlier form has to be gone
    // before it is called. An empty folder plays the part of a cancelled choice.
    const auto exportFor = [&](const QString &folder) {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("exportGstr1")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
        QWidget *dialog = app->overlays()->topPanel();
        auto *period = dialog->findChild<QComboBox *>(QStringLiteral("gstPeriod"));
        EXPECT_EQ(period->currentText(), QStringLiteral("November 2025")); // the month gone by
        EXPECT_EQ(QApplication::focusWidget(), period);
        // Set before the click, because the click is what asks for a folder.
        t.fileDialog.answers = {folder};
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("exportGstReturn")), Qt::LeftButton);
    };
    // Waits for a message that begins with the given mark and returns it whole. If it does not
    // come, the failure prints the message that stood there instead.
    const auto told = [&](const QString &start) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(start); }))
            << app->messenger()->currentText().toStdString();
        return app->messenger()->currentText();
    };

    exportFor(QString()); // cancelled
    // The form is still open after the cancelled choice. With no folder chosen so far, the chooser
    // had opened in the documents.
    EXPECT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(t.fileDialog.lastFolder, t.paths.documents);
    // The kept form is closed by hand, so that the next run finds itself with one overlay and not
    // two.
    app->overlays()->dismiss(app->overlays()->topPanel());

    const QString chosen = QDir(t.root.path()).filePath(QStringLiteral("returns"));
    // The folder has to exist: the end of this test shows that a missing one is not offered again.
    QDir().mkpath(chosen);
    exportFor(chosen);
    EXPECT_TRUE(told(QStringLiteral("❌")).contains(QStringLiteral("does not match"))) << "a wrong check character";
    // The refusal comes before anything is written: not even an empty folder for the return is
    // left behind.
    EXPECT_TRUE(QDir(chosen).isEmpty());

    t.database.database().exec(QStringLiteral("UPDATE shop_profile SET gstin = '27AAPFU0939F1ZV'"));
    // Takes the refusal off the screen, so that the next wait can only be met by a new message.
    app->messenger()->hideCurrent();
    exportFor(chosen);
    // The folder was chosen in the run that ended in a refusal, so it is remembered from the
    // choice itself and not from a successful export.
    EXPECT_EQ(t.fileDialog.lastFolder, chosen); // remembered
    const QString message = told(QStringLiteral("✅"));
    EXPECT_TRUE(message.contains(QStringLiteral("November 2025 (2 invoices)"))) << message.toStdString();
    // The folder's name is built from the GSTIN and the period as month and year: November 2025
    // gives 112025. The JSON file inside bears the same name.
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
    // The connection is closed before its file is overwritten from outside.
    t.database.close();
    QFile file(t.database.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Text is written instead of leaving the file empty, because SQLite takes an empty file for a
    // new database. These 8,700 bytes do not begin with SQLite's header, so reading them fails.
    const QByteArray garbage = QByteArray("these are not a shop's sales\n").repeated(300);
    file.write(garbage);
    file.close();
    open();
    // Page 3 is not visited here; ADamagedFileStopsEveryPageAndIsNotWritten goes through it as
    // well.
    for (const int page : {0, 1, 2, 4}) {
        SCOPED_TRACE(page);
        t.container->read(navigationProvider).setIndex(page);
        QWidget *shown = app->homeScreen()->page(page);
        // Kept outside the wait so that the checks below work on the card the wait found. It is
        // looked up again at each try, since it may appear only after the page has tried to load.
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
        // The details start hidden on every page visited and are opened by the click, so they are
        // checked on both sides of it.
        EXPECT_FALSE(details->isVisible());
        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("problemDetailsButton")), Qt::LeftButton);
        EXPECT_TRUE(details->isVisible());
        EXPECT_TRUE(details->text().contains(QStringLiteral("file is not a database")))
            << details->text().toStdString();
    }
    EXPECT_EQ(screen->textOf(QStringLiteral("totalSales")), QString()); // no figures of nothing
    // The loop ended on page 4, so the Reports page is on show and its button can be clicked.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("openSettings")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.container->read(navigationProvider).index() == 6; }));
    // Settings, where the restore is, says the same where the profile would stand, not blanks.
    QWidget *settings = app->homeScreen()->page(6);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget *card = settings->findChild<QWidget *>(QStringLiteral("dataProblem"));
        return card && card->isVisible();
    }));
    EXPECT_FALSE(settings->findChild<QWidget *>(QStringLiteral("profileCard"))->isVisible());
    // On Settings the card has no button leading to Settings, since the reader is already there.
    EXPECT_EQ(settings->findChild<QWidget *>(QStringLiteral("dataProblem"))
                  ->findChild<QPushButton *>(QStringLiteral("openSettings")),
              nullptr);
    // Read again from the disk and compared byte for byte: starting the app and walking the pages
    // must not have repaired, replaced or extended the file.
    QFile after(t.database.path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), garbage);
}

// A file with a damaged page, found by its check at start: every page, Billing included, shows
// the data-problem card, and nothing is written into the file.
TEST_F(ReportsScreenTest, ADamagedFileStopsEveryPageAndIsNotWritten)
{
    // The recursive query writes 3,000 customers, so that the file has many pages and its middle
    // lies far from the header.
    t.database.database().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO customers (name, phone, created_at) SELECT 'Customer ' || i, '', 'x' FROM n"));
    product(5);
    // Closed before the file is changed underneath, so no open connection holds pages from before
    // the damage.
    t.database.close();
    {
        QFile file(t.database.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Counts in steps of 4096 bytes, SQLite's default page size. Whole-number division keeps
        // the offset on a page boundary: a file of 204,800 bytes has 50 pages, and the one at
        // offset 102,400 is overwritten. The header at the front stays intact, so the file still
        // opens as a database and the damage has to be found by checking.
        const qint64 pages = file.size() / 4096;
        file.seek((pages / 2) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
    // The whole content of the file, not a checksum, so that a change of a single byte shows.
    const auto digest = [&] {
        QFile file(t.database.path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    // Taken after the damage and before the app starts: this is the state that must survive.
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
    // Work still queued in the data service could write after the pages are drawn, so the file is
    // compared once the service is idle.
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
    // The id is fixed at 7 so that the bill's line below can name the product.
    db.exec(QStringLiteral("INSERT INTO products (id, name, hsn_code, purchase_price, selling_price, gst_percentage, "
                           "stock_quantity, created_at) VALUES (7, 'गुड़ Jaggery', '', 0.0, 60.0, 0.0, 10, 'x')"));
    invoice(QStringLiteral("2025-11-03T10:00:00.000"), 60, QStringLiteral("Cash"));
    // The invoice's id comes from a SELECT over the invoices table. That gives one line because
    // there is one invoice; a second invoice written before this would get a line too. The line
    // keeps its own copy of the name and of the empty HSN code.
    db.exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, gst_amount, "
                           "total, product_name, hsn_code, gst_percentage, unit) SELECT id, 7, 1, 60.0, 0.0, 0.0, "
                           "60.0, 'गुड़ Jaggery', '', 0.0, 'pcs' FROM invoices"));
    open();
    const QString chosen = QDir(t.root.path()).filePath(QStringLiteral("returns"));
    QDir().mkpath(chosen);
    // Opens the form and exports the month it proposes, November by the clock set above. It is
    // used twice, before and after the product has its code, and needs no other overlay to be
    // open.
    const auto exportNovember = [&] {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("exportGstr1")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
        t.fileDialog.answers = {chosen};
        QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("exportGstReturn")),
                          Qt::LeftButton);
    };
    exportNovember();
    QWidget *needed = nullptr;
    // The form gives way to another panel, so the wait goes by the panel's name and not by how
    // many there are. There may be no panel for a moment in between, hence the test for null.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        needed = app->overlays()->topPanel();
        return needed && needed->objectName() == QStringLiteral("hsnNeeded");
    }));
    EXPECT_TRUE(QDir(chosen).isEmpty());
    // Gathers the text of the panel's labels, so the product can be looked for without knowing
    // which label names it; the list is also printed if it is missing.
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : needed->findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("गुड़ Jaggery"))) << texts.join(QLatin1Char('|')).toStdString();
    auto *openProduct = needed->findChild<QPushButton *>(QStringLiteral("openProduct"));
    ASSERT_NE(openProduct, nullptr);
    // With the focus already on the button, the space bar is enough to press it: the way to the
    // product works without a mouse.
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
    // The focus is on the HSN field as soon as the form opens, ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), hsn);
    QTest::keyClicks(hsn, QStringLiteral("1701"));
    QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // Saving closes the form and leaves no overlay, which the second export relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));

    // "Open" had moved the app to the Stock page, so the test returns to Reports before it clicks
    // there again.
    t.container->read(navigationProvider).setIndex(4);
    // The test has changed the product and not the old bill; that is enough for the month to be
    // written.
    exportNovember();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(QStringLiteral("✅")); }))
        << app->messenger()->currentText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen).filePath(QStringLiteral("GSTR1_27AAPFU0939F1ZV_112025/hsn(b2c).csv"))));
}

// The worked day through the Day's Close: a float of ₹2,000; ₹1,500 in cash; ₹1,000 as ₹700 cash
// and ₹300 UPI; ₹800 by UPI; a ₹200 cash refund; then ₹100 taken out for tea and ₹3,850 counted
// by denomination. The screen and the printed Z report say ₹3,900 expected and ₹50 short; the
// kept report prints again the same.
TEST_F(ReportsScreenTest, TheDaysCloseCountsTheDrawerAndPrintsTheZReport)
{
    t.clock.time = QDateTime(QDate(2026, 12, 18), QTime(21, 0));
    // The same name is used for this machine, the opened day, the bills and the credit note, so
    // that they belong to one drawer.
    CounterName::keep(&t.preferences, QStringLiteral("Counter 1"));
    const QString counter = QStringLiteral("Counter 1");
    DatabaseHelper &db = t.database;
    db.database().exec(QStringLiteral("INSERT INTO shop_profile (id, name, address) VALUES (1, 'गुप्ता स्टोर्स', "
                                      "'12 MG Road, Pune')"));
    const QDateTime morning(QDate(2026, 12, 18), QTime(9, 0));
    // Money is passed in paise here: 200000 is the float of ₹2,000. The day opens at 9:00, before
    // the first sale.
    DayBook::open(db.connection(), counter, 200000, morning);
    int minute = 0;
    // Makes one product, sells the given quantity of it and records the bill, returning it with
    // its id. The parts are in paise and add up to price × quantity.
    const auto sell = [&](double price, double quantity, const QList<Payment> &parts) {
        Product p;
        p.name = QStringLiteral("Item %1").arg(minute);
        p.sellingPrice = price;
        p.stockQuantity = 10;
        p.id = ProductsRepository(db, t.clock).addProduct(p);
        CartState cart;
        cart.items << InvoiceItem::priced(p, quantity);
        // A single part gives the bill its own mode; more than one makes it a split bill, whose
        // parts say how much went into the drawer.
        cart.paymentMode = parts.size() == 1 ? parts.front().mode : Payments::kSplit;
        cart.parts = parts;
        // The minute is raised before it is used, so the first sale is at 9:01 and the bills
        // follow one another by a minute. The time is passed in microseconds, hence the factor of
        // 1000.
        Invoice invoice = CheckoutService::invoiceFor(cart, morning.addSecs(60 * ++minute).toMSecsSinceEpoch() * 1000,
                                                      QStringLiteral("QM"));
        invoice.counter = counter;
        return BillingRepository(db).record(invoice);
    };
    // The drawer gains the 150000 paise of the sale; the 200000 beside it does not enter the
    // expected cash.
    sell(1500, 1, {Payment{Payments::kCash, 150000, 200000}});
    sell(1000, 1, {Payment{Payments::kCash, 70000, std::nullopt}, Payment{Payments::kUpi, 30000, std::nullopt}});
    // Four pieces at ₹200 make ₹800. The bill is kept because the refund needs its id.
    const Invoice bowls = sell(200, 4, {Payment{Payments::kUpi, 80000, std::nullopt}});
    // Quantities are in thousandths, so 1000 is one piece of the four, worth ₹200. It is sold by
    // UPI but paid back in cash, so it lowers the drawer and leaves the UPI figure alone.
    ReturnRequest back{*bowls.id,
                       {{CreditNotes::returnable(db.connection(), *bowls.id).front().invoiceItemId, 1000}},
                       Payments::kCash,
                       QStringLiteral("Chipped"),
                       morning.addSecs(3600).toMSecsSinceEpoch() * 1000};
    back.counter = counter;
    ReturnsRepository(db).record(back);
    open();

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("daysClose")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QWidget *dialog = app->overlays()->topPanel();
    // Returns an empty text when the figure is not there yet, so it can be polled while the dialog
    // loads.
    const auto figure = [&](const char *label) {
        auto *value = dialog->findChild<QLabel *>(QStringLiteral("figure_") + QLatin1String(label));
        return value ? value->text() : QString();
    };
    const auto status = [&] { return dialog->findChild<QLabel *>(QStringLiteral("tillStatus"))->text(); };
    // 2,000 float + 1,500 + 700 cash − 200 refund = 4,000. The UPI parts do not touch the drawer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure("Expected cash") == QStringLiteral("₹4,000.00"); }))
        << figure("Expected cash").toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("Counter 1: the day is open since 18 Dec 2026, 9:00 AM")))
        << status().toStdString();
    EXPECT_EQ(figure("Opening float"), QStringLiteral("₹2,000.00"));
    // 1,500 + 1,000 + 800: sales are counted before refunds, which have a line of their own on the
    // report.
    EXPECT_EQ(figure("Total sales"), QStringLiteral("₹3,300.00"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("figuresTitle"))->text(), QStringLiteral("X Report"));
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("openDay"))->isEnabled());

    // ₹100 out for tea; taking out more than the drawer holds is refused with why.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cashInOut")), Qt::LeftButton);
    auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("cashAmount"));
    // The comma is accepted as part of the amount: the refusal quotes ₹5,000.00.
    QTest::keyClicks(amount, QStringLiteral("5,000"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cashReason")), QStringLiteral("Bank"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmCash")), Qt::LeftButton);
    auto *problem = dialog->findChild<QLabel *>(QStringLiteral("tillProblem"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return problem->isVisible(); }));
    EXPECT_EQ(problem->text(), QStringLiteral("₹5,000.00 cannot be taken out: the drawer should hold only ₹4,000.00."));
    // The form stays open after the refusal and is corrected in place, this time with the rupee
    // sign in the amount and Return in place of the button.
    amount->setText(QStringLiteral("₹100"));
    amount->setFocus();
    dialog->findChild<QLineEdit *>(QStringLiteral("cashReason"))->setText(QStringLiteral("Tea"));
    QTest::keyClick(amount, Qt::Key_Return);
    // 4,000 − 100 = 3,900, which also shows that the refused ₹5,000 was not recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure("Expected cash") == QStringLiteral("₹3,900.00"); }))
        << problem->text().toStdString() << " / " << figure("Expected cash").toStdString();
    EXPECT_EQ(figure("Out: Tea"), QStringLiteral("-₹100.00"));

    // The count, by denomination, against the cash expected as it is typed.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeDay")), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("count2000"));
    // A count that is not a whole number replaces the sums with a message naming its denomination,
    // so no total is shown that leaves it out.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("count10")), QStringLiteral("x"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("countSums"))->text(),
              QStringLiteral("₹10: type how many notes or coins, a whole number from 0."));
    dialog->findChild<QLineEdit *>(QStringLiteral("count10"))->clear();
    // A space is as good as an empty field: no count has begun, so there is neither a counted sum
    // nor a shortage yet.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("count2000")), QStringLiteral(" "));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("countSums"))->text(),
              QStringLiteral("Expected cash: ₹3,900.00"));
    // 7 × 500 + 200 + 100 + 50 = 3,850, which is 50 below the 3,900 expected. Denominations left
    // blank count as none.
    for (const auto &[note, pieces] : {std::pair{500, "7"}, {200, "1"}, {100, "1"}, {50, "1"}})
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("count%1").arg(note)), QLatin1String(pieces));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("countSums"))->text(),
              QStringLiteral("Expected cash: ₹3,900.00 · Counted: ₹3,850.00 · Difference: Shortage ₹50.00"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmClose")), Qt::LeftButton);
    // Closing the day puts a choice of paper on top. The dialog stays beneath it, and its figures
    // are read while the choice is open.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->topPanel()->findChild<QAbstractButton *>(QStringLiteral("Thermal Receipt (80mm)"));
    }));
    EXPECT_EQ(figure("Difference"), QStringLiteral("Shortage ₹50.00"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("figuresTitle"))->text(), QStringLiteral("Z Report"));
    QTest::mouseClick(
        app->overlays()->topPanel()->findChild<QAbstractButton *>(QStringLiteral("Thermal Receipt (80mm)")),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1; }));
    // The job's name joins the counter and the date, with the space in "Counter 1" turned into a
    // hyphen.
    EXPECT_EQ(t.printer.jobs.back().name, QStringLiteral("Z_Report_Counter-1-2026-12-18"));
    // Runs of spaces and line ends become one space, so a label and its amount can be looked for
    // as one phrase.
    const QString paper = readPdf(t.printer.jobs.back().bytes).text.simplified();
    // Cash is 1,500 + 700 and UPI is 300 + 800, together the 3,300 of sales. The split bill is
    // therefore divided between the two, yet counts once among the three bills.
    for (const char *printed :
         {"गुप्ता स्टोर्स", "Z REPORT", "Counter Counter 1", "Opening float ₹2,000.00", "Cash ₹2,200.00", "UPI ₹1,100.00",
          "Card ₹0.00", "Total sales ₹3,300.00", "Total refunds ₹200.00", "Out: Tea -₹100.00",
          "Expected cash ₹3,900.00", "₹500 × 7 ₹3,500.00", "Counted cash ₹3,850.00", "Difference Shortage ₹50.00",
          "Bills 3", "QM/26-27/000001 to QM/26-27/000003", "Credit notes 1", "CN/26-27/000001"})
        EXPECT_TRUE(paper.contains(QString::fromUtf8(printed))) << printed << "\n" << paper.toStdString();

    // Closed: nothing more goes in; the kept Z report prints again the same.
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("cashInOut"))->isEnabled());
    // The closed day reverses the buttons: no more cash in or out, but a new day may be opened.
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("openDay"))->isEnabled());
    auto *kept = dialog->findChild<QListWidget *>(QStringLiteral("keptDays"));
    ASSERT_EQ(kept->count(), 1);
    // Reprinting works on the selected day, so the row is chosen first.
    kept->setCurrentRow(0);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("reprintZ")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->topPanel()->findChild<QAbstractButton *>(QStringLiteral("Professional Invoice (A4)"));
    }));
    QTest::mouseClick(
        app->overlays()->topPanel()->findChild<QAbstractButton *>(QStringLiteral("Professional Invoice (A4)")),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 2; }));
    // The second print is on A4 where the first was a receipt, so the two are compared by their
    // figures and not byte by byte.
    const QString again = readPdf(t.printer.jobs.back().bytes).text.simplified();
    EXPECT_TRUE(again.contains(QStringLiteral("Difference Shortage ₹50.00"))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("Expected cash ₹3,900.00")));
}
