/*
 * Tests the frame around the pages: window and title bar, navigation rail, overlays, the message
 * queue, the date picker, keyboard order and how labels fit in small windows. The fixture starts
 * the whole app over a test platform and waits until its window is exposed, so that sizes,
 * positions and grabbed images can be trusted to be laid out. Tests act through mouse and key
 * events or through the container's providers, then read the widgets, usually in window
 * coordinates so that areas of different parents can be compared. Whatever arrives later, such as
 * window states, messages and loaded data, is polled while the event loop runs.
 */
#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/platform/replace_file.h"
#include "services/state_providers.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/custom_title_bar.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWindowStateChangeEvent>

#include <gtest/gtest.h>

namespace {

// Starts with no shop data of its own; tests that need products or invoices add them. As the app
// is built on the container, it is declared after the platform and reset first.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<MyApp>(*t.container);
        app->prepareAndShow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }
    void TearDown() override { app.reset(); }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
};

} // namespace

TEST_F(ShellTest, OpensAtHomeWithTheFrame)
{
    EXPECT_EQ(app->size(), QSize(1280, 720));
    EXPECT_TRUE(app->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(app->titleBar()->height(), 40);
    EXPECT_EQ(app->titleBar()->mapTo(app.get(), QPoint(0, 0)), QPoint(0, 0));
    // The title bar takes the upper 40 of the 720 pixels, which leaves 680 for the content. The
    // dialog test counts on the same split.
    EXPECT_EQ(app->contentArea()->geometry(), QRect(0, 40, 1280, 680));
    EXPECT_EQ(app->titleBar()->findChild<QLabel *>(QStringLiteral("titleText"))->text(), QStringLiteral("Quillmart"));

    HomeScreen *home = app->homeScreen();
    EXPECT_EQ(home->currentPage(), home->page(0));
    EXPECT_TRUE(home->destination(0)->isChecked());
    const QStringList labels{QStringLiteral("Home"),    QStringLiteral("Billing"), QStringLiteral("Invoices"),
                             QStringLiteral("Stock"),   QStringLiteral("Reports"), QStringLiteral("Customers"),
                             QStringLiteral("Settings")};
    // The place in the list is the page index used throughout these tests, so a new page in the
    // middle shifts the numbers in both test files.
    for (int i = 0; i < int(labels.size()); ++i)
        EXPECT_EQ(home->destination(i)->text(), labels[i]);
}

TEST_F(ShellTest, RailSwitchesPagesAndPagesKeepTheirState)
{
    HomeScreen *home = app->homeScreen();
    // Added while page 3 is still hidden, so Qt shows it together with the page. A child added to
    // a page already on screen would need its own show().
    auto *field = new QLineEdit(home->page(3));
    QTest::mouseClick(home->destination(3), Qt::LeftButton);
    EXPECT_EQ(t.container->read(navigationProvider).index(), 3);
    EXPECT_EQ(home->currentPage(), home->page(3));
    QTest::keyClicks(field, QStringLiteral("milk"));

    QTest::mouseClick(home->destination(1), Qt::LeftButton);
    EXPECT_EQ(home->currentPage(), home->page(1));
    // The page is only hidden when another takes its place. Were it rebuilt at each switch, the
    // field and its text would be lost before the last check.
    EXPECT_FALSE(home->page(3)->isVisible());

    // Other writers of the index move the rail too.
    t.container->read(navigationProvider).setIndex(3);
    // The rail listens to the provider and does not rely on its own clicks, so an index set from
    // elsewhere, such as by a shortcut, moves the checked button too.
    EXPECT_TRUE(home->destination(3)->isChecked());
    EXPECT_EQ(field->text(), QStringLiteral("milk"));
}

// The rail shows where the keyboard is.
TEST_F(ShellTest, TheRailDrawsItsFocus)
{
    // Keyboard focus is given only within the active window, so hasFocus() below would fail
    // without this wait.
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    QAbstractButton *stock = app->homeScreen()->destination(3);
    // Taken before the button has the focus, as the picture to compare with. Only the focus
    // changes afterwards, since setFocus does not select the page.
    const QImage idle = stock->grab().toImage();
    stock->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(stock->hasFocus());
    EXPECT_NE(stock->grab().toImage(), idle);
    app->homeScreen()->destination(4)->setFocus(Qt::TabFocusReason);
    // The picture must be the same to the pixel once the focus has moved on, so a mark that is
    // left behind also fails the test.
    EXPECT_EQ(stock->grab().toImage(), idle);
}

// Follows the caption button through both ways of changing the window state, from the program and
// by double-click. The state may change some time after the request, so each step is polled before
// the next one starts.
TEST_F(ShellTest, MiddleButtonFollowsWindowStateEvents)
{
    CustomTitleBar *bar = app->titleBar();
    EXPECT_EQ(bar->middleCaption(), CustomTitleBar::Caption::Maximize);

    app->setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(bar->middleCaption(), CustomTitleBar::Caption::Restore);
    EXPECT_TRUE(bar->isMaximized());

    app->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(bar->middleCaption(), CustomTitleBar::Caption::Maximize);
    EXPECT_FALSE(bar->isMaximized());

    // A click alone does not flip the flag; only the window's event does.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 20));
    // The double-click is only a request. The window is waited for first and the caption second,
    // because the caption follows the window's state event.
    QTRY_VERIFY(app->isMaximized());
    QTRY_COMPARE(bar->middleCaption(), CustomTitleBar::Caption::Restore);
    // The same gesture on a maximized window brings it back, so the title bar has to decide by the
    // current state.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 20));
    QTRY_VERIFY(!app->isMaximized());
    QTRY_COMPARE(bar->middleCaption(), CustomTitleBar::Caption::Maximize);
}

TEST_F(ShellTest, DialogBackdropCoversOnlyTheContent)
{
    auto *dialog = new AppDialog(400);
    dialog->setHeader(AppIcon::Warning, Qt::red, QStringLiteral("Delete Product?"));
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // The second argument decides whether a click on the backdrop closes the dialog; false is for
    // questions that need an answer.
    app->overlays()->showDialog(dialog, false);

    QWidget *backdrop = app->overlays()->topBackdrop();
    ASSERT_NE(backdrop, nullptr);
    // The backdrop's own coordinates start at its corner, so its area is mapped into the window
    // before it is compared with the title bar's strip.
    const QRect covered(backdrop->mapTo(app.get(), QPoint(0, 0)), backdrop->size());
    EXPECT_EQ(covered, QRect(0, 40, 1280, 680));
    // The strip of the title bar has to stay uncovered, so that the window can still be moved or
    // minimized while a question is open.
    EXPECT_FALSE(covered.intersects(QRect(0, 0, 1280, 40)));
    EXPECT_TRUE(dialog->isVisible());

    // Not dismissible: a click on the backdrop leaves it open.
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app->overlays()->count(), 1);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(app->overlays()->count(), 0);

    auto *sheet = new QLabel(QStringLiteral("sheet"));
    app->overlays()->showBottomSheet(sheet);
    // The sheet's lower edge, mapped into the window, must meet the window's own at 720: the sheet
    // stands on the bottom and does not float.
    EXPECT_EQ(sheet->mapTo(app.get(), QPoint(0, sheet->height())).y(), 720);
    // No flag is given for the sheet, and it closes on a click outside, unlike the dialog above.
    QTest::mouseClick(app->overlays()->topBackdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app->overlays()->count(), 0);
}

// Another copy put in place of the data file while the program runs is noticed at the next use:
// the pages drop what they read from the old file and the shop is told.
TEST_F(ShellTest, ADataFileReplacedUnderTheProgramIsOpenedAgainAndSaidSo)
{
    // The old file must be in use before it is replaced. Otherwise the first load would simply
    // read the new file and there would be no change to notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.container->read(productsProvider).state().hasData(); }));
    QTemporaryDir elsewhere;
    {
        // Builds a second, complete data file in a folder of its own. The block ends the helper's
        // life before its file is put in place of the program's.
        DatabaseHelper other(elsewhere.path());
        other.database().exec(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, "
                                             "gst_percentage, stock_quantity, created_at) "
                                             "VALUES ('Brought from the other counter', 1, 2, 5, 3, 'x')"));
    }
    replaceFile(QDir(elsewhere.path()).filePath(DatabaseHelper::kFileName), t.database.path());
    // Asking for the products is the next use, at which the change is noticed. Nothing else in the
    // test tells the app about the new file.
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText().startsWith(QStringLiteral("⚠️ The data file was replaced"));
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The state is read again at each poll and checked for data first, since the list is
        // loaded anew and may be empty or unfinished for a while. Exactly one product must remain,
        // the one from the new file.
        const ProductsState &state = t.container->read(productsProvider).state();
        return state.hasData() && state.products.size() == 1
            && state.products.at(0).name == QStringLiteral("Brought from the other counter");
    }));
}

TEST_F(ShellTest, MessagesQueueOneAfterAnother)
{
    // Any widget inside the window leads to the same messenger, so a page need not know the app to
    // show a message.
    Messenger *messenger = Messenger::of(app->homeScreen()->page(0));
    ASSERT_EQ(messenger, app->messenger());
    // Set up before the first message, as a spy counts only the signals sent after it was made.
    QSignalSpy shown(messenger, &Messenger::messageShown);
    messenger->showMessage(QStringLiteral("first"), Qt::darkGreen, 50);
    messenger->showMessage(QStringLiteral("second"), Qt::red, 50);
    EXPECT_EQ(messenger->currentText(), QStringLiteral("first"));
    // The first message is on screen and does not count as pending; only the second waits.
    EXPECT_EQ(messenger->pendingCount(), 1);
    QTRY_COMPARE(messenger->currentText(), QStringLiteral("second"));
    // With the queue empty the text goes back to blank. The spy then confirms that both messages
    // were shown, once each, and that clearing the text does not count as a message.
    QTRY_COMPARE(messenger->currentText(), QString());
    ASSERT_EQ(shown.count(), 2);
}

// An outcome that must be seen now takes the place of what is shown and waiting; one that
// stays until the user acts gives way to the next message, not to a timer.
TEST_F(ShellTest, AnOutcomeShowsAtOnceAndAFailureStaysUntilTheNextMessage)
{
    Messenger *messenger = app->messenger();
    // At 60 seconds each, these could not run out during the test. One is shown and two wait, so
    // only showNow can bring the next text to the front.
    for (const char *older : {"Invoice INV-1 was saved", "Invoice INV-2 was saved", "Invoice INV-3 was saved"})
        messenger->showMessage(QString::fromLatin1(older), Qt::darkGreen, 60000);
    messenger->showNow(QStringLiteral("❌ Failed to create invoice. The disk is full."), Qt::red,
                       Messenger::kUntilDismissed);
    EXPECT_EQ(messenger->currentText(), QStringLiteral("❌ Failed to create invoice. The disk is full."));
    // The two waiting messages are dropped and not put off; shown after the failure, they would
    // look like later news.
    EXPECT_EQ(messenger->pendingCount(), 0);
    messenger->showMessage(QStringLiteral("⚠️ Amul Butter 500g is out of stock (0): added anyway."), Qt::darkYellow,
                           50);
    // Checked without a wait: an ordinary showMessage, which would queue behind a timed message,
    // replaces one that stays until dismissed at once. Left to queue, it would never be seen,
    // since no timer ends the failure.
    EXPECT_EQ(messenger->currentText(), QStringLiteral("⚠️ Amul Butter 500g is out of stock (0): added anyway."));
    // The replacement keeps its own 50 milliseconds, so the endless duration does not carry over
    // to it.
    QTRY_COMPARE(messenger->currentText(), QString());
}

TEST_F(ShellTest, DatePickerShowsInsideTheWindowAndReportsTheConfirmedDate)
{
    QDate picked;
    // Counts the calls beside the date, because a date reported twice would leave picked looking
    // right.
    int calls = 0;
    // Opens the picker on 12 December 2025, limited to days from 1 January 2020 to 14 December
    // 2025, and hands back its panel. The callback writes to picked and calls by reference, so all
    // openings share one count.
    const auto open = [&] {
        DatePicker::show(app->homeScreen()->page(0), QDate(2025, 12, 12), QDate(2020, 1, 1), QDate(2025, 12, 14),
                         [&](const QDate &date) {
                             picked = date;
                             ++calls;
                         });
        return app->overlays()->topPanel();
    };
    QWidget *dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The panel must start below the 40 pixels of the title bar, as it is shown over the content
    // only.
    EXPECT_GE(dialog->mapTo(app.get(), QPoint(0, 0)).y(), 40);
    auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 12));
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 12, 14));
    // Days after the last one are drawn as disabled: their figures are much lighter than a day
    // that can be picked.
    auto *days = calendar->findChild<QTableView *>();
    // The table is drawn into an image once, and both days are measured in that same picture.
    const QImage drawn = days->viewport()->grab().toImage();
    // Gives the lightness of the darkest pixel in the cells with this day's number, from 0 for
    // black to 255 for white. That pixel belongs to the figures, so it shows how strongly they are
    // drawn. A number can appear twice, as the calendar also shows days of the months around; the
    // darkest of them counts. If no cell matches, the result is 255.
    const auto darkest = [&](const QString &day) {
        int lightness = 255;
        for (int r = 0; r < days->model()->rowCount(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c) {
                const QModelIndex index = days->model()->index(r, c);
                if (index.data().toString() != day)
                    continue;
                const QRect cell = days->visualRect(index);
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        lightness = qMin(lightness, QColor(drawn.pixel(x, y)).lightness());
            }
        return lightness;
    };
    // The 10th lies within the range and must be dark, the 20th after its end and must be pale.
    // The gap between 90 and 150 leaves room for differences in font smoothing.
    EXPECT_LT(darkest(QStringLiteral("10")), 90);
    EXPECT_GT(darkest(QStringLiteral("20")), 150); // after 14 Dec
    // Selecting a date is not yet a choice: picked is set only once OK is clicked.
    calendar->setSelectedDate(QDate(2025, 11, 3));
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("OK"))
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(picked, QDate(2025, 11, 3));

    // Enter on a day chooses it, and so does a double-click.
    dialog = open();
    // The calendar and its table are looked up again for each opening, since those found before
    // belong to a dialog that has been closed.
    calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    days = calendar->findChild<QTableView *>();
    calendar->setSelectedDate(QDate(2025, 12, 2));
    // Return is sent to the table of days, where the keyboard is when the user moves between them,
    // and it closes the picker without OK.
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(picked, QDate(2025, 12, 2));
    dialog = open();
    calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    days = calendar->findChild<QTableView *>();
    calendar->setSelectedDate(QDate(2025, 12, 9));
    // The cell of the selected day, in the coordinates of the table's viewport. The double-click
    // is therefore sent to the viewport and not to the table, whose frame and headers would shift
    // the point.
    const QRect cell = days->visualRect(days->currentIndex());
    QTest::mouseDClick(days->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(picked, QDate(2025, 12, 9));
    // One call for each of OK, Return and the double-click. The two clicks in a double-click must
    // not report the date twice.
    EXPECT_EQ(calls, 3);

    // Escape closes it without a date.
    dialog = open();
    // Sent to the backdrop, so the key has to work even when it does not come from the calendar.
    // The count staying at 3 shows that the callback is not run, not even with an invalid date.
    QTest::keyClick(app->overlays()->topBackdrop(), Qt::Key_Escape);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(calls, 3);
}

// A screen reader names every control on every page: the fields by their label or placeholder,
// the icon-only buttons by what they do.
TEST_F(ShellTest, EveryControlHasAnAccessibleName)
{
    HomeScreen *home = app->homeScreen();
    for (int page = 0; page < 6; ++page) {
        QTest::mouseClick(home->destination(page), Qt::LeftButton);
        // Lets the page's pending show and layout events run, since hidden controls are skipped
        // below and would go unchecked.
        QCoreApplication::processEvents();
        // Searches the whole app and not just the page, so the title bar's and the rail's buttons
        // are checked as well. Controls on the other pages drop out because they are not visible.
        for (QWidget *widget : app->findChildren<QWidget *>()) {
            if (!widget->isVisible()
                || !(qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                     || qobject_cast<QComboBox *>(widget)))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(face, nullptr);
            // A name made only of spaces counts as none. As a control without a name is hard to
            // find, the failure prints its page, class, object name and parent.
            EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty())
                << "page " << page << ": " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString() << " in "
                << (widget->parentWidget() ? widget->parentWidget()->objectName().toStdString() : std::string());
        }
    }
}

// Tab walks each page in reading order and reaches its actions: on Billing, through the
// customer fields, the order and the payment modes to PRINT INVOICE; on Settings, the profile's
// edit button before the backup cards, left to right.
TEST_F(ShellTest, TabReachesEveryActionInReadingOrder)
{
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    // Presses Tab from the current focus and lists what is reached, by object name or, without
    // one, by class. Widgets outside the page, such as the rail, are passed through but not
    // listed. It ends when the focus is back at the start, which is itself left out, or after 40
    // steps if the start is never reached again.
    const auto walk = [&](QWidget *page) {
        QStringList names;
        QWidget *first = QApplication::focusWidget();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!now || now == first)
                break;
            if (page->isAncestorOf(now))
                names << (now->objectName().isEmpty() ? QString::fromLatin1(now->metaObject()->className())
                                                      : now->objectName());
        }
        return names;
    };
    HomeScreen *home = app->homeScreen();

    Product soap;
    soap.id = 7;
    soap.name = QStringLiteral("Soap");
    soap.sellingPrice = 10;
    soap.stockQuantity = 3;
    // An order with one line is needed, since the plus button checked below belongs to a line of
    // the cart.
    t.container->read(cartProvider).addProduct(soap);
    // The shortcuts count from 1 and the pages from 0: Ctrl+2 opens page 1, Billing, and Ctrl+7
    // further down opens page 6, Settings. The key must also move the focus into the page, where
    // the walk starts.
    QTest::keyClick(app.get(), Qt::Key_2, Qt::ControlModifier);
    QWidget *billing = home->page(1);
    ASSERT_TRUE(billing->isAncestorOf(QApplication::focusWidget()));
    const QStringList billingOrder = walk(billing);
    const auto at = [&](const QString &name) { return billingOrder.indexOf(name); };
    // Must come first: indexOf gives -1 for a missing name, which would pass the two comparisons
    // below as being earlier. With the first at 0 or more, each later name has to be present as
    // well.
    EXPECT_GE(at(QStringLiteral("customerName")), 0) << billingOrder.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(at(QStringLiteral("customerName")), at(QStringLiteral("customerPhone")));
    EXPECT_LT(at(QStringLiteral("customerPhone")), at(QStringLiteral("plus")));
    // The modes, the cash received beside PRINT INVOICE, and CLEAR last, never on the way to
    // the customer's fields.
    EXPECT_EQ(billingOrder.mid(billingOrder.size() - 8).join(QLatin1Char(' ')).toStdString(),
              "Cash UPI Card Credit Split cashReceived printInvoice clearCart")
        << billingOrder.join(QLatin1Char(' ')).toStdString();

    QTest::keyClick(app.get(), Qt::Key_7, Qt::ControlModifier);
    QWidget *settings = home->page(6);
    // The button may not exist yet when the page is opened, as the page's content is loaded, so it
    // is waited for before it gets the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->findChild<QWidget *>(QStringLiteral("editProfile")); }));
    settings->findChild<QWidget *>(QStringLiteral("editProfile"))->setFocus(Qt::TabFocusReason);
    // Put in by hand, because walk leaves out the widget it starts from.
    QStringList settingsOrder{QStringLiteral("editProfile")};
    settingsOrder << walk(settings);
    EXPECT_EQ(settingsOrder,
              (QStringList{
                  QStringLiteral("editProfile"), QStringLiteral("roundToRupeeSwitch"), QStringLiteral("scaleBarcodes"),
                  QStringLiteral("invoicePrefix"), QStringLiteral("counterName"), QStringLiteral("autoBackupSwitch"),
                  QStringLiteral("Manual Backup"), QStringLiteral("Restore Data"), QStringLiteral("View Backups"),
                  QStringLiteral("serverHost"), QStringLiteral("serverPort"), QStringLiteral("serverDatabase"),
                  QStringLiteral("serverUser"), QStringLiteral("serverPassword"), QStringLiteral("allowUnencrypted"),
                  QStringLiteral("testConnection"), QStringLiteral("useServer"), QStringLiteral("moveToServer")}));
    // The list above fixes the order of the names; the positions show that this order is also the
    // one on screen, all measured from the page's corner.
    QList<QPoint> places;
    for (const QString &name : settingsOrder)
        if (QWidget *w = settings->findChild<QWidget *>(name))
            places << w->mapTo(settings, QPoint(0, 0));
    for (qsizetype i = 1; i < places.size(); ++i) {
        // More than 8 pixels lower counts as a new row, anything within 8 as the same row, where
        // the next control must lie further right. From y 100, a control at 109 is below, while
        // one at 104 needs a larger x. The margin allows for controls of different height in one
        // row.
        const bool below = places[i].y() > places[i - 1].y() + 8;
        const bool rightOnTheRow = qAbs(places[i].y() - places[i - 1].y()) <= 8 && places[i].x() > places[i - 1].x();
        EXPECT_TRUE(below || rightOnTheRow) << settingsOrder.join(QLatin1Char(' ')).toStdString() << " at " << i;
    }
}

// In a small window (1024 x 600, or 1366 x 768 at 150 %) every label on every page shows its
// whole text, or is cut with an ellipsis and carries the whole text as its tooltip; every
// table column is in view.
TEST_F(ShellTest, EveryLabelAndColumnIsInViewInASmallWindow)
{
    // A product and a sale, so the Stock and Invoices tables show.
    auto seeded = t.databaseThread->submit([&] {
        t.database.database().exec(
            QStringLiteral("INSERT INTO products (id, name, purchase_price, selling_price, gst_percentage, "
                           "stock_quantity, created_at) VALUES (1, 'Basmati Rice 5 kg', 0.0, 640.0, 5.0, 12, 'x')"));
        addInvoiceLine(t.database, 1);
    });
    // The rows are written straight into the database, past the providers, so both are told to
    // load again and waited for. Without that the tables could still be empty and their columns
    // would not be measured.
    ASSERT_TRUE(waitFor(seeded));
    ASSERT_TRUE(waitFor(t.container->read(productsProvider).loadProducts()));
    ASSERT_TRUE(waitFor(t.container->read(reportsProvider).refresh()));
    HomeScreen *home = app->homeScreen();
    // The second size is 1366 x 768 divided by 1.5, which gives about 910 x 512 in the units Qt
    // lays out at 150 %.
    for (const QSize window : {QSize(1024, 600), QSize(910, 512)}) {
        // A fixed size also replaces the window's own minimum, which would hold back a plain
        // resize.
        app->setFixedSize(window);
        for (int page = 0; page < 6; ++page) {
            QTest::mouseClick(home->destination(page), Qt::LeftButton);
            // What is cut on this page; nested layouts settle over a few passes.
            const auto cut = [&] {
                QStringList found;
                for (QLabel *label : home->page(page)->findChildren<QLabel *>()) {
                    // Labels set to rich text are left out, since their text holds tags and its
                    // width says nothing about what is drawn.
                    if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                        continue;
                    const QFontMetrics metrics(label->font());
                    const QRect room = label->contentsRect();
                    // A field's name shows its shortcut letter underlined, without the "&".
                    const QString shown =
                        label->buddy() ? QString(label->text()).remove(QLatin1Char('&')) : label->text();
                    // A wrapping label is whole when it is as high as its text needs at the
                    // present width. One that does not wrap must fit in width and height, with one
                    // pixel allowed for rounding: a text 121 wide passes in 120, one of 122 does
                    // not.
                    const bool whole = label->wordWrap()
                        ? label->height() >= label->heightForWidth(label->width())
                        : metrics.horizontalAdvance(shown) <= room.width() + 1 && metrics.height() <= room.height() + 1;
                    // Cut text is accepted only when the tooltip is exactly the label's full text;
                    // a tooltip saying something else does not make up for it.
                    if (!whole && label->toolTip() != label->text())
                        found << QStringLiteral("\"%1\" in %2x%3")
                                     .arg(label->text())
                                     .arg(room.width())
                                     .arg(room.height());
                }
                for (QTableView *table : home->page(page)->findChildren<QTableView *>()) {
                    const QHeaderView *columns = table->horizontalHeader();
                    // The last column by its place on screen, which need not be the last of the
                    // model. If its right edge is within the viewport, the columns before it are
                    // too.
                    const int last = columns->logicalIndex(columns->count() - 1);
                    if (table->isVisible()
                        && columns->sectionViewportPosition(last) + columns->sectionSize(last)
                            > table->viewport()->width())
                        found << table->objectName() + QStringLiteral(": the last column is out of view");
                }
                return found;
            };
            (void)QTest::qWaitFor([&] { return app->size() == window && cut().isEmpty(); }, 2000);
            // The wait before this gives the layout up to two seconds to settle and its result is
            // ignored. The check runs again here so that a failure lists the labels and tables
            // concerned.
            EXPECT_EQ(cut().join(QStringLiteral("; ")).toStdString(), "") << window.width() << " page " << page;
        }
    }
}

// A message shows over the page, never over the rail, however narrow the window.
TEST_F(ShellTest, MessagesKeepClearOfTheRail)
{
    // Narrow on purpose: the text below is long enough to wrap, so the message needs as much width
    // as it can get and would reach the rail if it were placed across the window.
    app->setFixedSize(1024, 600);
    app->messenger()->showMessage(
        QStringLiteral("⚠️ A long message about the shop server that wraps over more than "
                       "one line of the window, to see where it stands."),
        AppTheme::warning);
    auto *shown = app->findChild<QLabel *>(QStringLiteral("message"));
    ASSERT_NE(shown, nullptr);
    // Its position is read only once it is visible, as the label has no settled place before that.
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isVisible(); }));
    QWidget *rail = app->findChild<QWidget *>(QStringLiteral("navigationRail"));
    // Rail and message have different parents, so both areas are mapped into the window before
    // they are compared.
    const QRect railArea(rail->mapTo(app.get(), QPoint(0, 0)), rail->size());
    const QRect messageArea(shown->mapTo(app.get(), QPoint(0, 0)), shown->size());
    EXPECT_FALSE(railArea.intersects(messageArea)) << messageArea.x() << " beside a rail to " << railArea.right();
}

// A bold name in an Indian script is drawn from a face that has a bold weight, not from the
// system's first choice for the script, which may have none.
TEST(ThemeFontTest, IndianScriptsAreBoldWhereAsked)
{
    // Devanagari, Bengali, Tamil and Gujarati. The first name also has Latin letters and figures,
    // so one text may be drawn from more than one face. No window is needed, hence a plain TEST
    // without the fixture.
    for (const char *name : {"चीनी 1kg", "চিনি", "சர்க்கரை", "ખાંડ"}) {
        QTextLayout layout(QString::fromUtf8(name), AppTheme::font(11, QFont::Bold));
        // A QTextLayout has glyph runs only for lines that were created between beginLayout and
        // endLayout; without these calls the list would be empty.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            // Runs of a single glyph are passed over, so that a lone space or sign taken from
            // another face does not decide the result.
            if (run.glyphIndexes().size() > 1) {
                // Read from the raw font behind the run, the face really used for drawing, and not
                // from the font that was asked for, which would be bold in any case.
                EXPECT_GE(run.rawFont().weight(), int(QFont::Bold))
                    << name << " in " << run.rawFont().familyName().toStdString() << " "
                    << run.rawFont().styleName().toStdString();
            }
        }
    }
}
