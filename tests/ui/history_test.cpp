/*
 * Drives the invoice history page inside the running app with mouse and keyboard events, then
 * checks the table, the dialogs, the print jobs and the database. The fixture writes four invoices
 * to the database before the app starts, so the tests can name rows by position and expect exact
 * amounts. From a table row the path leads to a details dialog, and from there to a print layout
 * chooser or a return dialog; the overlay host's count tells how many of these are open. Loading,
 * printing and database work finish later than the click that starts them, so the tests wait for a
 * visible result before going on. The last but one test needs no window: it compares the model's
 * filter with a plain row-by-row search over 6000 invoices.
 */
#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_history_model.h"
#include "shop/reports/reports_repository.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/billing/invoice_history_screen.h"
#include "ui/home/home_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Holds the platform, the app built on it and a pointer to the history page. A test begins with
// the page loaded and no filter set, its rows being invoices 3, 4, 2, 1 from the top, newest
// first. Row numbers in the tests rest on that order, so a change to the dates in SetUp moves
// them.
class HistoryTest : public ::testing::Test
{
protected:
    // Fills the database, starts the app on it and goes to page 2. The order matters: rows written
    // after the app has loaded its list would need a refresh, as the test with 200 extra invoices
    // shows. The ASSERTs at the end stop a test body from running against a page that did not
    // load.
    void SetUp() override
    {
        // Product 1 starts with a stock of 5. The invoices below are plain INSERTs that leave
        // stock alone, so taking one piece back must give 6.
        SqlConnection &db = t.database.database();
        db.exec(QStringLiteral("INSERT INTO products (id, name, purchase_price, selling_price, gst_percentage, "
                               "stock_quantity, created_at) VALUES (1, 'Soap', 0.0, 100.0, 18.0, 5, 'x')"));
        // Each row covers a case: a full customer, empty strings, NULLs, and a phone of "N/A" with
        // a name in mixed case. The dates are not in insert order and span two years, so sorting
        // and the month and year filters have something to separate.
        const struct
        {
            const char *number;
            const char *name; // nullptr for NULL
            const char *phone;
            const char *created;
            const char *mode;
            double total;
        } invoices[] = {
            {"INV-1700000000001", "Asha Rao", "98450", "2023-05-02T10:00:00.000", "Cash", 100},
            {"INV-1700000000002", "", "", "2024-05-17T14:03:00.000", "UPI", 234.2},
            {"INV-1700000000003", nullptr, nullptr, "2024-06-01T09:00:00.000", "Cash", 50},
            {"INV-1700000000004", "RAVI kumar", "N/A", "2024-05-20T18:30:00.000", "Online", 10},
        };
        // A null pointer becomes a default SqlValue, which is bound as NULL, and an empty string
        // stays an empty string; the page has to treat both as no name. Subtotal and tax are the
        // same 200.0 and 16.2 + 16.2 for all four, so these header figures do not agree with the
        // lines added below.
        for (const auto &i : invoices)
            db.execute(
                QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, "
                               "cgst, sgst, total, payment_mode, created_at) VALUES (?, ?, ?, 200.0, 16.2, 16.2, "
                               "?, ?, ?)"),
                {QString::fromLatin1(i.number), i.name ? SqlValue(QString::fromUtf8(i.name)) : SqlValue(),
                 i.phone ? SqlValue(QString::fromLatin1(i.phone)) : SqlValue(), i.total, QString::fromLatin1(i.mode),
                 QString::fromLatin1(i.created)});
        // The lines refer to invoice 2 by id, which counts on ids being given in insert order from
        // 1. First line: 2 x (100.00 - 5.00) = 190.00, 18% of it is 34.20, together 224.20. The
        // second adds 10.00 without tax, which makes the stored total of 234.20.
        db.exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, "
                               "gst_amount, total, product_name, hsn_code, gst_percentage) VALUES "
                               "(2, 1, 2, 100.0, 5.0, 34.2, 224.2, 'Soap', '3401', 18.0), "
                               "(2, 1, 1, 10.0, 0.0, 0.0, 10.0, 'Soap', '3401', 0.0)"));
        // Invoice 4 is an older ten-line sale with a discount, stored unrounded: its lines'
        // figures (0.90 taxable, under half a paisa of tax each) make 9.00, not the stored 9.055.
        for (int line = 0; line < 10; ++line)
            db.exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, "
                                   "gst_amount, total, product_name, gst_percentage) VALUES "
                                   "(4, 1, 1, 1.0, 0.1, 0.0055, 0.9055, 'Toffee', 0.61)"));
        // Replaces the shared header figures of invoice 4 with the unrounded sums of its ten
        // lines: 10 x 0.9055 = 9.055, and a tax of 0.055 split into two halves of 0.0275.
        db.exec(QStringLiteral("UPDATE invoices SET subtotal = 10.0, cgst = 0.0275, sgst = 0.0275, total = 9.055 "
                               "WHERE id = 4"));
        // The connection used for seeding is closed before the app starts. From here on the
        // fixture's tests reach the database through databaseThread, not from the test's own
        // thread.
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        // Pages are numbered from 0 in the navigation state and in page(), so 2 is the history
        // page here and Ctrl+3 in the keyboard test.
        t.container->read(navigationProvider).setIndex(2);
        screen = qobject_cast<InvoiceHistoryScreen *>(app->homeScreen()->page(2));
        ASSERT_NE(screen, nullptr);
        // The list is loaded after the page is shown. Without this wait a test could look at a
        // table that has no rows yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isShowingTable(); }));
    }
    // The app refers to the container inside t, so it has to go first. The screen pointer belongs
    // to the app and dangles after this line.
    void TearDown() override { app.reset(); }

    // Gives the last digit of each shown invoice number, top to bottom. That is enough to tell the
    // four seeded invoices apart: INV-1700000000003 becomes "3". With more invoices in the table
    // the digits would no longer be unique.
    QStringList numbers() const
    {
        QStringList shown;
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            shown << screen->model()->index(r, InvoiceHistoryModel::Number).data().toString().right(1);
        return shown;
    }

    // Real mouse input, through the window as a pointer would give it.
    void clickAt(const QWidget *widget, QPoint at) const
    {
        // The event goes to the window and not to the widget, so Qt decides which widget lies on
        // top at that point and an overlay can catch it. The widget has to be a descendant of the
        // app for mapTo to work.
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, widget->mapTo(app.get(), at));
    }
    // Gives the centre of the row's first cell in window coordinates, ready for clickAt.
    // visualRect answers in viewport coordinates, hence the mapping, and the row has to be
    // scrolled into view for the point to lie on it.
    QPoint rowCentre(int row) const
    {
        return screen->table()->viewport()->mapTo(app.get(),
                                                  screen->table()->visualRect(screen->model()->index(row, 0)).center());
    }
    // Waits until the number of open overlays is exactly count, and gives false on timeout. It is
    // also used with 0 to wait for closing. It returns at once if the count already fits, so it
    // says nothing about which panel is on top.
    bool opens(int count) const
    {
        return QTest::qWaitFor([&] { return app->overlays()->count() == count; });
    }

    // Declared before app, so it is also destroyed after it.
    TestPlatform t;
    std::unique_ptr<MyApp> app;
    // Not owned; the page lives as long as the app does.
    InvoiceHistoryScreen *screen = nullptr;
};

} // namespace

TEST_F(HistoryTest, FiltersBySearchMonthAndYear)
{
    // Checks the model's consistency whenever it signals a change, and aborts on a violation. It
    // has to outlive the filter changes below, as those are what it watches.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(numbers(),
              (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
    // The year box offers "All" and then the years that occur, newest first, each once: three
    // invoices of 2024 give one entry.
    QStringList years;
    for (int i = 0; i < screen->yearBox()->count(); ++i)
        years << screen->yearBox()->itemText(i);
    EXPECT_EQ(years, (QStringList{QStringLiteral("All"), QStringLiteral("2024"), QStringLiteral("2023")}));

    // Covers each filter alone and month with year together. "May" without a year takes in both
    // 2023 and 2024, so it finds three invoices; adding 2024 drops invoice 1. Search ignores case:
    // "ravi K" finds "RAVI kumar".
    const struct
    {
        const char *search, *month, *year;
        QStringList shown;
    } cases[] = {
        {"inv-", "All", "All", {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}},
        {"ravi K", "All", "All", {QStringLiteral("4")}},
        {"0002", "All", "All", {QStringLiteral("2")}}, // an empty name is found through its number
        {"", "May", "All", {QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}},
        {"", "May", "2024", {QStringLiteral("4"), QStringLiteral("2")}},
        {"", "All", "2023", {QStringLiteral("1")}},
        {"zzz", "All", "All", {}},
    };
    // The three filters are set anew in each round, since the settings of the round before are
    // still in place.
    for (const auto &c : cases) {
        screen->yearBox()->setCurrentText(QString::fromLatin1(c.year));
        // QComboBox sends activated when a user picks an entry, not when code sets the text, so
        // the test sends it by hand. The month box and the search field are expected to react to
        // the change alone.
        emit screen->yearBox()->activated(screen->yearBox()->currentIndex());
        screen->monthBox()->setCurrentText(QString::fromLatin1(c.month));
        screen->searchField()->setText(QString::fromUtf8(c.search));
        // Read without a wait: filtering has to be done by the time the setters return.
        EXPECT_EQ(numbers(), c.shown) << c.search << " " << c.month << " " << c.year;
    }
    // The table cells: a customer without a name, NULL or empty, is "Walk-in Customer" as on
    // every other page; money as it is written everywhere.
    screen->searchField()->clear();
    // With no filter left the rows are 3, 4, 2, 1 again, so row 0 is the invoice with a NULL name
    // and row 2 the one with an empty name.
    screen->monthBox()->setCurrentText(QStringLiteral("All"));
    screen->yearBox()->setCurrentText(QStringLiteral("All"));
    emit screen->yearBox()->activated(0);
    EXPECT_EQ(screen->model()->index(0, InvoiceHistoryModel::Customer).data().toString(),
              QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(screen->model()->index(2, InvoiceHistoryModel::Customer).data().toString(),
              QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(screen->model()->index(2, InvoiceHistoryModel::Total).data().toString(), QStringLiteral("₹234.20"));
    EXPECT_EQ(screen->model()->index(2, InvoiceHistoryModel::Date).data().toString(), QStringLiteral("17 May 2024"));
}

TEST_F(HistoryTest, TheDetailsDialogShowsTheInvoiceAsStored)
{
    // Row 2 is INV-...2: an empty customer, lines with and without a discount. Sold, as its
    // stored row now says, to a business in Maharashtra: its tax was IGST.
    auto moved = t.databaseThread->submit([&] {
        // The right-hand sides of an SQL UPDATE see the row as it was, so igst takes the old cgst
        // + sgst although both are set to 0 in the same statement. LIKE '%2' matches one of the
        // four seeded numbers. The table is already on screen and no refresh is asked for, yet the
        // details have to show the changed row.
        t.database.database().exec(QStringLiteral(
            "UPDATE invoices SET customer_gstin = '27AAPFU0939F1ZV', customer_address = 'Dadar, Mumbai', "
            "customer_state = '27', place_of_supply = '27', igst = cgst + sgst, cgst = 0, sgst = 0 "
            "WHERE invoice_number LIKE '%2'; UPDATE invoice_items SET igst = gst_amount "
            "WHERE invoice_id = (SELECT id FROM invoices WHERE invoice_number LIKE '%2')"));
    });
    // The click must not come before the update has finished, or the details could be read from
    // the old row.
    ASSERT_TRUE(waitFor(moved));
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      screen->table()->visualRect(screen->model()->index(2, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QWidget *dialog = app->overlays()->topPanel();
    // Gives the text of a named label, or a marker if there is none. The marker lets the test
    // expect a label's absence as plain text, and a wrong name ends in a failed comparison and not
    // in a null pointer.
    const auto text = [dialog](const QString &name) {
        auto *l = dialog->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text(QStringLiteral("billTo")), QStringLiteral("Walk-in Customer"));
    // No phone, no bare caption.
    EXPECT_EQ(text(QStringLiteral("billToPhone")), QStringLiteral("<missing>"));
    // Stored as 14:03, shown on a twelve-hour clock.
    EXPECT_EQ(text(QStringLiteral("metaTime")), QStringLiteral("02:03 PM"));
    EXPECT_EQ(text(QStringLiteral("amount_GRAND TOTAL")), QStringLiteral("₹234.20"));
    EXPECT_EQ(text(QStringLiteral("billToDetails")),
              QStringLiteral("GSTIN: 27AAPFU0939F1ZV\nDadar, Mumbai\nState: 27-Maharashtra"));
    EXPECT_EQ(text(QStringLiteral("metaPlace")), QStringLiteral("27-Maharashtra"));
    // A sale taxed with IGST has no CGST line at all, not one of ₹0.00.
    EXPECT_EQ(text(QStringLiteral("amount_CGST")), QStringLiteral("<missing>"));
    // The amount is the sum over the lines, 34.20 + 0.00. The invoice's own igst column holds 16.2
    // + 16.2 = 32.40 after the update, so a dialog that showed the header's figure would fail
    // here.
    EXPECT_EQ(text(QStringLiteral("amount_IGST")), QStringLiteral("₹34.20"));
    // The line's whole discount (5.00 a unit, twice): 2 x 100.00 - 10.00 + 34.20 = 224.20.
    EXPECT_EQ(text(QStringLiteral("cell_1_3")), QStringLiteral("-10.00"));
    EXPECT_EQ(text(QStringLiteral("cell_1_4")), QStringLiteral("34.20"));
    EXPECT_EQ(text(QStringLiteral("cell_1_5")), QStringLiteral("₹224.20"));
    // Cells are named by line, counted from 1, and by column, counted from 0. The second line has
    // a discount of 0.0, which is shown as a dash.
    EXPECT_EQ(text(QStringLiteral("cell_2_3")), QStringLiteral("-"));
    EXPECT_EQ(text(QStringLiteral("cell_1_0")), QStringLiteral("Soap"));
    // The wait for one overlay further down would pass on this very dialog if it were still
    // counted, so it is dismissed before the next click.
    app->overlays()->dismiss(dialog);

    // "N/A" hides the phone line.
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      screen->table()->visualRect(screen->model()->index(1, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    // Row 1 is invoice 4, whose phone is stored as "N/A". It is treated like an empty phone: the
    // label is not created.
    EXPECT_EQ(app->overlays()->topPanel()->findChild<QLabel *>(QStringLiteral("billToPhone")), nullptr);
}

// Find, open and reprint from the keyboard alone.
TEST_F(HistoryTest, AnInvoiceIsFoundOpenedAndReprintedByKeyboard)
{
    // Reached from another page by its rail key, the page has the keyboard at once.
    app->activateWindow();
    // Widgets take keyboard focus only in an active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    // Leaves the history page first, so that the shortcut really has to switch pages and move the
    // focus.
    t.container->read(navigationProvider).setIndex(0);
    QTest::keyClick(app.get(), Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(screen->isVisible());
    ASSERT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));
    // Keys go to whatever widget has the focus, as they would from a keyboard, so a shortcut that
    // works only from certain widgets would be noticed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(screen->searchField()->hasFocus());
    QTest::keyClicks(screen->searchField(), QStringLiteral("asha"));
    // Of the four names only "Asha Rao" contains the text, so the job printed at the end has to be
    // that of INV-1700000000001.
    ASSERT_EQ(screen->model()->rowCount(), 1);
    // Return in the search hands the focus to the table and makes the first result current, which
    // lets the next Return open it without an arrow key.
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    ASSERT_TRUE(screen->table()->hasFocus());
    EXPECT_EQ(screen->table()->currentIndex().row(), 0);

    QTest::keyClick(screen->table(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    // The print shortcut is sent inside the details dialog. The layout chooser opens over the
    // details and does not replace them, so two overlays are open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 2; })); // a shortcut's click is animated
    // The first choice has the focus; Down twice reaches A4 and Enter prints it.
    QWidget *sheet = app->overlays()->topPanel();
    ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Thermal Receipt (80mm)"));
    // From the first row the steps are down, down, up, down: rows 1, 2, 1, 2 counted from 0. That
    // ends on the A4 layout and checks the way back up as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Professional Invoice (A4)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Printing goes on after the key press returns, so the job is waited for before jobs[0] is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.printer.jobs.empty(); }));
    EXPECT_EQ(t.printer.jobs[0].name, QStringLiteral("Invoice_INV-1700000000001"));
    EXPECT_EQ(t.printer.jobs[0].format->name, QStringLiteral("A4"));
}

// The table is one Tab stop: arrows move inside it, Tab goes on to the next control.
TEST_F(HistoryTest, TabLeavesTheTable)
{
    // The window is made active so that the table can take the focus; the wait below covers the
    // delay.
    app->activateWindow();
    screen->table()->setFocus();
    screen->table()->setCurrentIndex(screen->model()->index(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->table()->hasFocus(); }));
    QTest::keyClick(screen->table(), Qt::Key_Down);
    EXPECT_EQ(screen->table()->currentIndex().row(), 1);
    // A QTableView by default uses Tab to step from cell to cell, which would hold the focus
    // inside the table until its last cell. Here Tab has to leave at once, and the current row has
    // to stay where the arrow key put it.
    QTest::keyClick(screen->table(), Qt::Key_Tab);
    EXPECT_FALSE(screen->table()->hasFocus());
    EXPECT_EQ(screen->table()->currentIndex().row(), 1);
}

// The table's focus shows as the rounded frame's colour, with no square line of the table's own
// inside it; a page with no rows to pick puts the focus in the search instead.
TEST_F(HistoryTest, FocusShowsOnTheFrameAndAnEmptyListLeavesItToTheSearch)
{
    app->activateWindow();
    screen->table()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->table()->hasFocus(); }));
    auto *frame = screen->findChild<QFrame *>(QStringLiteral("tableFrame"));
    ASSERT_NE(frame, nullptr);
    // The exact colour of the focus line. Pixels are compared for equality, so a change of the
    // theme's colour has to be made here too.
    const QColor focusLine(0x00, 0x61, 0xA4);
    QImage framed = frame->grab().toImage();
    // Taken at the left edge halfway down, because the corners are rounded and would show what
    // lies behind the frame.
    EXPECT_EQ(framed.pixelColor(0, framed.height() / 2), focusLine);
    const QImage table = screen->table()->grab().toImage();
    // Two points on the table's own edge, one low on the left side and one in the middle of the
    // bottom, where a square focus line would run.
    EXPECT_NE(table.pixelColor(0, table.height() - 2), focusLine);
    EXPECT_NE(table.pixelColor(table.width() / 2, table.height() - 1), focusLine);

    auto *search = screen->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    // The focus moves to the search before the text is set, so the frame has to drop its colour by
    // the time it is grabbed again.
    search->setFocus();
    search->setText(QStringLiteral("no such invoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 0; }));
    framed = frame->grab().toImage();
    EXPECT_NE(framed.pixelColor(0, framed.height() / 2), focusLine);
    // Leaving the page and coming back makes it choose its focus anew. With no rows in the table,
    // the search has to get it.
    t.container->read(navigationProvider).setIndex(0);
    t.container->read(navigationProvider).setIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    EXPECT_FALSE(screen->table()->hasFocus());
}

// A filter change shows the new list from its top, wherever the old one was scrolled.
TEST_F(HistoryTest, AFilterChangeStartsTheListAtItsTop)
{
    auto seeded = t.databaseThread->submit([&] {
        SqlConnection &db = t.database.database();
        // Odd numbers fall in May and even ones in June, 100 each, so the month filter below takes
        // away about half and still leaves plenty to scroll.
        for (int i = 0; i < 200; ++i)
            db.execute(
                QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, "
                               "cgst, sgst, total, payment_mode, created_at) VALUES (?, 'Bulk', '', 1.0, 0.0, "
                               "0.0, 1.0, 'Cash', ?)"),
                {QStringLiteral("INV-B%1").arg(i), QStringLiteral("2024-0%1-10T10:00:00.000").arg(i % 2 ? 5 : 6)});
    });
    ASSERT_TRUE(waitFor(seeded));
    // The rows were written behind the app's back, so it has to be told to load them again. 4
    // seeded and 200 new invoices make 204.
    t.container->read(reportsProvider).refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 204; }));
    QScrollBar *scroll = screen->table()->verticalScrollBar();
    // The scroll range is worked out when the table is laid out. Until then the maximum is 0, and
    // scrolling to it would leave the list at its top and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    screen->monthBox()->setCurrentText(QStringLiteral("May"));
    // 100 of the new invoices and the seeded ones 1, 2 and 4, the year being left open.
    EXPECT_EQ(screen->model()->rowCount(), 103);
    EXPECT_EQ(scroll->value(), 0);
    // Scrolled down again so that the search is tested apart from the month box. The month stays
    // set, which leaves the 100 May rows named "Bulk".
    scroll->setValue(scroll->maximum());
    screen->searchField()->setText(QStringLiteral("Bulk"));
    EXPECT_EQ(scroll->value(), 0);
}

// A press on a panel's own labels, cells or blank space keeps the overlay open (and what was
// typed in it); only a click on the shade around it closes it.
TEST_F(HistoryTest, OnlyAClickOutsideClosesAnOverlay)
{
    // Looks for a point of the panel that no control covers, trying every sixth pixel both ways,
    // and returns it in the panel's own coordinates.
    const auto blankPoint = [&](QWidget *panel) {
        for (int y = 4; y < panel->height(); y += 6)
            for (int x = 4; x < panel->width(); x += 6) {
                // childAt gives the widget on top at that place, so what counts is what a click
                // there would hit.
                const QWidget *hit = app->childAt(panel->mapTo(app.get(), QPoint(x, y)));
                const QByteArray kind = hit ? QByteArray(hit->metaObject()->className()) : QByteArray();
                // The class name is compared exactly, so labels and buttons, though they derive
                // from QFrame or QWidget, do not pass as blank space. The backdrop is ruled out
                // because a click on it is meant to close the overlay.
                if ((kind == "QWidget" || kind == "QFrame") && hit != app->overlays()->topBackdrop())
                    return QPoint(x, y);
            }
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and a point is returned all the same.
        ADD_FAILURE() << "no blank space in " << panel->objectName().toStdString();
        return QPoint(0, 0);
    };
    // Takes the first label that is visible and has text, since a hidden one gives no place to
    // click.
    const auto firstLabel = [](QWidget *panel) {
        for (QLabel *label : panel->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                return label;
        // The cast gives both return statements the same type, which the lambda needs to have its
        // return type deduced.
        return static_cast<QLabel *>(nullptr);
    };
    // Clicks on a label, on a cell if one is given, on blank space and last on the shade; the
    // first three must leave the panel open and the last must close it. A failed ASSERT leaves
    // this lambda but not the test around it. The panel is closed when it returns.
    const auto keepsOpen = [&](QWidget *panel, QWidget *cell) {
        SCOPED_TRACE(panel->objectName().toStdString());
        const int open = app->overlays()->count();
        // Turns null if the panel is deleted, so the checks test it before they touch the panel.
        const QPointer<QWidget> alive(panel);
        QLabel *label = firstLabel(panel);
        ASSERT_NE(label, nullptr);
        clickAt(label, label->rect().center());
        ASSERT_TRUE(alive && panel->isVisible()) << "a click on a label closed it";
        if (cell) {
            clickAt(cell, cell->rect().center());
            ASSERT_TRUE(alive && panel->isVisible()) << "a click on a cell closed it";
        }
        clickAt(panel, blankPoint(panel));
        ASSERT_TRUE(alive && panel->isVisible()) << "a click on blank space closed it";
        // Neither closed nor doubled: a click on the panel must not open something else over it.
        EXPECT_EQ(app->overlays()->count(), open);
        EXPECT_EQ(app->overlays()->topPanel(), panel);
        // Above the panel, on the shade, it goes.
        clickAt(app->overlays()->topBackdrop(), QPoint(app->overlays()->topBackdrop()->width() / 2, 4));
        // Just one overlay goes. With the chooser open over the details, the details have to stay.
        EXPECT_EQ(app->overlays()->count(), open - 1);
    };

    clickAt(app.get(), rowCentre(2));
    ASSERT_TRUE(opens(1));
    // Guarded, because it is used again after the chooser on top of it has been closed.
    const QPointer<QWidget> details = app->overlays()->topPanel();
    // The chooser over the details first, then the details themselves.
    QTest::mouseClick(details->findChild<QWidget *>(QStringLiteral("printInvoice")), Qt::LeftButton);
    ASSERT_TRUE(opens(2));
    keepsOpen(app->overlays()->topPanel(), nullptr);
    ASSERT_TRUE(details);
    keepsOpen(details, details->findChild<QLabel *>(QStringLiteral("cell_1_0")));
    // The clicks on the chooser must not have picked a layout either.
    EXPECT_TRUE(t.printer.jobs.empty());

    DatePicker::show(screen, QDate(2025, 12, 14), QDate(2020, 1, 1), QDate(2025, 12, 14), [](const QDate &) {});
    ASSERT_TRUE(opens(1));
    // QCalendarWidget shows its days in a table view of its own. The viewport of that table is
    // what takes the clicks, so it is passed as the cell.
    auto *calendar = app->overlays()->topPanel()->findChild<QCalendarWidget *>();
    auto *days = calendar->findChild<QTableView *>();
    keepsOpen(app->overlays()->topPanel(), days->viewport());

    t.container->read(navigationProvider).setIndex(6);
    auto *settings = qobject_cast<SettingsScreen *>(app->homeScreen()->page(6));
    // The settings are loaded after the page is shown, so the profile is opened only when they are
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isLoaded(); }));
    QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_TRUE(opens(1));
    QWidget *profile = app->overlays()->topPanel();
    // This part does not go through keepsOpen, because that closes the panel at the end and the
    // typed text has to be read from a panel that is still open.
    auto *name = profile->findChild<QLineEdit *>(QStringLiteral("Shop Name"));
    name->setText(QStringLiteral("Gupta Stores"));
    const QPointer<QWidget> alive(profile);
    QLabel *label = firstLabel(profile);
    clickAt(label, label->rect().center());
    ASSERT_TRUE(alive && profile->isVisible());
    clickAt(profile, blankPoint(profile));
    ASSERT_TRUE(alive && profile->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Gupta Stores"));
}

// However a row is clicked, one details dialog opens and stays.
TEST_F(HistoryTest, ARowOpensOneDialogAndItStays)
{
    // A double-click faster than the dialog opens.
    QTest::mouseDClick(app->windowHandle(), Qt::LeftButton, {}, rowCentre(2));
    // Passes as soon as one dialog is open. A second one could still be on its way, which is why
    // the test goes on to wait for the data service.
    ASSERT_TRUE(opens(1));
    // Whatever else the clicks asked for has come back by now.
    ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
    // Lets the results of the finished work, queued for this thread, run before the overlays are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(app->overlays()->count(), 1);
    app->overlays()->dismiss(app->overlays()->topPanel());

    // A double-click at a person's speed: the dialog is open before the second click lands on it.
    clickAt(app.get(), rowCentre(2));
    ASSERT_TRUE(opens(1));
    // After a click QTest moves its event time on by the double-click interval, so that two clicks
    // in a row do not count as a double-click. Taking back the interval less 100 puts the next
    // click within it.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 100; // 100 ms after the first
    clickAt(app.get(), rowCentre(2));
    // The second click must neither open another dialog nor close the one that is there.
    EXPECT_EQ(app->overlays()->count(), 1);
}

// Ten lines and their totals show whole in a 1280x720 window, with nothing to scroll.
TEST_F(HistoryTest, TheDetailsOfATenLineSaleShowWhole)
{
    clickAt(app.get(), rowCentre(1)); // invoice 4
    ASSERT_TRUE(opens(1));
    QWidget *dialog = app->overlays()->topPanel();
    // Shows that the tenth line was built; otherwise a dialog with fewer lines could pass the
    // checks on height.
    ASSERT_NE(dialog->findChild<QLabel *>(QStringLiteral("cell_10_0")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("detailsScroll"));
    // A scroll bar whose maximum is 0 has nothing to scroll: the content fits into the viewport.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // The totals are the lines' figures and add up as a reader adds them, with no round-off.
    const auto amount = [dialog](const char *line) {
        // The labels are named after the text of their line, so the names contain spaces, as in
        // "amount_GRAND TOTAL".
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("amount_") + QLatin1String(line));
        return label ? label->text() : QStringLiteral("<none>");
    };
    // Ten lines at 1.00 make 10.00, and ten discounts of 0.10 make 1.00. Half of a line's 0.0055
    // tax is 0.00275, which rounds to 0.00, so ten of them add nothing.
    EXPECT_EQ(amount("Subtotal"), QStringLiteral("₹10.00"));
    EXPECT_EQ(amount("Discount"), QStringLiteral("-₹1.00"));
    EXPECT_EQ(amount("CGST"), QStringLiteral("₹0.00"));
    EXPECT_EQ(amount("SGST"), QStringLiteral("₹0.00"));
    // 10.00 - 1.00 = 9.00 leaves no difference to explain, although the stored total is 9.055.
    EXPECT_EQ(amount("Round off"), QStringLiteral("<none>"));
    EXPECT_EQ(amount("GRAND TOTAL"), QStringLiteral("₹9.00"));
    QLabel *total = dialog->findChild<QLabel *>(QStringLiteral("amount_GRAND TOTAL"));
    // The label's rectangle in the viewport's coordinates, to see that the grand total lies fully
    // inside the part on show.
    const QRect shown(total->mapTo(scroll->viewport(), QPoint(0, 0)), total->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
}

// The layout chooser's rows keep the height their two lines and icon need, in a full window
// and in a short one (where the rows scroll).
TEST_F(HistoryTest, TheLayoutChooserRowsAreWhole)
{
    // The last size is the short window in which the rows scroll. Each round opens both overlays
    // anew and closes them at the end.
    for (const QSize window : {QSize(1366, 768), QSize(1280, 720), QSize(1024, 600)}) {
        SCOPED_TRACE(window.height());
        app->setFixedSize(window); // as the window is fitted to a small screen
        // The overlay area is 40 pixels lower than the window, so 768 gives 728 and 600 gives 560.
        // Waiting for it makes sure that the dialogs are laid out for the new size and not for the
        // one before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->area()->height() == window.height() - 40; }));
        clickAt(app.get(), rowCentre(0));
        ASSERT_TRUE(opens(1));
        QTest::mouseClick(app->overlays()->topPanel()->findChild<QWidget *>(QStringLiteral("printInvoice")),
                          Qt::LeftButton);
        ASSERT_TRUE(opens(2));
        QWidget *sheet = app->overlays()->topPanel();
        const QStringList titles{QStringLiteral("Thermal Receipt (80mm)"), QStringLiteral("Thermal Receipt (58mm)"),
                                 QStringLiteral("Professional Invoice (A4)"),
                                 QStringLiteral("Multi-part Invoice (A5)")};
        // True once the four rows exist and each is at least as high as its content needs at its
        // present width.
        const auto whole = [&] {
            for (const QString &title : titles) {
                auto *row = sheet->findChild<QAbstractButton *>(title);
                if (!row || row->height() < row->heightForWidth(row->width()))
                    return false;
            }
            return true;
        };
        (void)QTest::qWaitFor(whole, 2000); // layouts settle over a few passes
        // The result of the wait is dropped on purpose: these checks repeat its condition and name
        // the row that is too low, where a timeout would say no more than that something was.
        for (const QString &title : titles) {
            auto *row = sheet->findChild<QAbstractButton *>(title);
            ASSERT_NE(row, nullptr);
            EXPECT_GE(row->height(), row->heightForWidth(row->width())) << title.toStdString();
            for (QWidget *part : row->findChildren<QWidget *>())
                EXPECT_TRUE(row->rect().contains(part->geometry())) << title.toStdString();
        }
        // However many rows have to scroll, the sheet itself must fit into the overlay area.
        EXPECT_LE(sheet->height(), app->overlays()->area()->height());
        // The title and its line whole, with the first row given the focus.
        for (const char *name : {"printOptionsTitle", "printOptionsSubtitle"}) {
            auto *heading = sheet->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(heading, nullptr);
            // The visible region leaves out what parent widgets cut off, so it equals the label's
            // whole rectangle only if the heading is not partly scrolled away. Giving the focus to
            // the first row could cause such a scroll.
            EXPECT_EQ(heading->visibleRegion().boundingRect(), heading->rect()) << name;
            EXPECT_GE(heading->height(), heading->heightForWidth(heading->width())) << name;
        }
        // The next line asks for the top panel again and has to get the details, so the sheet must
        // be off the stack when dismiss returns.
        app->overlays()->dismiss(sheet);
        app->overlays()->dismiss(app->overlays()->topPanel());
    }
}

// A cell's text starts where its heading's does, and a selected row is highlighted whole, its
// payment chip's and action's cells too.
TEST_F(HistoryTest, CellsLineUpWithTheirHeadingsAndTheHighlightIsWhole)
{
    QTableView *table = screen->table();
    // Row 0 is selected for the highlight check at the end; the same picture serves for both
    // checks.
    table->selectRow(0);
    QCoreApplication::processEvents();
    const QImage cells = table->viewport()->grab().toImage();
    const QImage headings = table->horizontalHeader()->grab().toImage();
    // Finds where text starts: goes through the area column by column from the left and returns
    // the x of the first dark pixel, or -1 if there is none. The limit of 140 lies between dark
    // text and the light backgrounds.
    const auto firstInk = [](const QImage &image, const QRect &area) {
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (QColor(image.pixel(x, y)).lightness() < 140)
                    return x;
        return -1;
    };
    for (const int column : {int(InvoiceHistoryModel::Number), int(InvoiceHistoryModel::Date)}) {
        const QRect cell = table->visualRect(screen->model()->index(0, column));
        // The header and the viewport scroll sideways together, so the x values found in the two
        // pictures can be compared directly.
        const int section = table->horizontalHeader()->sectionViewportPosition(column);
        const QRect heading(section, 0, table->horizontalHeader()->sectionSize(column), headings.height());
        // One pixel is allowed, since different first letters begin at slightly different
        // distances from their origin.
        EXPECT_NEAR(firstInk(cells, cell), firstInk(headings, heading), 1) << column;
    }
    // The exact highlight colour, compared for equality like the focus line.
    const QColor selected(0xE3, 0xF2, 0xFD);
    for (const int column :
         {int(InvoiceHistoryModel::Customer), int(InvoiceHistoryModel::Payment), int(InvoiceHistoryModel::Action)}) {
        const QRect cell = table->visualRect(screen->model()->index(0, column));
        // Sampled close to the top right corner, away from the middle of the cell where its text,
        // chip or action is drawn.
        EXPECT_EQ(QColor(cells.pixel(cell.right() - 2, cell.top() + 3)), selected) << column;
    }
}

// A reprint the print server refuses is told on the page, not only written to the log.
TEST_F(HistoryTest, AFailedReprintIsTold)
{
    // Makes the test printer refuse its jobs with this text, which has to turn up in the message
    // to the user.
    t.printer.failWith = QStringLiteral("Printer out of paper");
    clickAt(app.get(), rowCentre(3)); // INV-...1
    ASSERT_TRUE(opens(1));
    QTest::mouseClick(app->overlays()->topPanel()->findChild<QWidget *>(QStringLiteral("printInvoice")),
                      Qt::LeftButton);
    ASSERT_TRUE(opens(2));
    QTest::mouseClick(app->overlays()->topPanel()->findChild<QWidget *>(QStringLiteral("Professional Invoice (A4)")),
                      Qt::LeftButton);
    // The message is compared whole, so it has to name both the invoice and the printer's reason.
    // If the wait runs out, the text that was shown instead is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText()
            == QStringLiteral("❌ Could not print invoice INV-1700000000001: Printer out of paper");
    })) << app->messenger()->currentText().toStdString();
    // The layout chooser has closed, but the details under it have not.
    EXPECT_EQ(app->overlays()->count(), 1); // the details stay open for another try
}

// Thousands of invoices are searched through one buffer of keys: the rows found are those a
// search of each number and name finds, in list order, with the month and year applied; a sale
// added on top shows first when the filter keeps it and leaves the rows found as they were.
TEST(HistoryModelTest, ABigListFindsWhatEachRowHoldsAndTakesNewSalesOnTop)
{
    TestPlatform t;
    SqlConnection &db = t.database.database();
    // A NULL name, an empty one, mixed and upper case, a name outside ASCII, and "Anvi", which
    // shares letters with "inv" without containing it. QString() is null and is stored as NULL
    // further down; QStringLiteral("") is not null and is stored as an empty string.
    const QStringList names{QString(),
                            QStringLiteral("Ravi Kumar"),
                            QStringLiteral("रवि शर्मा"),
                            QStringLiteral("KUMARI"),
                            QStringLiteral("Anvi"),
                            QStringLiteral("")};
    // One transaction around the 6000 inserts, as committing each on its own would be far slower.
    db.exec(QStringLiteral("BEGIN"));
    // Name, year and month repeat at different intervals. For example i = 13 gives INV-1013, "Ravi
    // Kumar" and February 2025: 13 % 6 = 1, 24 + 13 % 2 = 25 and 1 + 13 % 12 = 2.
    for (int i = 0; i < 6000; ++i) {
        db.execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, subtotal, cgst, sgst, total, "
                           "payment_mode, created_at) VALUES (?, ?, 1, 0, 0, 1, 'Cash', ?)"),
            {QStringLiteral("INV-%1").arg(1000 + i),
             names[i % names.size()].isNull() ? SqlValue() : SqlValue(names[i % names.size()]),
             QStringLiteral("20%1-%2-10T10:00:00.000").arg(24 + i % 2).arg(1 + i % 12, 2, 10, QLatin1Char('0'))});
    }
    db.exec(QStringLiteral("COMMIT"));
    InvoiceList::Ptr list = ReportsRepository(t.database).getRecentInvoices();
    InvoiceHistoryModel model;
    QAbstractItemModelTester tester(&model);
    model.setInvoices(list);

    // The yardstick for the model: looks at each invoice by itself and collects the list positions
    // that fit. A month or year of 0 means no limit. It is kept simple on purpose and shares no
    // code with the model's filter.
    const auto expected = [&](const InvoiceList &l, const QString &search, int month, int year) {
        std::vector<qsizetype> rows;
        for (qsizetype i = 0; i < l.size(); ++i) {
            // The stored text begins with year and month, as in "2025-02-10T...", so characters 0
            // to 3 are the year and 5 to 6 the month.
            const QByteArray created = l.createdAtText(i).toByteArray();
            if (year && created.left(4).toInt() != year)
                continue;
            if (month && created.mid(5, 2).toInt() != month)
                continue;
            if (l.invoiceNumber(i).toLower().contains(search.toLower())
                || l.customerName(i).toLower().contains(search.toLower()))
                rows.push_back(i);
        }
        return rows;
    };
    // Translates the model's rows into positions in the list. Comparing these with the expected
    // positions checks the order of the rows as well as the choice.
    const auto shown = [&] {
        std::vector<qsizetype> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows.push_back(model.invoiceAt(r));
        return rows;
    };
    // Among these, "i k" spans the space inside one name, "nobody" finds nothing and an empty
    // search leaves the month alone to filter. "0inv" would match only where the end of one number
    // met the start of the next.
    const struct
    {
        const char *search;
        int month, year;
    } filters[] = {{"kumar", 0, 0},     {"ravi", 0, 0},   {"रवि", 3, 0},
                   {"inv-10", 0, 2025}, {"7", 5, 2024},   {"i k", 0, 0},
                   {"", 11, 0},         {"nobody", 0, 0}, {"0inv", 0, 0} /* never across two numbers */,
                   {"arr", 0, 0}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.search);
        // monthChoices is indexed by month number, with the entry for no month at 0, which matches
        // the meaning of 0 in expected.
        model.setFilter(QString::fromUtf8(f.search), InvoiceHistoryModel::monthChoices().at(f.month),
                        f.year ? QString::number(f.year) : QStringLiteral("All"));
        EXPECT_EQ(shown(), expected(*list, QString::fromUtf8(f.search), f.month, f.year));
    }

    // This filter stays set while new lists are handed to the model, which has to apply it to them
    // by itself.
    model.setFilter(QStringLiteral("kumar"), QStringLiteral("All"), QStringLiteral("All"));
    const std::vector<qsizetype> before = shown();
    // A copy of the newest invoice with its own id and number. Its time moves on by a minute in
    // each round, so it is newer than what the list holds.
    Invoice sale = list->invoice(0);
    sale.id = 99999;
    sale.invoiceNumber = QStringLiteral("INV-99999");
    // The first sale matches "kumar" and has to appear on top; the second does not and must stay
    // hidden, though it moves the position of each older invoice by one.
    for (const char *name : {"Ravi Kumar", "Someone else"}) {
        sale.customerName = QString::fromUtf8(name);
        sale.createdAt = sale.createdAt.addSecs(60);
        // withNewest gives another list and leaves the old one to its holders. The result becomes
        // the base for the next round, so the second list holds both sales.
        const InvoiceList::Ptr next = InvoiceList::withNewest(list, sale);
        model.setInvoices(next);
        EXPECT_EQ(shown(), expected(*next, QStringLiteral("kumar"), 0, 0)) << name;
        list = next;
    }
    // Of the two sales, one was kept by the filter.
    EXPECT_EQ(model.rowCount(), int(before.size()) + 1);
    EXPECT_EQ(model.index(0, InvoiceHistoryModel::Number).data().toString(), QStringLiteral("INV-99999"));
    EXPECT_EQ(model.invoiceAt(0), 1); // under the sale that did not match
}

// Goods taken back from an invoice's details: the lines with what is left of each, the refund
// in the invoice's mode, the credit note's number and refund said, the stock back; a second
// return offers only what is left.
TEST_F(HistoryTest, ItemsAreTakenBackFromTheInvoicesDetails)
{
    // Within the time the law gives credit notes for the sale of 17 May 2024.
    t.clock.time = QDateTime(QDate(2025, 6, 2), QTime(11, 0));
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      screen->table()->visualRect(screen->model()->index(2, 0)).center());
    ASSERT_TRUE(opens(1));
    auto *giveBack = app->overlays()->topPanel()->findChild<QToolButton *>(QStringLiteral("returnItems"));
    ASSERT_NE(giveBack, nullptr);
    QTest::mouseClick(giveBack, Qt::LeftButton);
    // The return dialog takes the place of the details, so the count is 1 before and after. Only
    // the panel's name tells that the change has happened.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->count() == 1
            && app->overlays()->topPanel()->objectName() == QStringLiteral("returnDialog");
    }));
    QWidget *dialog = app->overlays()->topPanel();
    auto *first = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("returnQuantity_0"));
    ASSERT_NE(first, nullptr);
    // Two pieces were sold on the first line, and they are taken back whole, hence no decimals.
    EXPECT_EQ(first->maximum(), 2);
    EXPECT_EQ(first->decimals(), 0);
    // The refund goes back the way the bill was paid, in any of the counter's modes.
    auto *refund = dialog->findChild<QComboBox *>(QStringLiteral("refundMode"));
    EXPECT_EQ(refund->currentText(), QStringLiteral("UPI"));
    EXPECT_EQ(refund->count(), 3);
    EXPECT_EQ(refund->itemText(2), QStringLiteral("Card"));
    // Nothing chosen: said, and nothing recorded.
    auto *record = dialog->findChild<QPushButton *>(QStringLiteral("recordReturn"));
    // The quantities are still untouched here, so the dialog has to refuse and say why.
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("returnProblem"))->isVisible());
    first->setValue(1);
    QTest::mouseClick(record, Qt::LeftButton);
    // The details come back with what has come back and the credit note, printed from there.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->count() == 1
            && app->overlays()->topPanel()->objectName() == QStringLiteral("invoiceDetails")
            && app->overlays()->topPanel()->findChild<QLabel *>(QStringLiteral("creditNote_0"));
    }));
    // One of two soaps at 100.00 less 5.00, with 18%: 95.00 and 8.55 + 8.55.
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("recorded: refund ₹112.10 in UPI")))
        << app->messenger()->currentText().toStdString();
    // The note's number is made by the app, so only its prefix is checked, here and below.
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("Credit note CN/")));
    // Printed as it is recorded, on the checkout's A4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.printer.jobs.empty(); }));
    // In the job's name a dash stands where the number itself has a slash.
    EXPECT_TRUE(t.printer.jobs.back().name.startsWith(QStringLiteral("Credit_Note_CN-")));
    EXPECT_EQ(t.printer.jobs.back().format->name, QStringLiteral("A4"));
    // Remembered so that the later wait is for a new job and does not pass on the one already
    // printed.
    const size_t printed = t.printer.jobs.size();
    QWidget *again = app->overlays()->topPanel();
    const QString returned = again->findChild<QLabel *>(QStringLiteral("metaReturned"))->text();
    EXPECT_TRUE(returned.startsWith(QStringLiteral("Returned: 1 of "))) << returned.toStdString();
    EXPECT_TRUE(
        again->findChild<QLabel *>(QStringLiteral("creditNote_0"))->text().contains(QStringLiteral("refund ₹112.10")));
    // Prints the note once more from the details, this time on a layout chosen by hand. The PDF's
    // text is read back to see that the refund is on it.
    QTest::mouseClick(again->findChild<QToolButton *>(QStringLiteral("printCreditNote_0")), Qt::LeftButton);
    ASSERT_TRUE(opens(2));
    QTest::mouseClick(
        app->overlays()->topPanel()->findChild<QAbstractButton *>(QStringLiteral("Thermal Receipt (80mm)")),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() > printed; }));
    EXPECT_TRUE(t.printer.jobs.back().name.startsWith(QStringLiteral("Credit_Note_CN-")));
    EXPECT_TRUE(readPdf(t.printer.jobs.back().bytes).text.contains(QStringLiteral("112.10")));
    QTest::keyClick(again, Qt::Key_Escape);
    // Zero overlays also means that the layout chooser closed by itself after the choice, since
    // Escape was sent to the details.
    ASSERT_TRUE(opens(0));

    // The invoice's row says what has come back; the note is listed on its own or among the
    // invoices, newest first, and opens the invoice it is against.
    const int invoices = screen->model()->rowCount();
    // The list catches up with the return after a while and without being asked by the test. Row 2
    // is still invoice 2.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->model()
            ->index(2, InvoiceHistoryModel::Total)
            .data()
            .toString()
            .contains(QStringLiteral("\nReturned: 1 of "));
    })) << screen->model()->index(2, InvoiceHistoryModel::Total).data().toString().toStdString();
    screen->kindBox()->setCurrentText(QStringLiteral("Credit Notes"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_TRUE(
        screen->model()->index(0, InvoiceHistoryModel::Number).data().toString().startsWith(QStringLiteral("CN/")));
    EXPECT_EQ(screen->model()->index(0, InvoiceHistoryModel::Payment).data().toString(), QStringLiteral("Refund UPI"));
    // A credit note counts against sales, so its amount is shown as negative.
    EXPECT_EQ(screen->model()->index(0, InvoiceHistoryModel::Total).data().toString(), QStringLiteral("-₹112.10"));
    screen->kindBox()->setCurrentText(QStringLiteral("Both"));
    // The earlier count of invoices plus the one note: showing both must not hide a sale.
    ASSERT_EQ(screen->model()->rowCount(), invoices + 1);
    EXPECT_TRUE(screen->model()->isCreditNote(0)); // issued after every sale
    EXPECT_FALSE(screen->model()->isCreditNote(1));
    screen->searchField()->setText(QStringLiteral("CN/"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      screen->table()->visualRect(screen->model()->index(0, 0)).center());
    // The row is a credit note, yet the click opens an invoice's details, recognised by the note
    // listed in them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->count() == 1
            && app->overlays()->topPanel()->findChild<QLabel *>(QStringLiteral("creditNote_0"));
    }));
    EXPECT_TRUE(app->overlays()->topPanel()->findChild<QLabel *>(QStringLiteral("metaReturned")));
    QTest::keyClick(app->overlays()->topPanel(), Qt::Key_Escape);
    ASSERT_TRUE(opens(0));
    // Search and kind are put back, so that row 2 is invoice 2 again for the steps that follow.
    screen->searchField()->clear();
    screen->kindBox()->setCurrentText(QStringLiteral("Invoices"));

    // From the list itself: Ctrl+R on the invoice's row.
    screen->table()->setFocus();
    screen->table()->setCurrentIndex(screen->model()->index(2, 0));
    QTest::keyClick(screen->table(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->count() == 1
            && app->overlays()->topPanel()->objectName() == QStringLiteral("returnDialog");
    }));
    // Two sold less one taken back. Escape then closes the dialog without recording, so the same
    // limit has to hold at the end of the test.
    EXPECT_EQ(app->overlays()->topPanel()->findChild<QDoubleSpinBox *>(QStringLiteral("returnQuantity_0"))->maximum(),
              1);
    QTest::keyClick(app->overlays()->topPanel(), Qt::Key_Escape);
    ASSERT_TRUE(opens(0));

    // The reports count the refund: sales, returns and what they come to.
    const double sold = t.container->read(reportsProvider).state().allTime.total;
    // The total of sales was read before this line and does not include the refund; the net figure
    // expected below takes 112.10 off it.
    t.container->read(navigationProvider).setIndex(4);
    QWidget *reports = app->homeScreen()->page(4);
    // The returns figure is not there until the page's mode has been switched, so the label is
    // waited for.
    QTest::mouseClick(reports->findChild<QPushButton *>(QStringLiteral("modeButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports->findChild<QLabel *>(QStringLiteral("returns")) != nullptr; }));
    EXPECT_EQ(reports->findChild<QLabel *>(QStringLiteral("returns"))->text(),
              QStringLiteral("Returns (1 credit note): ₹112.10"));
    EXPECT_EQ(reports->findChild<QLabel *>(QStringLiteral("netSales"))->text(),
              QStringLiteral("Net Sales: ") + NumberFormat::rupees(sold - 112.10));
    // The count is read from the database and not from a page, to show that the return was stored.
    // 5 in stock and 1 taken back make 6.
    auto stock = t.databaseThread->submit([&] {
        return t.database.database()
            .query(QStringLiteral("SELECT stock_quantity FROM products WHERE id = 1"))
            .front()
            .real(QStringLiteral("stock_quantity"));
    });
    ASSERT_TRUE(waitFor(stock));
    EXPECT_EQ(stock.result(), 6);

    // Again: one soap is left of the first line.
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      screen->table()->visualRect(screen->model()->index(2, 0)).center());
    // The click above is handed straight to the table's viewport and not to the window, so it
    // works although navigation was last set to page 4.
    ASSERT_TRUE(opens(1));
    // The same shortcut as in the list, now pressed inside the details dialog.
    QTest::keyClick(app->overlays()->topPanel(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->overlays()->count() == 1
            && app->overlays()->topPanel()->objectName() == QStringLiteral("returnDialog");
    }));
    EXPECT_EQ(app->overlays()->topPanel()->findChild<QDoubleSpinBox *>(QStringLiteral("returnQuantity_0"))->maximum(),
              1);
}
