/*
 * Drives the billing page as a cashier would, with real mouse and key events in a whole
 * application window over a temporary database, and checks what comes of it in the cart, the
 * labels, the messages, the printed jobs and the stored rows. The fixture fills a small catalogue,
 * opens the window on the billing page and waits for the products to show; each test then works
 * through the picker, the order panel and the cart's notifier. Database work inside the tests is
 * submitted to the database thread and waited for, and a change made behind the providers' back
 * needs a reload before the page shows it. Time stands still unless a test moves the clock by
 * hand, which decides whether a run of keys counts as a scan or as typing.
 */
#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/shop_details_helper.h"
#include "services/counter_name.h"
#include "services/state_providers.h"
#include "shop/customers/customer_book.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_table_model.h"
#include "shop/till/day_book.h"
#include "support/fault_vfs.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/billing/billing_order_panel.h"
#include "ui/billing/billing_product_delegate.h"
#include "ui/billing/billing_product_picker.h"
#include "ui/billing/billing_screen.h"
#include "ui/home/home_screen.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The test world is declared before the window, so it is destroyed after it: the window works on
// the container, the database thread and the fakes that the world owns. The screen pointer is
// borrowed from the window and is valid while the window lives.
class BillingScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue is written straight from the test's own thread, before the window exists,
        // so no provider has to be told about it and the first load finds all five products.
        ProductsRepository repository(t.database, t.clock);
        // The figures are picked for the tests below. Blue Pen with 4 and PENCIL with 5 stand on
        // either side of the low-stock colour change, three names contain "pen" in different
        // cases, and Stapler has both a discount and tax. The page lists the last one added first,
        // so the order here fixes the row numbers that the search and arrow tests expect.
        for (const auto &[name, price, discount, stock] :
             std::initializer_list<std::tuple<const char *, double, double, qint64>>{{"Stapler", 100, 10, 9},
                                                                                     {"Blue Pen", 120, 10, 4},
                                                                                     {"PENCIL", 5, 0, 5},
                                                                                     {"Pencil box", 60, 0, 50},
                                                                                     {"Eraser", 3, 0, 9}}) {
            Product p;
            p.name = QString::fromUtf8(name);
            p.sellingPrice = price;
            p.discountPercentage = discount;
            p.gstPercentage = 18;
            p.stockQuantity = stock;
            repository.addProduct(p);
        }
        // Filling the catalogue opened a connection on this thread. It is closed before the window
        // starts its own work, so the next use of the database, on the database thread, opens it
        // afresh there.
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        t.container->read(navigationProvider).setIndex(1);
        screen = qobject_cast<BillingScreen *>(app->homeScreen()->page(1));
        // A fatal failure in SetUp keeps GoogleTest from running the test's body, so the tests use
        // the screen without checking it for null again.
        ASSERT_NE(screen, nullptr);
        // Products are loaded on another thread. Without this wait a test could click before there
        // is a card to click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->picker()->productBody() == QStringLiteral("products"); }));
    }
    // The window goes first, explicitly, while everything it refers to is still alive. This also
    // runs after a test that stopped at a failed assertion.
    void TearDown() override { app.reset(); }

    // Names come in the model's row order with the current search applied, so comparing lists
    // checks both which products are kept and how they are sorted.
    QStringList shownNames() const
    {
        QStringList names;
        for (int r = 0; r < screen->picker()->model()->rowCount(); ++r)
            names << screen->picker()->model()->productAt(r).name;
        return names;
    }
    // Looks through the rows shown now: a product hidden by the search text counts as absent, and
    // the exception then fails the test. Tests that need a product while something is typed in the
    // search must read it beforehand or clear the field.
    const Product &productNamed(const QString &name) const
    {
        for (int r = 0; r < screen->picker()->model()->rowCount(); ++r)
            if (screen->picker()->model()->productAt(r).name == name)
                return screen->picker()->model()->productAt(r);
        throw std::runtime_error("no such product");
    }
    // Clicks the middle of the product's card or row. The rectangle comes from the view in the
    // coordinates of its viewport, so the click must go to the viewport too, and the same helper
    // serves the grid and the list. A product not found is recorded as a failure without ending
    // the test.
    void clickProduct(const QString &name)
    {
        for (int r = 0; r < screen->picker()->model()->rowCount(); ++r) {
            if (screen->picker()->model()->productAt(r).name != name)
                continue;
            const QRect rect = screen->picker()->productView()->visualRect(screen->picker()->model()->index(r, 0));
            QTest::mouseClick(screen->picker()->productView()->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "not shown: " << name.toStdString();
    }
    // Finds a row of the totals by its object name and reads the label called "amount" inside it.
    // A row that is not there gives a null string, which the test of the buyer from another state
    // uses to show that the tax row has gone.
    QString amountOf(const QString &row) const
    {
        auto *widget = screen->order()->findChild<QWidget *>(row);
        return widget ? widget->findChild<QLabel *>(QStringLiteral("amount"))->text() : QString();
    }
    // The tests use the notifier both to read the state behind the page and to change it directly,
    // as when a product outside the catalogue is put in the cart.
    CartNotifier &cart() { return t.container->read(cartProvider); }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    BillingScreen *screen = nullptr;
};

} // namespace

TEST_F(BillingScreenTest, SearchKeepsNamesContainingTheTextAsTyped)
{
    // Watches the model's signals and row counts through each change of the filter and aborts the
    // run on the first inconsistency, so a wrong insert or remove is caught even when the final
    // names are right.
    QAbstractItemModelTester tester(screen->picker()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The leading space in " pen" is part of what is looked for: Blue Pen has a space before the
    // word, while the two pencils begin with it. "18" is the tax rate of all five products and
    // stands in no name, so an empty result shows that the search does not look at the rate. The
    // empty text at the end brings all five back.
    const struct
    {
        const char *typed;
        QStringList shown;
    } cases[] = {
        {"pen", {QStringLiteral("Pencil box"), QStringLiteral("PENCIL"), QStringLiteral("Blue Pen")}},
        {" pen", {QStringLiteral("Blue Pen")}},
        {"PEN", {QStringLiteral("Pencil box"), QStringLiteral("PENCIL"), QStringLiteral("Blue Pen")}},
        {"18", {}},
        {"",
         {QStringLiteral("Eraser"), QStringLiteral("Pencil box"), QStringLiteral("PENCIL"), QStringLiteral("Blue Pen"),
          QStringLiteral("Stapler")}},
    };
    for (const auto &c : cases) {
        screen->picker()->searchField()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(shownNames(), c.shown) << c.typed;
        EXPECT_EQ(screen->picker()->productBody(),
                  c.shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("products"))
            << c.typed;
    }
}

TEST_F(BillingScreenTest, CardsAndTilesPaintStockBadgesAndInitials)
{
    // Red tones below 5, green from 5: look for each tone's fill in a painted card.
    const auto paintedColours = [&](const QString &name, bool grid) {
        // Paints the named product with a delegate of its own on an off-screen image and returns
        // the set of colours found. The grid and the list need different image sizes because one
        // draws a card and the other a wide row.
        BillingProductDelegate delegate;
        delegate.setGrid(grid);
        delegate.setCellSize(QSize(150, 200));
        QImage image(grid ? QSize(166, 216) : QSize(600, 88), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        for (int r = 0; r < screen->picker()->model()->rowCount(); ++r)
            if (screen->picker()->model()->productAt(r).name == name)
                delegate.paint(&p, option, screen->picker()->model()->index(r, 0));
        p.end();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y) & 0xFFFFFF);
        // The mask above drops the alpha byte, so a pixel stored as 0xFFFFEBEE compares equal to
        // the plain 0xFFEBEE used below.
        return colours;
    };
    const QRgb redFill = 0xFFEBEE, greenFill = 0xE8F5E9;
    for (const bool grid : {true, false}) {
        // Stock 4 must show the red fill and stock 5 the green one, each without the other, so the
        // boundary is tested at the exact unit where it changes, in both views.
        const auto four = paintedColours(QStringLiteral("Blue Pen"), grid);
        const auto five = paintedColours(QStringLiteral("PENCIL"), grid);
        EXPECT_TRUE(four.contains(redFill) && !four.contains(greenFill)) << grid;
        EXPECT_TRUE(five.contains(greenFill) && !five.contains(redFill)) << grid;
    }
    // A name keeps its hue from run to run (no per-process hash seed), and names spread over the palette.
    EXPECT_EQ(BillingProductDelegate::hueOf(QStringLiteral("Blue Pen")), QColor(0x8B, 0xC3, 0x4A));
    EXPECT_EQ(BillingProductDelegate::hueOf(QStringLiteral("PENCIL")), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(BillingProductDelegate::hueOf(QStringLiteral("Eraser")), QColor(0xFF, 0x57, 0x22));
    EXPECT_EQ(BillingProductDelegate::hueOf(QStringLiteral("चीनी 1kg")), QColor(0xF4, 0x43, 0x36));
    // Every hue's letter reads on its pale square, yellow and lime too: the darkest painted pixel
    // against the square's own colour.
    QSet<QRgb> hues;
    // Tries "Item 0", "Item 1" and so on, and paints one square for each hue not met before. The
    // limit of 2000 names ends the loop even when some hue cannot be reached, and the count after
    // the loop then fails instead of the test hanging.
    for (int n = 0; hues.size() < 18 && n < 2000; ++n) {
        const QString name = QStringLiteral("Item %1").arg(n);
        if (!hues.contains(BillingProductDelegate::hueOf(name).rgb())) {
            hues.insert(BillingProductDelegate::hueOf(name).rgb());
            QImage square(64, 64, QImage::Format_RGB32);
            square.fill(Qt::white);
            QPainter p(&square);
            BillingProductDelegate::paintInitial(p, QRectF(0, 0, 64, 64), name);
            p.end();
            // The background is sampled near the left edge at half height. The search for the
            // darkest pixel starts from the same colour, so a letter that was not drawn gives a
            // contrast of 1 and fails the check.
            const QColor fill = square.pixelColor(6, 32);
            QColor darkest = fill;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (qGray(square.pixel(x, y)) < qGray(darkest.rgb()))
                        darkest = square.pixelColor(x, y);
            // The darkest pixel stands for the letter because its edges are blended into the
            // square: a pixel picked from an edge would give a lower contrast than the letter has.
            EXPECT_GE(BillingProductDelegate::contrast(darkest, fill), 4.5) << name.toStdString();
        }
    }
    EXPECT_EQ(hues.size(), 18);

    // The list view and back, with the switch's tooltips.
    EXPECT_EQ(screen->picker()->viewSwitch()->toolTip(), QStringLiteral("Switch to List View"));
    // After the switch the same click helper is used again on purpose: adding a product must work
    // from a list row as well as from a card.
    screen->picker()->viewSwitch()->click();
    EXPECT_FALSE(screen->picker()->isGridView());
    EXPECT_EQ(screen->picker()->viewSwitch()->toolTip(), QStringLiteral("Switch to Grid View"));
    clickProduct(QStringLiteral("Eraser"));
    EXPECT_EQ(cart().state().items.size(), 1);
}

TEST_F(BillingScreenTest, OrderPanelShowsLinesTotalsAndTheirForms)
{
    // 100 with 10 % off and 18 % GST, twice: 212.4 on the line.
    clickProduct(QStringLiteral("Stapler"));
    clickProduct(QStringLiteral("Stapler"));
    // Two clicks on one product make one line with quantity 2, not two lines. The label checks
    // that follow take the first "cartLine" found and depend on this.
    ASSERT_EQ(cart().state().items.size(), 1);
    auto *line = screen->order()->findChild<QWidget *>(QStringLiteral("cartLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->findChild<QLineEdit *>(QStringLiteral("lineQuantity"))->text(), QStringLiteral("2"));
    EXPECT_EQ(line->findChild<QLabel *>(QStringLiteral("lineTotal"))->text(), QStringLiteral("₹212.40"));
    EXPECT_EQ(amountOf(QStringLiteral("GRAND TOTAL")), QStringLiteral("₹212.40"));
    // The lines add up as a reader adds them: 200.00 - 20.00 + 32.40 = 212.40.
    EXPECT_EQ(amountOf(QStringLiteral("Subtotal")), QStringLiteral("₹200.00"));
    EXPECT_EQ(amountOf(QStringLiteral("Discount")), QStringLiteral("-₹20.00"));
    EXPECT_EQ(amountOf(QStringLiteral("Total Tax")), QStringLiteral("₹32.40"));
    // There is one line in the cart, so CLEAR empties it without asking; with several lines a
    // dialog would open here and the next click would not start from an empty cart.
    screen->order()->findChild<QPushButton *>(QStringLiteral("clearCart"))->click();

    // A product priced 120: ₹120.0 in the catalogue, ₹120.00 as the line's unit price.
    EXPECT_EQ(BillingProductDelegate::catalogueAmount(120), QStringLiteral("₹120.00"));
    clickProduct(QStringLiteral("Blue Pen"));
    // The line is looked up again because the widget found earlier belonged to the cleared cart.
    // The same is done before each click in the loop below, as a change of quantity may replace
    // the line's widgets.
    line = screen->order()->findChild<QWidget *>(QStringLiteral("cartLine"));
    EXPECT_EQ(line->findChild<QLabel *>(QStringLiteral("linePrice"))->text(), QStringLiteral("₹120.00"));

    // Plus stops at the stock of 4; minus reprices the line for the units left.
    for (int i = 0; i < 5; ++i)
        line = screen->order()->findChild<QWidget *>(QStringLiteral("cartLine")),
        line->findChild<QToolButton *>(QStringLiteral("plus"))->click();
    // The cart starts with 1 pen and plus is pressed five times: 2, 3, 4, and the last two presses
    // change nothing because the stock is 4.
    EXPECT_EQ(cart().state().items[0].quantity, 4);
    screen->order()
        ->findChild<QWidget *>(QStringLiteral("cartLine"))
        ->findChild<QToolButton *>(QStringLiteral("minus"))
        ->click();
    EXPECT_EQ(cart().state().items[0].quantity, 3);
    // Comparing with a line priced afresh for 3 units shows that the total was worked out again:
    // 120 less 10 % is 108, with 18 % tax 127.44, three times 382.32.
    EXPECT_EQ(cart().state().items[0].total, InvoiceItem::priced(productNamed(QStringLiteral("Blue Pen")), 3).total);

    // CLEAR empties the lines, both fields and the payment mode.
    QTest::keyClicks(screen->order()->nameField(), QStringLiteral("Asha"));
    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("98450"));
    EXPECT_EQ(cart().state().customerName, QStringLiteral("Asha"));
    EXPECT_EQ(cart().state().customerPhone, QStringLiteral("98450"));
    screen->order()->findChild<QAbstractButton *>(QStringLiteral("UPI"))->click();
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("UPI"));
    screen->order()->findChild<QPushButton *>(QStringLiteral("clearCart"))->click();
    // Comparing with a freshly made state checks the lines, the customer and the payment mode in
    // one step. Cash is the mode a fresh cart starts in, which is why its tile must be the checked
    // one afterwards.
    EXPECT_EQ(cart().state(), CartState{});
    EXPECT_TRUE(screen->order()->nameField()->text().isEmpty());
    EXPECT_TRUE(screen->order()->phoneField()->text().isEmpty());
    EXPECT_TRUE(screen->order()->findChild<QAbstractButton *>(QStringLiteral("Cash"))->isChecked());
    EXPECT_FALSE(screen->order()->checkoutButton()->isEnabled());
}

// The first unit of a product with no stock goes in, and says so; a unit beyond the stock
// does not go in, and says so. Both through a click, the keyboard's + and a scan alike.
TEST_F(BillingScreenTest, OutOfStockIsSaidWhenAddedAndTheStockIsAllTaken)
{
    ProductsRepository repository(t.database, t.clock);
    // The write runs on the database thread while the lambda refers to locals of the test, so the
    // future must be waited for before they go. No stock is given, and the messages below show
    // that this counts as 0.
    auto added = t.databaseThread->submit([&] {
        Product butter;
        butter.name = QStringLiteral("Amul Butter 500g");
        butter.sellingPrice = 285;
        butter.gstPercentage = 12;
        butter.barcode = QStringLiteral("8901262000147");
        repository.addProduct(butter);
    });
    ASSERT_TRUE(waitFor(added));
    // The product was added through a repository of the test's own, which the page knows nothing
    // about. The provider has to load again, and the wait that follows is for the list itself, as
    // the load ends at some later time.
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames().contains(QStringLiteral("Amul Butter 500g")); }));

    clickProduct(QStringLiteral("Amul Butter 500g"));
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("⚠️ Amul Butter 500g is out of stock (0): added anyway."));

    // The earlier message is taken away first, so the text checked after the second click can only
    // have come from that click.
    app->messenger()->hideCurrent();
    clickProduct(QStringLiteral("Amul Butter 500g"));
    EXPECT_EQ(cart().state().items.front().quantity, 1);
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("⚠️ All 0 of \"Amul Butter 500g\" in stock are in the order."));

    // Four pens in stock: the fifth is refused, whichever way it comes.
    cart().clearCart();
    // Five clicks against a stock of 4: the first four raise the quantity and the fifth leaves it
    // at 4 and brings the message.
    for (int i = 0; i < 5; ++i)
        clickProduct(QStringLiteral("Blue Pen"));
    EXPECT_EQ(cart().state().items.front().quantity, 4);
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("⚠️ All 4 of \"Blue Pen\" in stock are in the order."));
}

TEST_F(BillingScreenTest, ALineWhoseProductLeftTheCatalogueCarriesOnWithoutItsDiscount)
{
    clickProduct(QStringLiteral("Blue Pen"));
    // The id is read while the product is still listed; after the reload the lookup by name would
    // throw.
    const qint64 id = productNamed(QStringLiteral("Blue Pen")).id.value();
    // The catalogue reloads without the product (deleted elsewhere).
    auto gone = t.databaseThread->submit(
        [&] { t.database.database().execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id}); });
    ASSERT_TRUE(waitFor(gone));
    waitFor(t.container->read(productsProvider).loadProducts());
    screen->order()
        ->findChild<QWidget *>(QStringLiteral("cartLine"))
        ->findChild<QToolButton *>(QStringLiteral("plus"))
        ->click();
    // With the product gone, plus has just the line itself to price from. The unit price of 120
    // stays, the second unit is added without a stock to hold it to, and the 10 % discount that
    // the catalogue gave is no longer applied.
    const InvoiceItem line = cart().state().items.at(0);
    EXPECT_EQ(line.quantity, 2);
    EXPECT_EQ(line.discount, 0.0);
    EXPECT_EQ(line.price, 120.0);
}

TEST_F(BillingScreenTest, CheckoutIsOneAtATimeAndTellsTheOutcome)
{
    clickProduct(QStringLiteral("Eraser"));
    QTest::keyClicks(screen->order()->nameField(), QStringLiteral("Ravi"));
    // The gate occupies the database thread, so the checkout's job has to wait and the busy state
    // lasts as long as the test needs. It also opens when it is destroyed, so an assertion that
    // fails in between does not leave the thread blocked.
    DatabaseGate gate(*t.databaseThread);
    QTest::mouseClick(screen->order()->checkoutButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->order()->isBusy());
    EXPECT_FALSE(screen->order()->checkoutButton()->isEnabled());
    // The click and two F12 presses make three requests for one cart. The counts further down show
    // that one was carried out: a single printed job and a single invoice row.
    QTest::keyClick(screen, Qt::Key_F12); // a second press while busy starts nothing
    QTest::keyClick(screen, Qt::Key_F12);
    EXPECT_EQ(app->messenger()->currentText(), QStringLiteral("Processing Invoice..."));
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->order()->isBusy(); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->messenger()->currentText() == QStringLiteral("✅ Invoice Printed Successfully!"); }));
    EXPECT_EQ(t.printer.jobs.size(), 1u);
    EXPECT_TRUE(screen->order()->nameField()->text().isEmpty());
    // The count is taken on the database thread, where the connection is in use, and so it also
    // runs after any job already queued there.
    auto count = t.databaseThread->submit(
        [&] { return t.database.database().query(QStringLiteral("SELECT * FROM invoices")).size(); });
    ASSERT_TRUE(waitFor(count));
    EXPECT_EQ(count.result(), 1u);

    // Saved but not printed: the cashier is told the number and where to reprint it.
    clickProduct(QStringLiteral("Eraser"));
    // The fake printer now fails each job. The sale is recorded before printing is tried, so the
    // cart must be empty afterwards even though no paper came out.
    t.printer.failWith = QStringLiteral("Printer out of paper");
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(QStringLiteral("⚠️")); }, 12000));
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("Printer out of paper. Reprint it")))
        << app->messenger()->currentText().toStdString();
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("INV-")));
    EXPECT_TRUE(cart().state().items.isEmpty());
    t.printer.failWith.clear();

    // Only a job sent to a printer is called printed: a cancelled dialog keeps the sale and says
    // it was not printed, a job written to a file names the file.
    const struct
    {
        PrintOutcome outcome;
        const char *start, *contains;
    } outcomes[] = {
        {{PrintOutcome::Kind::Cancelled, {}},
         "⚠️ Invoice INV-",
         "was saved, not printed: reprint it from Invoices."},
        {{PrintOutcome::Kind::SavedToFile, QStringLiteral("/home/shop/Invoice_INV-1.pdf")},
         "✅ Invoice INV-",
         "saved to /home/shop/Invoice_INV-1.pdf"},
    };
    for (const auto &o : outcomes) {
        SCOPED_TRACE(o.contains);
        // The warning about the failed print also starts with the ⚠️ sign. Hiding what is shown
        // before each round keeps a message from an earlier sale from satisfying the wait.
        app->messenger()->hideCurrent();
        clickProduct(QStringLiteral("Eraser"));
        t.printer.outcome = o.outcome;
        QTest::keyClick(screen, Qt::Key_F12);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app->messenger()->currentText().startsWith(QString::fromUtf8(o.start)); }, 12000))
            << app->messenger()->currentText().toStdString();
        EXPECT_TRUE(app->messenger()->currentText().contains(QString::fromUtf8(o.contains)))
            << app->messenger()->currentText().toStdString();
        EXPECT_TRUE(cart().state().items.isEmpty());
    }
    // Back to the default outcome, so the last part of the test depends on the database alone and
    // not on what the printer was told to answer.
    t.printer.outcome = {};

    // Not recorded at all: the cart stays for another try.
    clickProduct(QStringLiteral("Eraser"));
    // The trigger aborts any insert into the invoices with a text of its own choosing. The disk is
    // fine; the text serves to show that the database's own reason reaches the cashier behind the
    // general sentence.
    auto broken = t.databaseThread->submit([&] {
        t.database.database().exec(QStringLiteral(
            "CREATE TRIGGER no_sales BEFORE INSERT ON invoices BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    ASSERT_TRUE(waitFor(broken));
    QTest::keyClick(screen, Qt::Key_F12);
    // The cause comes with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return app->messenger()->currentText().startsWith(QStringLiteral("❌ Failed to create invoice. disk full"));
        },
        20000))
        << app->messenger()->currentText().toStdString();
    // Nothing was recorded, so the line must still be there. This is the opposite of the failed
    // print above, where the sale existed and keeping the cart would have invited a second sale of
    // the same goods.
    EXPECT_EQ(cart().state().items.size(), 1);
}

// A full disk or a data folder that cannot be written records nothing, keeps the cart, and
// says why in words a shop understands; once the fault is gone the same cart goes through.
TEST_F(BillingScreenTest, ADiskFaultSaysWhyAndLosesNothing)
{
    // The next open of the data file goes through the faulty disk.
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] { t.database.close(); })));
    // The faulty layer applies to connections opened from now on, which is why the database was
    // closed just before: a connection already open would have gone on using the normal one.
    FaultVfs::install();
    // The destructor puts the normal layer back however the test ends, including an assertion that
    // returns early. Otherwise the tests that follow in the same process would open their
    // databases through the faulty one.
    const struct Uninstall
    {
        ~Uninstall() { FaultVfs::uninstall(); }
    } uninstall;
    const struct
    {
        FaultVfs::Fault fault;
        const char *says;
    } faults[] = {
        {FaultVfs::Fault::DiskFull, "❌ Failed to create invoice. The disk is full: free some space and try again."},
        {FaultVfs::Fault::FolderReadOnly,
         "❌ Failed to create invoice. A file in the data folder cannot be opened or "
         "created: check that the folder can be written."},
    };
    clickProduct(QStringLiteral("Eraser"));
    for (const auto &f : faults) {
        SCOPED_TRACE(f.says);
        app->messenger()->hideCurrent();
        // The fault is switched on right before the sale and off again before the results are
        // read, because the queries that check the outcome go through the same layer and would
        // meet the fault themselves.
        FaultVfs::set(f.fault);
        QTest::keyClick(screen, Qt::Key_F12);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(QStringLiteral("❌")); }, 20000))
            << app->messenger()->currentText().toStdString();
        EXPECT_TRUE(app->messenger()->currentText().startsWith(QString::fromUtf8(f.says)))
            << app->messenger()->currentText().toStdString();
        FaultVfs::set(FaultVfs::Fault::None);
        EXPECT_EQ(cart().state().items.size(), 1);
        EXPECT_TRUE(t.printer.jobs.empty());
        // Both halves of a sale are read together: no invoice may exist and the Eraser's stock
        // must still be 9. A sale that failed halfway, after the stock was taken, would show 8
        // here.
        auto stored = t.databaseThread->submit([&] {
            SqlConnection &db = t.database.database();
            return std::make_pair(db.query(QStringLiteral("SELECT id FROM invoices")).size(),
                                  db.query(QStringLiteral("SELECT stock_quantity FROM products WHERE name = 'Eraser'"))
                                      .front()
                                      .real(QStringLiteral("stock_quantity")));
        });
        ASSERT_TRUE(waitFor(stored));
        EXPECT_EQ(stored.result(), std::make_pair(size_t(0), 9.0));
        // SQLite keeps its rollback journal beside the database under this name while a
        // transaction is open. None may be left after the refused sale, so no unfinished change is
        // waiting for the next open.
        EXPECT_FALSE(QFile::exists(t.database.path() + QStringLiteral("-journal")));
    }
    // The loop ended with no fault set. The same cart, refused twice, is now sold without being
    // entered again, and the single job shows that the refused tries printed nothing.
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.isEmpty(); }, 20000))
        << app->messenger()->currentText().toStdString();
    EXPECT_EQ(t.printer.jobs.size(), 1u);
}

// A scanner types a code within milliseconds and ends with Enter: wherever the focus is on the
// page, even in the customer's name, the product joins the order and the name stays as typed.
// The same digits typed by a person stay text.
TEST_F(BillingScreenTest, AScanAddsItsProductWhereverTheFocusIs)
{
    // The codes are set by SQL in one call with two statements, behind the provider's back, so the
    // catalogue is reloaded and the test waits until a product with its code is in the list.
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] {
        t.database.database().exec(
            QStringLiteral("UPDATE products SET barcode = '4006381333931' WHERE name = 'Stapler';"
                           "UPDATE products SET barcode = '96385074' WHERE name = 'Eraser'"));
    })));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !productNamed(QStringLiteral("Stapler")).barcode.isEmpty(); }));
    // The clock does not move between the keys, so they all carry the same time, as fast as a
    // scanner could be. The second added beforehand separates them from earlier keys; without it
    // two runs of keys would look like one long code.
    const auto scan = [&](QWidget *into, const QString &code) {
        t.clock.extraMicros += 1'000'000; // well after any key before
        for (QChar c : code)
            QTest::keyClick(into, c.toLatin1());
        QTest::keyClick(into, Qt::Key_Return);
    };
    // A product without a line counts as 0, so the same helper can show that something was not
    // added.
    const auto quantityOf = [&](const QString &name) -> qint64 {
        for (const InvoiceItem &line : cart().state().items)
            if (line.productId == productNamed(name).id)
                return line.quantity;
        return 0;
    };

    QLineEdit *name = screen->order()->nameField();
    name->setFocus();
    name->setText(QStringLiteral("Ravi"));
    // The name field has the focus and receives the thirteen digits and Enter, yet its text must
    // still be just the name afterwards: the scan is recognised from its speed and its ending, not
    // from the widget it arrives in.
    scan(name, QStringLiteral("4006381333931"));
    EXPECT_EQ(quantityOf(QStringLiteral("Stapler")), 1);
    EXPECT_EQ(name->text(), QStringLiteral("Ravi"));
    scan(screen->picker()->searchField(), QStringLiteral("4006381333931"));
    EXPECT_EQ(quantityOf(QStringLiteral("Stapler")), 2);
    EXPECT_TRUE(screen->picker()->searchField()->text().isEmpty());

    // A person's keys, a tenth of a second apart, are the name's.
    for (QChar c : QStringLiteral("96385074")) {
        // The clock moves 100 ms before each key, which is too slow for a scanner. The digits are
        // the Eraser's real code, so its quantity of 0 below shows that the speed made the
        // difference and not an unknown code.
        t.clock.extraMicros += 100'000;
        QTest::keyClick(name, c.toLatin1());
    }
    t.clock.extraMicros += 100'000;
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("Ravi96385074"));
    EXPECT_EQ(quantityOf(QStringLiteral("Eraser")), 0);
    // Quick keys that no Enter ends are the name's at once.
    QTest::keyClick(name, 'x');
    QTest::keyClick(name, 'y');
    // The wait allows the two letters to appear a little after they were typed, since fast keys
    // could still turn out to be the start of a scan.
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text().endsWith(QStringLiteral("xy")); }));

    // An unknown code is said and changes nothing.
    const QList<InvoiceItem> before = cart().state().items;
    // The last digit is the right check digit: six ones plus six threes make 24, and 6 more reach
    // 30. So the code is well formed, and the message has to be about a missing product and not
    // about a misread code.
    scan(screen->picker()->searchField(), QStringLiteral("1111111111116"));
    EXPECT_EQ(app->messenger()->currentText(), QStringLiteral("❌ No product has the barcode 1111111111116."));
    EXPECT_EQ(cart().state().items, before);

    // Scanned again and again: up to the stock, then told.
    app->messenger()->hideCurrent();
    // Ten scans for a stock of 9: the first nine each add one and the tenth is refused with the
    // message. The scans go to the page itself this time, not to a text field.
    for (int i = 0; i < 10; ++i)
        scan(screen, QStringLiteral("96385074"));
    EXPECT_EQ(quantityOf(QStringLiteral("Eraser")), 9);
    EXPECT_TRUE(app->messenger()->currentText().startsWith(QStringLiteral("⚠️ All 9 of \"Eraser\" in stock")))
        << app->messenger()->currentText().toStdString();
}

// A scan while a sale is being recorded is not added to that sale, nor lost: it starts the next.
TEST_F(BillingScreenTest, AScanDuringACheckoutStartsTheNextCart)
{
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] {
        t.database.database().exec(QStringLiteral("UPDATE products SET barcode = '96385074' WHERE name = 'Eraser'"));
    })));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !productNamed(QStringLiteral("Eraser")).barcode.isEmpty(); }));
    clickProduct(QStringLiteral("Stapler"));
    // Holding the database thread keeps the sale unfinished while the code arrives. Without the
    // gate the sale might be over before the first digit, and the test would show an ordinary
    // scan.
    DatabaseGate gate(*t.databaseThread);
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(screen->order()->isBusy());
    for (QChar c : QStringLiteral("96385074"))
        QTest::keyClick(screen, c.toLatin1());
    QTest::keyClick(screen, Qt::Key_Return);
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->order()->isBusy(); }, 20000));
    // The old cart also had one line, so the size by itself does not tell the two carts apart. The
    // wait for the end of the busy state comes first, and the product's id is compared afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.size() == 1; }));
    EXPECT_EQ(cart().state().items.front().productId, productNamed(QStringLiteral("Eraser")).id);
    auto sold = t.databaseThread->submit([&] {
        return t.database.database()
            .query(QStringLiteral("SELECT product_name FROM invoice_items ORDER BY id"))
            .front()
            .text(QStringLiteral("product_name"));
    });
    ASSERT_TRUE(waitFor(sold));
    EXPECT_EQ(sold.result(), QStringLiteral("Stapler"));
}

// In the grid, Down and Up move by rows of cards: in a one-row result the highlight stays;
// in the list they move by one.
// However narrow the window, a card's parts never overlap: the grid has fewer columns, the pill
// drops its word, the name takes one line.
TEST_F(BillingScreenTest, ACardsPartsNeverOverlap)
{
    const struct
    {
        QSize window;
        int columns;
    } windows[] = {{QSize(1024, 600), 3}, {QSize(1280, 720), 5}, {QSize(1920, 1080), 5}};
    for (const auto &w : windows) {
        app->setFixedSize(w.window);
        QListView *view = screen->picker()->productView();
        // Counts the columns from what is on the screen, the width of the viewport divided by the
        // width of a cell, rounded down. The lower limit of 1 avoids a division by zero while the
        // grid has no cell size yet.
        const auto columns = [&] { return view->viewport()->width() / qMax(1, view->gridSize().width()); };
        (void)QTest::qWaitFor([&] { return app->width() == w.window.width() && columns() == w.columns; });
        // The result of the wait above is dropped on purpose: if the layout does not reach the
        // expected number, this check reports the number it stopped at.
        EXPECT_EQ(columns(), w.columns) << w.window.width();
    }
    const int smallest = BillingProductDelegate::kMinCellWidth - BillingProductDelegate::kGap;
    // The layout is checked without a window, as plain rectangles, for nine cases: three widths
    // from the narrowest card up, each with stocks of one, five and nine digits. The longer
    // numbers widen the pill, which is what could push it into the badge.
    for (const int width : {smallest, 200, 320})
        for (const qint64 stock : {qint64(4), qint64(12345), qint64(123456789)}) {
            const QRectF box(0, 0, width, qRound(width / 0.75));
            const auto card = BillingProductDelegate::cardLayout(box, stock);
            // Each part must stay 12 pixels inside the card's edge, so a part that avoids its
            // neighbours by running off the card fails as well.
            const QRectF inner = box.adjusted(12, 12, -12, -12);
            for (const QRectF &part : {card.badge, card.pill, card.name, card.price})
                EXPECT_TRUE(inner.contains(part)) << width << " " << stock;
            EXPECT_FALSE(card.pill.intersects(card.badge)) << width << " " << stock;
            EXPECT_FALSE(card.name.intersects(card.badge)) << width << " " << stock;
            EXPECT_FALSE(card.name.intersects(card.price)) << width << " " << stock;
            // The pill may lose its word when space is short, but the number has to survive in
            // full, since a shortened stock would be read as a different one.
            EXPECT_TRUE(card.pillText.startsWith(QString::number(stock)));
        }
}

// The order panel holds still and stays in sight: the fields do not move when CLEAR shows, a
// keystroke in them rebuilds no line, the checkout's message covers neither PRINT INVOICE nor
// the key hint, and a short window keeps the button whole.
TEST_F(BillingScreenTest, TheOrderPanelHoldsStillAndStaysInSight)
{
    QLineEdit *name = screen->order()->nameField();
    // Positions are measured from the window, not from the parent, so a field that keeps its place
    // inside a panel which itself has moved is still noticed.
    const auto top = [&](const QWidget *w) { return w->mapTo(app.get(), QPoint(0, 0)).y(); };
    const int fieldsAt = top(name);
    clickProduct(QStringLiteral("Eraser"));
    clickProduct(QStringLiteral("Stapler"));
    QCoreApplication::processEvents();
    EXPECT_EQ(top(name), fieldsAt);

    // A QPointer turns null when its widget is destroyed. That makes it a detector for rebuilding:
    // if typing a name or choosing UPI replaced the lines, this one would be gone.
    const QPointer<QWidget> line = screen->order()->findChild<QWidget *>(QStringLiteral("cartLine"));
    ASSERT_FALSE(line.isNull());
    QTest::keyClicks(name, QStringLiteral("Ravi"));
    QTest::keyClick(screen, Qt::Key_F7);
    EXPECT_FALSE(line.isNull()) << "a keystroke rebuilt the cart lines";

    QTest::keyClick(screen, Qt::Key_F12);
    const QString done = QStringLiteral("✅ Invoice Printed Successfully!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText() == done; }));
    QLabel *message = nullptr;
    // The message is found by its text among all labels of the window, since the test needs the
    // widget's place and the messenger is asked here just for its text. Hidden labels are passed
    // over.
    for (QLabel *label : app->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == done)
            message = label;
    ASSERT_NE(message, nullptr);
    // Widgets with different parents can be compared only in common coordinates, so each rectangle
    // is moved to those of the window.
    const auto rect = [&](const QWidget *w) { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); };
    EXPECT_FALSE(rect(message).intersects(rect(screen->order()->checkoutButton())));
    EXPECT_FALSE(rect(message).intersects(rect(screen->findChild<QWidget *>(QStringLiteral("shortcutHint")))));

    // Five products: nothing to scroll, no scroll bar.
    EXPECT_FALSE(screen->picker()->productView()->verticalScrollBar()->isVisible());

    // The sale above has emptied the cart, so the first round measures the short window with no
    // lines and the second with one line, where the totals and CLEAR compete with the button for
    // the height.
    for (const bool withLines : {false, true}) {
        if (withLines)
            clickProduct(QStringLiteral("Eraser"));
        app->setFixedSize(1024, 600);
        QWidget *button = screen->order()->checkoutButton();
        // Layouts settle over a few passes.
        (void)QTest::qWaitFor([&] { return app->height() == 600 && button->height() == 60; }, 2000);
        // The button must keep its full 60 pixels, end within the window's 600 and start below the
        // phone field. Checking its height alone would miss a button pushed out of sight or drawn
        // over the fields.
        EXPECT_EQ(button->height(), 60) << withLines;
        EXPECT_LE(rect(button).bottom(), 600) << withLines;
        EXPECT_GE(rect(button).top(), rect(screen->order()->phoneField()).bottom()) << withLines;
    }
}

// Down and Up move by the cards shown side by side: three at 1024x600, five on a wide window.
// At 1024x600 a line's amount is never cut, even five digits of rupees; a long name gives way,
// ending in "…", whole in its tooltip and for screen readers.
// CLEAR on an order of more lines asks first, starting on Cancel, and comes after PRINT INVOICE
// in the Tab order; on one line it clears at once.
TEST_F(BillingScreenTest, ClearingSeveralLinesAsksFirstAndComesLastInTheTabOrder)
{
    for (const char *name : {"Stapler", "Blue Pen", "Eraser", "PENCIL"})
        clickProduct(QString::fromLatin1(name));
    ASSERT_EQ(cart().state().items.size(), 4);
    // The focus chain is what Tab follows. CLEAR has to come directly after the checkout button,
    // so that someone tabbing through the page reaches the sale before the step that discards it.
    EXPECT_EQ(screen->order()->checkoutButton()->nextInFocusChain(),
              screen->order()->findChild<QPushButton *>(QStringLiteral("clearCart")));
    auto *clear = screen->order()->findChild<QPushButton *>(QStringLiteral("clearCart"));
    clear->click();
    ASSERT_EQ(app->overlays()->count(), 1);
    QWidget *dialog = app->overlays()->topPanel();
    // Focus starts on the harmless choice, so an Enter pressed out of habit, sent on the next line
    // to whatever has the focus, closes the dialog and leaves all four lines in place.
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QStringLiteral("cancel")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Enter keeps the bill
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    EXPECT_EQ(cart().state().items.size(), 4);

    clear->click();
    ASSERT_EQ(app->overlays()->count(), 1);
    app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("confirmClear"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    EXPECT_TRUE(cart().state().items.isEmpty());
}

// The quantity box takes a typed number, held to the stock; nought takes the line away.
TEST_F(BillingScreenTest, TheQuantityIsTypedIntoItsBox)
{
    // Finds the quantity field of a product's line by the id stored on the line's widget. It is
    // asked anew each time because the lines may be replaced after a change, and the check for
    // visibility passes over a widget no longer shown.
    const auto box = [&](const QString &name) -> QLineEdit * {
        for (QWidget *line : screen->order()->findChildren<QWidget *>(QStringLiteral("cartLine")))
            if (line->property("productId").toLongLong() == productNamed(name).id.value() && line->isVisible())
                return line->findChild<QLineEdit *>(QStringLiteral("lineQuantity"));
        return nullptr;
    };
    // Selecting the old number first makes the typed text replace it: 24 typed after the existing
    // 1 would otherwise become 124. Enter hands the number over. A failed assertion in here leaves
    // the lambda alone, not the whole test.
    const auto type = [&](const QString &name, const QString &typed) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return box(name) != nullptr; }));
        QLineEdit *field = box(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    };
    clickProduct(QStringLiteral("Pencil box"));
    clickProduct(QStringLiteral("Blue Pen"));
    type(QStringLiteral("Pencil box"), QStringLiteral("24"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.front().quantity == 24; }));
    EXPECT_EQ(cart().state().items.front().total,
              InvoiceItem::priced(productNamed(QStringLiteral("Pencil box")), 24).total);
    // The cart and the field are checked separately, as the field is updated from the cart and may
    // be a new widget by then.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QLineEdit *shown = box(QStringLiteral("Pencil box"));
        return shown && shown->text() == QStringLiteral("24");
    }));

    type(QStringLiteral("Blue Pen"), QStringLiteral("99"));
    // 99 is held to the stock of 4. The quantity is cut down and said to be so, not refused, so
    // the line does not stay at its old 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.back().quantity == 4; }));
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("⚠️ Only 4 of \"Blue Pen\" in stock: the order holds them all."));

    type(QStringLiteral("Blue Pen"), QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.size() == 1; }));
    // Letters are not taken.
    type(QStringLiteral("Pencil box"), QStringLiteral("abc"));
    // The letters were typed over a selected 24 and followed by Enter. Because the field does not
    // take them the number stays; had they emptied it, the line might have been read as 0 and
    // removed.
    EXPECT_EQ(cart().state().items.front().quantity, 24);
}

// Loose goods at the counter: a line in kg takes "750g" or "1.25" in its box, shows the whole
// quantity, its price per kg and MRP, and its amount in full at 1024x600; its + opens the box
// instead of adding a kilogram; a fraction typed for a counted line is refused with the reason.
TEST_F(BillingScreenTest, ALineSoldByWeightTakesATypedWeight)
{
    ProductsRepository repository(t.database, t.clock);
    auto added = t.databaseThread->submit([&] {
        // Half a kilogram beyond the whole number in stock makes the later limit a fraction too,
        // so it is not enough for the page to round stock to whole units.
        Product p;
        p.name = QStringLiteral("Loose Basmati");
        p.unit = QStringLiteral("kg");
        p.sellingPrice = 95;
        p.gstPercentage = 5;
        p.mrp = 110;
        p.stockQuantity = 2.5;
        repository.addProduct(p);
    });
    ASSERT_TRUE(waitFor(added));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames().contains(QStringLiteral("Loose Basmati")); }));
    app->setFixedSize(1024, 600);
    clickProduct(QStringLiteral("Loose Basmati"));
    clickProduct(QStringLiteral("Blue Pen"));
    const auto lineOf = [&](const QString &name) -> QWidget * {
        for (QWidget *w : screen->order()->findChildren<QWidget *>(QStringLiteral("cartLine")))
            if (w->property("productId").toLongLong() == productNamed(name).id.value() && w->isVisible())
                return w;
        return nullptr;
    };
    // The line is found again for each entry, then its old quantity is selected so that the new
    // text replaces it. The text may carry a unit, as in "750g", which the field turns into the
    // line's own unit.
    const auto type = [&](const QString &name, const QString &typed) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(name) != nullptr; }));
        auto *field = lineOf(name)->findChild<QLineEdit *>(QStringLiteral("lineQuantity"));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(QStringLiteral("Loose Basmati"), QStringLiteral("750g"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.front().quantity == 0.75; }));
    QWidget *line = nullptr;
    // The line is kept in a variable outside the wait, because the checks that follow need the
    // very widget whose field already shows the new weight.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        line = lineOf(QStringLiteral("Loose Basmati"));
        return line && line->findChild<QLineEdit *>(QStringLiteral("lineQuantity"))->text() == QStringLiteral("0.750");
    }));
    // 71.25 taxable, 1.78125 of CGST and of SGST: 1.78 each.
    auto *total = line->findChild<QLabel *>(QStringLiteral("lineTotal"));
    EXPECT_EQ(total->text(), QStringLiteral("₹74.81"));
    // The space inside the label has to be at least as wide as the text drawn in its font.
    // Comparing the text alone would pass even when the end of the amount is cut off on the
    // screen.
    EXPECT_GE(total->contentsRect().width(), total->fontMetrics().horizontalAdvance(total->text()));
    auto *box = line->findChild<QLineEdit *>(QStringLiteral("lineQuantity"));
    EXPECT_GE(box->contentsRect().width(), box->fontMetrics().horizontalAdvance(box->text()));
    // The saving compares like with like: 0.75 of ₹110 is ₹82.50, less the line's ₹74.81 with tax
    // included, gives ₹7.69. Taking the untaxed ₹71.25 instead would overstate it.
    EXPECT_EQ(line->findChild<QLabel *>(QStringLiteral("linePrice"))->toolTip(),
              QStringLiteral("₹95.00 / kg  ·  MRP ₹110.00 / kg · saved ₹7.69"));
    // ₹82.50 at the MRP for 0.750 kg.
    auto *saved = screen->order()->findChild<QLabel *>(QStringLiteral("savedOnMrp"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->text(), QStringLiteral("You saved ₹7.69 on the MRP"));
    // + opens the quantity instead of adding a whole kilogram.
    line->findChild<QToolButton *>(QStringLiteral("plus"))->click();
    // The quantity is checked together with the focus: plus must lead to the field and leave 0.75
    // as it is, since a whole kilogram is seldom what is meant for loose goods.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(cart().state().items.front().quantity, 0.75);
    // F8 (named in the hint) and Ctrl+= do the same from anywhere on the page.
    screen->order()->setCurrentLine(productNamed(QStringLiteral("Loose Basmati")).id);
    // The focus is put back in the search before each key. Otherwise the field would still have it
    // from the round before and the second key would pass without doing anything.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F8, Qt::NoModifier}, {Qt::Key_Equal, Qt::ControlModifier}}) {
        screen->picker()->searchField()->setFocus();
        QTest::keyClick(screen->picker()->searchField(), key, modifiers);
        EXPECT_EQ(QApplication::focusWidget(),
                  lineOf(QStringLiteral("Loose Basmati"))->findChild<QLineEdit *>(QStringLiteral("lineQuantity")));
    }
    EXPECT_EQ(cart().state().items.front().quantity, 0.75);
    // The words of one hint are joined by no-break spaces, so the expected text has to contain
    // them too; they are what keeps a key and its meaning on one line when the hint wraps.
    EXPECT_TRUE(screen->picker()
                    ->findChild<QLabel *>(QStringLiteral("shortcutHint"))
                    ->text()
                    .contains(QStringLiteral("F8\u00a0type\u00a0quantity")));
    // More than the 2.5 kg in stock is held to it.
    type(QStringLiteral("Loose Basmati"), QStringLiteral("3"));
    // 3 kg asked with 2.5 kg in stock gives 2.5. The message writes it as 2.500 kg, with three
    // decimals as the quantity field does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.front().quantity == 2.5; }));
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("⚠️ Only 2.500 kg of \"Loose Basmati\" in stock: the order holds them all."));

    type(QStringLiteral("Blue Pen"), QStringLiteral("1.5"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText() == QStringLiteral("⚠️ Quantities in pcs are whole: 1.5 is not.");
    }));
    // The refused 1.5 is neither rounded up nor down: the pens keep the single unit they were
    // added with.
    EXPECT_EQ(cart().state().items.back().quantity, 1);
}

// A weighing scale's code scanned at the counter: two bags of the same rice add up on one
// line in kg; a wrong check digit and an unknown item code are said, and nothing is added.
TEST_F(BillingScreenTest, AScalesCodeAddsItsWeightToTheProductsLine)
{
    ProductsRepository repository(t.database, t.clock);
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] {
        // The scale code is the product's number as a weighing scale prints it, leading zeros
        // included. It is looked up inside a longer code that changes with each bag, so the
        // product has no ordinary barcode here. No tax is set, which keeps the amounts below to
        // weight times price.
        Product p;
        p.name = QStringLiteral("Loose Rice");
        p.unit = QStringLiteral("kg");
        p.scaleCode = QStringLiteral("00042");
        p.sellingPrice = 46;
        p.stockQuantity = 50;
        repository.addProduct(p);
    })));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames().contains(QStringLiteral("Loose Rice")); }));
    const auto scan = [&](const QString &code) {
        t.clock.extraMicros += 1'000'000;
        QWidget *into = screen->picker()->searchField();
        for (QChar c : code)
            QTest::keyClick(into, c.toLatin1());
        QTest::keyClick(into, Qt::Key_Return);
    };
    scan(QStringLiteral("2100042012509")); // 1,250 g
    // The code carries the product's 00042 and then 01250, the weight in grams, and becomes 1.25
    // kg on the line.
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items.front().quantity, 1.25);
    scan(QStringLiteral("2300042057504")); // ₹57.50 of it at ₹46/kg: 1.250 kg more
    // This label carries a price, 05750, and not a weight. Divided by ₹46 a kilogram it gives 1.25
    // kg, which joins the first bag on the same line to make 2.5.
    EXPECT_EQ(cart().state().items.front().quantity, 2.5);
    EXPECT_EQ(cart().state().items.front().unit, QStringLiteral("kg"));
    // ₹50.01 printed is 1.087 kg, which by weight would be ₹50.00: the line comes to what the
    // bags say, ₹57.50 + ₹57.50 + ₹50.01.
    scan(QStringLiteral("2300042050017"));
    // 50.01 divided by 46 is 1.0871…, kept to the gram as 1.087, so the line has 2.5 + 1.087 =
    // 3.587 kg.
    EXPECT_EQ(cart().state().items.front().quantity, 3.587);
    // In paisa, the three bags make 5750 + 5750 + 5001 = 16501. Pricing 3.587 kg at ₹46 would give
    // 16500, one paisa less than the labels the customer can add up.
    EXPECT_EQ(LineFigures::of(cart().state().items.front()).total(), 16501);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget *line = screen->order()->findChild<QWidget *>(QStringLiteral("cartLine"));
        return line && line->findChild<QLabel *>(QStringLiteral("lineTotal"))->text() == QStringLiteral("₹165.01");
    }));
    // One more kilogram from the list keeps what the bags said, and adds ₹46.00.
    cart().addProduct(productNamed(QStringLiteral("Loose Rice")));
    EXPECT_EQ(cart().state().items.front().quantity, 4.587);
    // The added kilogram brings its own 4600 on top of the 16501, so the line remembers the
    // printed amounts instead of being priced again by its whole weight.
    EXPECT_EQ(LineFigures::of(cart().state().items.front()).total(), 21101);
    // A quantity typed for the line prices it by its weight again: 2.5 kg at ₹46.
    cart().setQuantity(productNamed(QStringLiteral("Loose Rice")), 2.5);
    // Setting a quantity drops the remembered label amounts, as they no longer describe what is on
    // the line: 2.5 × 46 = 115.00.
    EXPECT_EQ(LineFigures::of(cart().state().items.front()).total(), 11500);

    // This is the first bag's code with its last digit 8 in place of 9. It must be refused as
    // misread before its product and weight are used, even though both would be found.
    scan(QStringLiteral("2100042012508"));
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("wrong check digit")))
        << app->messenger()->currentText().toStdString();
    scan(QStringLiteral("2199999010003"));
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("No product has the scale code 99999")))
        << app->messenger()->currentText().toStdString();
    // Neither refused code has touched the line, and the search field is left empty, ready for the
    // next scan.
    EXPECT_EQ(cart().state().items.front().quantity, 2.5);
    EXPECT_TRUE(screen->picker()->searchField()->text().isEmpty());
}

TEST_F(BillingScreenTest, ACartLinesAmountIsNeverCutAndItsNameGivesWay)
{
    ProductsRepository repository(t.database, t.clock);
    // The name is far longer than the line has room for, so something has to give way. The test
    // fixes which part does: the name, and not the amount.
    const QString longName = QStringLiteral("Prestige Svachh Deluxe Alpha Hard Anodised Pressure Cooker 5 Litre");
    auto added = t.databaseThread->submit([&] {
        Product p;
        p.name = longName;
        p.sellingPrice = 20720;
        p.gstPercentage = 18;
        p.stockQuantity = 50;
        repository.addProduct(p);
    });
    ASSERT_TRUE(waitFor(added));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames().contains(longName); }));
    app->setFixedSize(1024, 600);
    for (int i = 0; i < 4; ++i)
        clickProduct(longName);
    clickProduct(QStringLiteral("Eraser"));
    QWidget *line = nullptr;
    // The line is picked by product id and needs a width before it can be measured, so the wait
    // covers the time until the layout has run in the resized window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : screen->order()->findChildren<QWidget *>(QStringLiteral("cartLine")))
            if (w->property("productId").toLongLong() == productNamed(longName).id.value() && w->isVisible())
                line = w;
        return line && line->width() > 0;
    }));
    auto *total = line->findChild<QLabel *>(QStringLiteral("lineTotal"));
    // ₹20,720 with 18 % tax is ₹24,449.60, and four of them make ₹97,798.40: five digits before
    // the point, the widest amount this test wants to fit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return total->text() == QStringLiteral("₹97,798.40"); }));
    EXPECT_GE(total->contentsRect().width(), total->fontMetrics().horizontalAdvance(total->text()));
    auto *name = line->findChild<QLabel *>(QStringLiteral("lineName"));
    // The label is narrower than the full name would need, which proves that it was shortened. The
    // next checks then make sure that the full name can still be read elsewhere.
    EXPECT_LT(name->width(), name->fontMetrics().horizontalAdvance(longName));
    EXPECT_EQ(name->toolTip(), longName);
    EXPECT_EQ(name->accessibleName(), longName);
    EXPECT_EQ(line->findChild<QToolButton *>(QStringLiteral("plus"))->accessibleName(),
              QStringLiteral("One more ") + longName);
}

TEST_F(BillingScreenTest, DownAndUpMoveByTheColumnsShown)
{
    ProductsRepository repository(t.database, t.clock);
    auto added = t.databaseThread->submit([&] {
        for (int i = 0; i < 10; ++i) {
            Product p;
            p.name = QStringLiteral("Notebook %1").arg(i);
            p.sellingPrice = 40;
            p.stockQuantity = 10;
            repository.addProduct(p);
        }
    });
    ASSERT_TRUE(waitFor(added));
    t.container->read(productsProvider).loadProducts();
    // Ten notebooks join the fixture's five products. Fifteen give at least two rows even at five
    // columns, so Down has somewhere to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->picker()->model()->rowCount() == 15; }));
    QLineEdit *search = screen->picker()->searchField();
    QListView *view = screen->picker()->productView();
    for (const auto &[width, height, columns] : {std::tuple{1024, 600, 3}, std::tuple{1920, 1080, 5}}) {
        SCOPED_TRACE(columns);
        app->setFixedSize(width, height);
        // The number of columns follows the window's size once the layout has settled. The keys
        // are sent after that, since a step taken earlier would use the old number.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->picker()->columns() == columns; }));
        // The cards really stand that many to a row.
        ASSERT_EQ(view->visualRect(view->model()->index(columns, 0)).left(),
                  view->visualRect(view->model()->index(0, 0)).left());
        search->setFocus();
        // Starting on the second card and not the first shows that the column is kept: Down goes
        // from 1 to 4 with three columns and to 6 with five, and Up returns to 1. The keys go to
        // the search field, which keeps the focus while the highlight moves in the view.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(search, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1 + columns);
        QTest::keyClick(search, Qt::Key_Up);
        EXPECT_EQ(view->currentIndex().row(), 1);
    }
}

TEST_F(BillingScreenTest, ArrowsMoveThroughTheGridAndByLinesInTheList)
{
    QLineEdit *search = screen->picker()->searchField();
    QTest::keyClick(screen, Qt::Key_F2);
    // The results are Pencil box, PENCIL and Blue Pen, in rows 0 to 2. They fill less than one row
    // of the grid, so there is no card above or below to move to.
    QTest::keyClicks(search, QStringLiteral("pen")); // three cards, one row
    const auto highlighted = [&] { return screen->picker()->productView()->currentIndex().row(); };
    EXPECT_EQ(highlighted(), 0);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(highlighted(), 0);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(highlighted(), 0);
    // Left and Right go along the cards and stop at the ends; with Shift they select text.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int highlight;
    } steps[] = {{Qt::Key_Right, {}, 1},
                 {Qt::Key_Right, {}, 2},
                 {Qt::Key_Right, {}, 2},
                 {Qt::Key_Left, {}, 1},
                 {Qt::Key_Left, Qt::ShiftModifier, 1}};
    // From row 0, Right goes to 1, then 2, then stays at the last card; Left returns to 1. With
    // Shift held the key belongs to the text, so the highlight stays at 1.
    for (const auto &step : steps) {
        QTest::keyClick(search, step.key, step.modifiers);
        EXPECT_EQ(highlighted(), step.highlight);
    }
    EXPECT_EQ(search->text(), QStringLiteral("pen"));
    // The text cursor was still behind the last letter, because the plain arrows had moved the
    // highlight and not the cursor. So Shift and Left select exactly the "n".
    EXPECT_EQ(search->selectedText(), QStringLiteral("n"));
    QTest::keyClick(search, Qt::Key_Left);
    EXPECT_EQ(highlighted(), 0);

    // In the list the same three results stand below each other. Down goes from 0 to 1, two more
    // presses reach 2 and stop there, and Up returns to 1.
    screen->picker()->viewSwitch()->click();
    ASSERT_FALSE(screen->picker()->isGridView());
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(highlighted(), 1);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(highlighted(), 2);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(highlighted(), 1);
    // In the list, Left and Right are the text cursor's.
    search->setCursorPosition(3);
    // The cursor is put behind the third letter, which also ends the earlier selection; one Left
    // brings it to 2 while the highlight keeps its row.
    QTest::keyClick(search, Qt::Key_Left);
    EXPECT_EQ(search->cursorPosition(), 2);
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(BillingScreenTest, TheCounterWorksFromTheKeyboard)
{
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_TRUE(screen->picker()->searchField()->hasFocus());
    QTest::keyClicks(screen->picker()->searchField(), QStringLiteral("eras"));
    // With one result there is no need to choose, so Enter adds it. The text stays, so a second
    // Enter adds another of the same.
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Return); // the only one shown
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Return);
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].quantity, 2);
    // The search text is left selected after adding, so the next word replaces it without any
    // deleting; the "pen" typed below relies on this.
    EXPECT_EQ(screen->picker()->searchField()->selectedText(), QStringLiteral("eras"));

    QTest::keyClicks(screen->picker()->searchField(), QStringLiteral("pen"));
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Down);
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Down);
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Return);
    ASSERT_EQ(cart().state().items.size(), 2);
    // The product just added becomes the current line, the one that the shortcuts with Ctrl work
    // on. The next steps depend on it being the second line.
    EXPECT_EQ(screen->order()->currentLine(), cart().state().items[1].productId);
    QTest::keyClick(screen->picker()->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(screen->picker()->searchField()->text().isEmpty());

    QTest::keyClick(screen, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(cart().state().items[1].quantity, 2);
    // Ctrl with Up moves from the second line to the first, so Ctrl with Minus takes the Eraser
    // from 2 to 1 and Ctrl with Delete then removes it, leaving the other product.
    QTest::keyClick(screen, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(screen, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(cart().state().items[0].quantity, 1);
    QTest::keyClick(screen, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(cart().state().items.size(), 1);

    // The shop has no UPI ID here, so choosing UPI opens no code and the following keys still
    // reach the page.
    QTest::keyClick(screen, Qt::Key_F7);
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("UPI"));
    QTest::keyClick(screen, Qt::Key_F6);
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("Cash"));
    QTest::keyClick(screen, Qt::Key_F3);
    EXPECT_TRUE(screen->order()->nameField()->hasFocus());
    QTest::keyClick(screen, Qt::Key_F4);
    EXPECT_TRUE(screen->order()->phoneField()->hasFocus());
    QTest::keyClick(screen, Qt::Key_P, Qt::ControlModifier);
    // Both conditions are needed: the emptied cart shows that the sale was recorded, and the end
    // of the busy state that its printing is over, so the number of jobs can be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.isEmpty() && !screen->order()->isBusy(); }));
    EXPECT_EQ(t.printer.jobs.size(), 1u);
}

// A sale made with the mouse, or with the customer's phone typed last, leaves the counter ready
// for the next one: focus in the search field, not on the rail or in the phone field.
TEST_F(BillingScreenTest, AfterASaleFocusIsBackInTheSearch)
{
    clickProduct(QStringLiteral("Eraser"));
    screen->order()->phoneField()->setFocus();
    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("98450"));
    // Focus is moved right away from the page on purpose. The search must get it back because the
    // sale ended, not because it happened to have it before.
    app->homeScreen()->destination(0)->setFocus(); // where a click elsewhere may have left it
    QTest::mouseClick(screen->order()->checkoutButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1 && !screen->order()->isBusy(); }));
    EXPECT_EQ(QApplication::focusWidget(), screen->picker()->searchField());
}

// In a 1024x600 window at least four cart lines show whole, each amount uncut.
TEST_F(BillingScreenTest, FourLinesShowWholeInASmallWindow)
{
    app->setFixedSize(1024, 600);
    for (const char *name : {"Stapler", "Blue Pen", "PENCIL", "Pencil box", "Eraser"})
        clickProduct(QString::fromLatin1(name));
    auto *scroll = screen->order()->findChild<QScrollArea *>(QStringLiteral("cartLines"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Five lines must exist and the area must be on the screen before anything is measured;
        // the call after the wait then lets pending layout work finish.
        return scroll->isVisible() && scroll->widget()->findChildren<QWidget *>(QStringLiteral("cartLine")).size() == 5;
    }));
    QCoreApplication::processEvents();
    int whole = 0;
    for (QWidget *line : scroll->widget()->findChildren<QWidget *>(QStringLiteral("cartLine"))) {
        // The line's rectangle is put into the coordinates of the visible area. A line scrolled
        // partly out gets a top above 0 or a bottom below the edge, and is then not counted as
        // whole.
        const QRect shown(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        if (scroll->viewport()->rect().contains(shown))
            ++whole;
        auto *amount = line->findChild<QLabel *>(QStringLiteral("lineTotal"));
        EXPECT_GE(amount->width(), amount->fontMetrics().horizontalAdvance(amount->text()))
            << amount->text().toStdString();
        // Besides being wide enough, the amount's right edge must lie within the visible area, or
        // the digits could be complete and still be hidden.
        EXPECT_LE(amount->mapTo(scroll->viewport(), QPoint(amount->width(), 0)).x(), scroll->viewport()->width());
    }
    EXPECT_GE(whole, 4) << "viewport " << scroll->viewport()->height();
    // The current line shows whole: the one just added, then the first, moved to by keys.
    const auto showsWhole = [scroll](const char *name) {
        for (QWidget *line : scroll->widget()->findChildren<QWidget *>(QStringLiteral("cartLine"))) {
            for (const QLabel *label : line->findChildren<QLabel *>()) {
                if (label->accessibleName() == QLatin1String(name)) {
                    const QRect shown(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
                    return scroll->viewport()->rect().contains(shown);
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhole("Eraser"); }));
    // The current line is the fifth, the last one added, so four steps up lead to the first. The
    // list has to scroll along for that line to be seen.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(screen, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhole("Stapler"); }));
}

// The key hint wraps between keys, never inside one ("F4" on one line, "phone" on the next).
TEST_F(BillingScreenTest, KeyHintWrapsBetweenKeys)
{
    auto *hint = screen->findChild<QLabel *>(QStringLiteral("shortcutHint"));
    ASSERT_NE(hint, nullptr);
    const QString text = hint->text();
    // The hint is cut at its dots into one piece for each key. A wrapped line is in order when it
    // begins with the start of such a piece.
    QStringList keys;
    for (const QString &key : text.split(QStringLiteral("·")))
        keys << key.trimmed();
    for (const int width : {300, 520, 700}) {
        // The text is laid out with the label's own font but without the label, so the wrapping
        // can be tried at three widths without resizing the window.
        QTextLayout layout(text, hint->font());
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width decides how much text falls on this line, so it has to come before
            // the start and length are read.
            line.setLineWidth(width);
            ++lines;
            const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
            const bool startsAKey =
                std::any_of(keys.begin(), keys.end(), [&](const QString &key) { return shown.startsWith(key); });
            EXPECT_TRUE(startsAKey) << width << ": " << shown.toStdString();
        }
        layout.endLayout();
        // At least two lines are required, as a hint that fits on one line would pass the check
        // above without having wrapped at all.
        EXPECT_GT(lines, 1) << width;
    }
}

// A business buyer from another state, from the keyboard: F5 opens the buyer's form, a
// mistyped GSTIN is refused with the reason, a good one sets the state, the bill turns to IGST
// and is recorded with its buyer. The next bill to the same GSTIN finds them in the book. A
// bill of fifty thousand rupees without the buyer's details is not recorded.
TEST_F(BillingScreenTest, ABusinessBuyerInAnotherStateIsBilledIgst)
{
    // The first two digits of the shop's GSTIN are its state, 23. It is saved first because the
    // comparison with the buyer's state needs both sides.
    auto saved = t.databaseThread->submit([&] {
        ShopDetails shop;
        shop.name = QStringLiteral("Gupta Stores");
        shop.gstin = QStringLiteral("23ABCDE1234F1Z8");
        ShopDetailsHelper::saveDetails(t.database, shop);
    });
    ASSERT_TRUE(waitFor(saved));
    // The page reads the shop's state as it shows.
    t.container->read(navigationProvider).setIndex(0);
    // Leaving the page and coming back makes it show again, which is when it reads the shop's
    // details. The wait is for that read to reach the cart.
    t.container->read(navigationProvider).setIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().shopState == QStringLiteral("23"); }));

    clickProduct(QStringLiteral("Stapler")); // 90.00 taxable at 18%
    QTest::keyClick(screen, Qt::Key_F5);
    auto *dialog = app->findChild<QWidget *>(QStringLiteral("buyerDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *gstin = dialog->findChild<QLineEdit *>(QStringLiteral("buyerGstin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gstin->hasFocus(); }));
    // The number is typed in small letters with a wrong last character, so the complaint can be
    // about the check character alone. Backspace and the right letter repair it, and the complaint
    // has to go at once.
    QTest::keyClicks(gstin, QStringLiteral("27aapfu0939f1zw"));
    auto *problem = dialog->findChild<QLabel *>(QStringLiteral("buyerProblem"));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("does not match"))) << problem->text().toStdString();
    QTest::keyClick(gstin, Qt::Key_Backspace);
    QTest::keyClicks(gstin, QStringLiteral("v"));
    EXPECT_FALSE(problem->isVisible());
    auto *state = dialog->findChild<QComboBox *>(QStringLiteral("buyerState"));
    // The state was not chosen by hand: it follows from the 27 at the start of the GSTIN.
    EXPECT_EQ(state->currentText(), QStringLiteral("27-Maharashtra"));
    // Without a name the bill is not a B2B invoice yet.
    auto *use = dialog->findChild<QPushButton *>(QStringLiteral("useBuyer"));
    // The first press of the button must leave the dialog open with a reason, since the fields
    // filled in next belong to the same dialog.
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(problem->text().contains(QStringLiteral("carries their name"))) << problem->text().toStdString();
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("buyerName")), QStringLiteral("Umang Stores"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("buyerAddress")), QStringLiteral("Dadar, Mumbai"));
    QTest::mouseClick(use, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->findChild<QWidget *>(QStringLiteral("buyerDialog")); }));

    // The cart holds the number in capitals, although it was typed in small letters, so it is
    // stored and looked up in one form.
    EXPECT_EQ(cart().state().customerGstin, QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_TRUE(cart().state().interState());
    EXPECT_EQ(screen->order()->nameField()->text(), QStringLiteral("Umang Stores"));
    EXPECT_EQ(screen->order()->buyerButton()->text(), QStringLiteral("BUYER ✓"));
    // The Stapler is 90.00 before tax, and 18 % of it is 16.20, charged whole as IGST because
    // state 27 is not the shop's 23. The ordinary tax row is then absent, which gives the null
    // string below.
    EXPECT_EQ(amountOf(QStringLiteral("IGST")), QStringLiteral("₹16.20"));
    EXPECT_EQ(amountOf(QStringLiteral("Total Tax")), QString());
    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("9820012345"));

    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().items.isEmpty() && !screen->order()->isBusy(); }));
    auto stored = t.databaseThread->submit([&] {
        return t.database.database().query(
            QStringLiteral("SELECT customer_gstin, customer_address, place_of_supply, igst, cgst, customer_id "
                           "FROM invoices"));
    });
    ASSERT_TRUE(waitFor(stored));
    const std::vector<Row> rows = stored.result();
    ASSERT_EQ(rows.size(), 1u);
    const Row &sale = rows.front();
    EXPECT_EQ(sale.text(QStringLiteral("customer_gstin")), QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(sale.text(QStringLiteral("customer_address")), QStringLiteral("Dadar, Mumbai"));
    EXPECT_EQ(sale.text(QStringLiteral("place_of_supply")), QStringLiteral("27"));
    // The stored bill has the whole tax in one column and 0 in the other; the same tax in both
    // would count it twice.
    EXPECT_EQ(sale.real(QStringLiteral("igst")), 16.2);
    EXPECT_EQ(sale.real(QStringLiteral("cgst")), 0);
    // The bill is linked to an entry in the customers' book, and nobody made that entry by hand.
    // The later parts of this test find the buyer through it.
    EXPECT_FALSE(sale.isNull(QStringLiteral("customer_id")));
    // The buyer went with the bill; the shop's state stays.
    EXPECT_TRUE(cart().state().customerGstin.isEmpty());
    EXPECT_FALSE(cart().state().interState());

    // The book fills the rest from the GSTIN.
    clickProduct(QStringLiteral("Eraser"));
    QTest::keyClick(screen, Qt::Key_F5);
    dialog = app->findChild<QWidget *>(QStringLiteral("buyerDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("buyerGstin")), QStringLiteral("27AAPFU0939F1ZV"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("buyerName"));
    // The name is looked up in the database while the form stays usable, so it appears a moment
    // after the last character and has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == QStringLiteral("Umang Stores"); }));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("buyerAddress"))->text(), QStringLiteral("Dadar, Mumbai"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("removeBuyer")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->findChild<QWidget *>(QStringLiteral("buyerDialog")); }));
    EXPECT_FALSE(cart().state().interState());

    // The book fills the buyer from the phone too, when no name is typed yet.
    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("9820012345"));
    // This time the phone alone leads to the buyer. The cart must take over the GSTIN as well as
    // the name, because the kind of tax depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart().state().customerGstin == QStringLiteral("27AAPFU0939F1ZV"); }));
    EXPECT_EQ(screen->order()->nameField()->text(), QStringLiteral("Umang Stores"));
    EXPECT_TRUE(cart().state().interState());
    QTest::keyClick(screen, Qt::Key_F5);
    QTest::mouseClick(app->findChild<QWidget *>(QStringLiteral("buyerDialog"))
                          ->findChild<QPushButton *>(QStringLiteral("removeBuyer")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->findChild<QWidget *>(QStringLiteral("buyerDialog")); }));
    // Removing the buyer in the dialog is followed by clearing the customer fields, so the next
    // bill has no details that could meet the demand tested below.
    screen->order()->clearCustomer();

    // Fifty thousand rupees to a buyer without a GSTIN: their details first.
    Product fridge;
    // This product is in no catalogue; it is put straight into the cart, which is enough because
    // the bill has to be stopped before anything is recorded. With 18 % tax it comes to ₹59,000,
    // above the limit in the message.
    fridge.id = 999;
    fridge.name = QStringLiteral("Refrigerator");
    fridge.sellingPrice = 50000;
    fridge.gstPercentage = 18;
    fridge.stockQuantity = 2;
    cart().addProduct(fridge);
    QTest::keyClick(screen, Qt::Key_F12);
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("₹50,000 or more")))
        << app->messenger()->currentText().toStdString();
    EXPECT_NE(app->findChild<QWidget *>(QStringLiteral("buyerDialog")), nullptr);
    EXPECT_FALSE(screen->order()->isBusy());
    // The two lines are the Eraser added for the second bill and the refrigerator: the refusal
    // opens the buyer's form and leaves the order as it was.
    EXPECT_EQ(cart().state().items.size(), 2);
}

// A bill's number typed where products are looked for, or scanned, opens its return; a number
// no invoice has is said.
TEST_F(BillingScreenTest, AnInvoicesNumberStartsAReturnAgainstIt)
{
    clickProduct(QStringLiteral("Eraser"));
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->order()->isBusy() && cart().state().items.isEmpty(); }));
    auto numbers = t.databaseThread->submit([&] {
        return t.database.database()
            .query(QStringLiteral("SELECT invoice_number FROM invoices"))
            .front()
            .text(QStringLiteral("invoice_number"));
    });
    ASSERT_TRUE(waitFor(numbers));
    const QString number = numbers.result();
    // Waits for exactly one dialog on top and checks by its name that it is the return. Opening
    // takes a while, as the invoice must first be found in the database.
    const auto returnOpens = [&] {
        return QTest::qWaitFor([&] {
            return app->overlays()->count() == 1
                && app->overlays()->topPanel()->objectName() == QStringLiteral("returnDialog");
        });
    };
    const auto closeReturn = [&] {
        QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("cancel")),
                          Qt::LeftButton);
        return QTest::qWaitFor([&] { return app->overlays()->count() == 0; });
    };

    // Typed by a person, in any case.
    QLineEdit *search = screen->picker()->searchField();
    search->setFocus();
    for (QChar c : number.toLower()) {
        // 150 ms before each key makes this typing and not a scan, so the number has to be
        // recognised from the search text when Enter comes.
        t.clock.extraMicros += 150'000;
        QTest::keyClick(search, c.toLatin1());
    }
    t.clock.extraMicros += 150'000;
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(returnOpens());
    auto *quantity = app->overlays()->topPanel()->findChild<QDoubleSpinBox *>(QStringLiteral("returnQuantity_0"));
    ASSERT_NE(quantity, nullptr);
    // One Eraser was sold on that bill, so no more than 1 can be taken back.
    EXPECT_EQ(quantity->maximum(), 1);
    EXPECT_TRUE(search->text().isEmpty());
    ASSERT_TRUE(closeReturn());

    // Scanned, wherever the focus is.
    t.clock.extraMicros += 1'000'000;
    // All keys carry the same time, so this counts as a scan although the name field has the
    // focus. The field must be empty afterwards, and the same dialog opens.
    for (QChar c : number)
        QTest::keyClick(screen->order()->nameField(), c.toLatin1());
    QTest::keyClick(screen->order()->nameField(), Qt::Key_Return);
    ASSERT_TRUE(returnOpens());
    EXPECT_TRUE(screen->order()->nameField()->text().isEmpty());
    ASSERT_TRUE(closeReturn());

    // No such invoice.
    search->setFocus();
    t.clock.extraMicros += 1'000'000;
    for (QChar c : QStringLiteral("QM/26-27/999999"))
        QTest::keyClick(search, c.toLatin1());
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText() == QStringLiteral("❌ No invoice has the number QM/26-27/999999.");
    })) << app->messenger()->currentText().toStdString();
    // The unknown number gives a message and no dialog; an empty return form would suggest that
    // there was something to take back.
    EXPECT_EQ(app->overlays()->count(), 0);
}

// The cash handed over gives the change as it is typed, and a bill paid in parts is recorded
// only once the parts come to it exactly: each part, the cash received and the change print
// under the grand total and are kept with the bill.
TEST_F(BillingScreenTest, CashReceivedGivesTheChangeAndPartsMustCoverTheBill)
{
    clickProduct(QStringLiteral("Pencil box")); // ₹60 and 18 % GST: ₹70.80
    // Amounts are whole paisa here: 60.00 plus 18 % is 70.80, kept as 7080. The sums of the parts
    // below are compared exactly, which fractions in floating point would not allow.
    ASSERT_EQ(cart().state().figures().grand(), 7080);
    auto *note = screen->order()->findChild<QLabel *>(QStringLiteral("paymentNote"));
    QLineEdit *received = screen->order()->cashReceivedField();
    ASSERT_TRUE(received->isVisible());

    QTest::keyClick(screen, Qt::Key_F6); // already cash: the cash received is typed
    ASSERT_TRUE(received->hasFocus());
    QTest::keyClicks(received, QStringLiteral("50"));
    // 70.80 less the 50 handed over leaves 20.80. The note is a help while typing, and the sale
    // itself is refused when F12 is pressed, so nothing is printed.
    EXPECT_EQ(note->text(), QStringLiteral("₹20.80 short of the bill"));
    QTest::keyClick(received, Qt::Key_F12);
    EXPECT_TRUE(Messenger::of(screen)->currentText().contains(QStringLiteral("less than the cash part ₹70.80")))
        << Messenger::of(screen)->currentText().toStdString();
    EXPECT_TRUE(t.printer.jobs.empty());
    // The old 50 is selected first, or the new digits would be added behind it. 100 less 70.80
    // gives 29.20 back.
    received->selectAll();
    QTest::keyClicks(received, QStringLiteral("100"));
    EXPECT_EQ(note->text(), QStringLiteral("Change: ₹29.20"));

    QTest::keyClick(screen, Qt::Key_F10);
    auto *dialog = app->findChild<QWidget *>(QStringLiteral("splitDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *cash = dialog->findChild<QLineEdit *>(QStringLiteral("splitCash"));
    auto *upi = dialog->findChild<QLineEdit *>(QStringLiteral("splitUPI"));
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("splitStatus"));
    ASSERT_TRUE(cash->hasFocus());
    QTest::keyClicks(cash, QStringLiteral("50"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("splitReceived")), QStringLiteral("100"));
    QTest::keyClicks(upi, QStringLiteral("20"));
    // 50 in cash and 20 by UPI make 70.00 of 70.80. The 100 received does not count towards the
    // bill: what matters is the part it pays.
    EXPECT_EQ(status->text(), QStringLiteral("Balance to pay: ₹0.80"));
    QTest::keyClick(upi, Qt::Key_Return);
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("Cash")); // nothing taken while short
    // The digits are added to the 20 already in the field, which makes it 20.80 and the parts
    // 70.80. The change is 100 less the cash part of 50, not less the whole bill.
    QTest::keyClicks(upi, QStringLiteral(".80"));
    EXPECT_EQ(status->text(), QStringLiteral("Paid in full. Change to give: ₹50.00"));
    QTest::keyClick(upi, Qt::Key_Return);
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("Split"));
    EXPECT_FALSE(received->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Cash ₹50.00 + UPI ₹20.80 · Change: ₹50.00"));
    // Back on the tile, not lost with the cash field: the keys still reach the counter.
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1 && !screen->order()->isBusy(); }));
    const QString paper = readPdf(t.printer.jobs.back().bytes).text;
    for (const char *line : {"Cash: ₹50.00", "UPI: ₹20.80", "Cash received: ₹100.00", "Change: ₹50.00"})
        EXPECT_TRUE(paper.contains(QString::fromUtf8(line))) << line << "\n" << paper.toStdString();
    // The rows are read through a separate connection opened on the file itself, so what is seen
    // here has really been committed and not just held in the page's connection.
    const auto rows = SqlConnection::open(t.database.path())
                          ->query(QStringLiteral("SELECT mode, amount, tendered FROM payments ORDER BY id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(QStringLiteral("mode")), QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(rows[0].real(QStringLiteral("tendered")), 100.0);
    EXPECT_DOUBLE_EQ(rows[1].real(QStringLiteral("amount")), 20.8);
    // The parts belong to the bill that was just recorded. The mode returns to cash and the amount
    // received is emptied, or the next customer would be shown someone else's change.
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("Cash")); // the next bill starts in cash
    EXPECT_EQ(received->text(), QString());
}

// With the shop's UPI ID, choosing UPI shows the code for the bill's amount (F7 again shows it
// again); without one, UPI is chosen and nothing shows.
TEST_F(BillingScreenTest, ChoosingUpiShowsTheCodeForTheAmount)
{
    clickProduct(QStringLiteral("Pencil box")); // ₹70.80
    QTest::keyClick(screen, Qt::Key_F7);
    EXPECT_EQ(cart().state().paymentMode, QStringLiteral("UPI"));
    // UPI is chosen all the same: without an ID there is nobody to pay to, so there is no code to
    // show, but the customer may have paid in some other way.
    EXPECT_EQ(app->findChild<QWidget *>(QStringLiteral("upiQrDialog")), nullptr);

    ShopDetails shop;
    shop.name = QStringLiteral("गुप्ता स्टोर्स");
    shop.upiId = QStringLiteral("gupta@okaxis");
    // Kept in the profile too: the page reads it again as it shows.
    auto saved = t.databaseThread->submit([&] { ShopDetailsHelper::saveDetails(t.database, shop); });
    ASSERT_TRUE(waitFor(saved));
    // The panel is given the details directly as well, so the next key finds them without waiting
    // for the page to read the database.
    screen->order()->setShop(shop);
    QTest::keyClick(screen, Qt::Key_F7);
    auto *dialog = app->findChild<QWidget *>(QStringLiteral("upiQrDialog"));
    ASSERT_NE(dialog, nullptr);
    // The ID and the shop's name are percent-encoded as UTF-8, so the @ becomes %40 and each
    // Devanagari letter three bytes. The amount has two decimals, as in 70.80.
    EXPECT_EQ(dialog->property("upiLink").toString(),
              QStringLiteral("upi://"
                             "pay?pa=gupta%40okaxis&pn=%E0%A4%97%E0%A5%81%E0%A4%AA%E0%A5%8D%E0%A4%A4%E0%A4%BE%20%E0%A4%"
                             "B8%E0%A5%8D%E0%A4%9F%E0%A5%8B%E0%A4%B0%E0%A5%8D%E0%A4%B8&am=70.80&cu=INR"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("upiAmount"))->text(), QStringLiteral("₹70.80"));
    // The code as the screen shows it reads back as the link.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    // The code is taken as a picture from the screen and decoded by another program, which also
    // catches a code drawn too small or without enough margin. The zbarimg tool has to be
    // installed for this.
    ASSERT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("upiCode"))->grab().save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), dialog->property("upiLink").toString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->findChild<QWidget *>(QStringLiteral("upiQrDialog")); }));
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));

    // Paid in parts, the UPI part's code follows the parts: for ₹20.80, not the whole bill.
    QTest::keyClick(screen, Qt::Key_F10);
    QWidget *split = app->overlays()->topPanel();
    // The dialog is taken as the one on top and checked by name, because its fields are used
    // straight away without further checks.
    ASSERT_EQ(split->objectName(), QStringLiteral("splitDialog"));
    QTest::keyClicks(split->findChild<QLineEdit *>(QStringLiteral("splitCash")), QStringLiteral("50"));
    QTest::keyClicks(split->findChild<QLineEdit *>(QStringLiteral("splitUPI")), QStringLiteral("20.80"));
    QTest::mouseClick(split->findChild<QPushButton *>(QStringLiteral("useSplit")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->findChild<QWidget *>(QStringLiteral("upiQrDialog")); }))
        << cart().state().paymentMode.toStdString();
    dialog = app->findChild<QWidget *>(QStringLiteral("upiQrDialog"));
    // The & on both sides makes this the whole amount: 20.80, the UPI part of the 70.80 bill after
    // 50 in cash.
    EXPECT_TRUE(dialog->property("upiLink").toString().contains(QStringLiteral("&am=20.80&")))
        << dialog->property("upiLink").toString().toStdString();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("upiAmount"))->text(), QStringLiteral("₹20.80"));
}

// After the counter's day is closed, the next sale asks for the next day's float first: the
// day opens with it and the sale goes into it. Cancelled, nothing is recorded.
TEST_F(BillingScreenTest, TheFirstSaleAfterTheCloseOpensTheNextDayWithItsFloat)
{
    // The day belongs to a counter by name. It is read from the same preferences as the window
    // uses, so that the day closed here is the one the sale will look at.
    const QString counter = CounterName::of(&t.preferences);
    auto closed = t.databaseThread->submit([&] {
        Database &db = t.database.connection();
        // Amounts are in paisa: a float of ₹1,000.00, counted as the same sum at the close. A day
        // that has existed and is closed makes the next sale ask.
        DayBook::open(db, counter, 100000, QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
        DayBook::close(db, counter, 100000, {}, QDateTime(QDate(2026, 12, 17), QTime(21, 0)));
    });
    ASSERT_TRUE(waitFor(closed));
    const auto invoices = [&] {
        auto count = t.databaseThread->submit(
            [&] { return t.database.database().query(QStringLiteral("SELECT id FROM invoices")).size(); });
        // A fatal assertion cannot be used here because the lambda returns a value, so a failed
        // wait is just recorded.
        EXPECT_TRUE(waitFor(count));
        return count.result();
    };

    clickProduct(QStringLiteral("Eraser"));
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QWidget *dialog = app->overlays()->topPanel();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("openDayDialog"));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("openingFloat"));
    // Escape goes to the field that has the focus and closes the dialog. The sale that was waiting
    // for the float is dropped with it, so there are still no invoices.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    EXPECT_EQ(invoices(), 0u);

    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    dialog = app->overlays()->topPanel();
    auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("openingFloat"));
    // The dialog must stay open with the reason after an amount below zero, as the same field is
    // then corrected.
    QTest::keyClicks(amount, QStringLiteral("-5"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("openProblem"))->text(),
              QStringLiteral("Opening float: An amount cannot be below ₹0.00."));
    // The thousands comma is accepted: "1,500" becomes 150000 paisa in the day's figures below.
    amount->setText(QStringLiteral("1,500"));
    QTest::keyClick(amount, Qt::Key_Return);
    // F12 is not pressed again. Opening the day lets the sale that asked for it go on by itself up
    // to the print.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->messenger()->currentText() == QStringLiteral("✅ Invoice Printed Successfully!"); }));
    EXPECT_EQ(invoices(), 1u);
    auto day = t.databaseThread->submit([&] {
        // The latest day is either there or not, and its figures are read just when it is. Both
        // reads happen in one job on the database thread.
        const std::optional<Day> latest = DayBook::latest(t.database.connection(), counter);
        return latest ? std::optional(DayBook::figures(t.database.connection(), latest->id)) : std::nullopt;
    });
    ASSERT_TRUE(waitFor(day));
    ASSERT_TRUE(day.result());
    EXPECT_FALSE(day.result()->day.closed());
    EXPECT_EQ(day.result()->day.openingFloat, 150000);
    // The bill counts in the new day: it was recorded after the opening and not into the closed
    // one.
    EXPECT_EQ(day.result()->bills, 1);

    // The day is open now: the next sale asks nothing.
    clickProduct(QStringLiteral("Eraser"));
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return invoices() == 2u; }));
    EXPECT_EQ(app->overlays()->count(), 0);
}

// A bill on credit: refused without the customer's phone; over the customer's limit it asks, and
// Cancel records nothing; confirmed, it is recorded and printed with what they owed before, the
// bill's credit and what they owe now.
TEST_F(BillingScreenTest, ABillOnCreditAsksOverTheLimitAndPrintsTheBalance)
{
    // The customer already owes 90000 paisa, ₹900.00, with a limit of 100000, ₹1,000.00. The bill
    // of ₹106.20 makes it ₹1,006.20, just over the limit, while the debt before it was still
    // within it.
    auto saved = t.databaseThread->submit([&] {
        return CustomerBook::save(
            t.database.connection(),
            CustomerEntry{0, QStringLiteral("सीता"), QStringLiteral("9876543210"), {}, {}, {}, 100000, 90000},
            t.clock.now());
    });
    ASSERT_TRUE(waitFor(saved));
    const auto invoices = [&] {
        auto count = t.databaseThread->submit(
            [&] { return t.database.database().query(QStringLiteral("SELECT id FROM invoices")).size(); });
        EXPECT_TRUE(waitFor(count));
        return count.result();
    };
    clickProduct(QStringLiteral("Stapler")); // ₹106.20
    QTest::keyClick(screen, Qt::Key_F11);
    EXPECT_EQ(cart().state().paymentMode, Payments::kCredit);
    screen->order()->nameField()->insert(QStringLiteral("सीता")); // as an input method types it
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->messenger()->currentText().contains(QStringLiteral("phone")); }))
        << app->messenger()->currentText().toStdString();
    // The refusal also puts the cursor where the missing detail belongs, so the phone can be typed
    // at once.
    EXPECT_EQ(QApplication::focusWidget(), screen->order()->phoneField());

    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("9876543210"));
    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QWidget *ask = app->overlays()->topPanel();
    EXPECT_EQ(ask->objectName(), QStringLiteral("overLimit"));
    // Cancel leaves both sides as they were: no invoice, and the line still in the cart for
    // another decision. The next F12 therefore has to ask again.
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    EXPECT_EQ(invoices(), 0u);
    EXPECT_EQ(cart().state().items.size(), 1);

    QTest::keyClick(screen, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QTest::mouseClick(app->overlays()->topPanel()->findChild<QPushButton *>(QStringLiteral("sellOverLimit")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1 && !screen->order()->isBusy(); }))
        << app->messenger()->currentText().toStdString();
    EXPECT_EQ(invoices(), 1u);
    // The layout text has runs of spaces and line breaks between a label and its amount. They are
    // reduced to single spaces so that the expected phrases can be found.
    const QString paper = readPdf(t.printer.jobs.back().bytes).text.simplified();
    for (const char *printed :
         {"Previous balance: ₹900.00", "This bill on credit: ₹106.20", "Balance due: ₹1,006.20", "सीता"})
        EXPECT_TRUE(paper.contains(QString::fromUtf8(printed))) << printed << "\n" << paper.toStdString();

    // A payment from the counter: the customer found by the phone typed (Ctrl+R).
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    QTest::keyClicks(screen->order()->phoneField(), QStringLiteral("9876543210"));
    // The customer's fields were emptied by the sale, so the phone is typed again. The shortcut
    // takes the customer from it, and the dialog opens with the name and the balance.
    QTest::keyClick(screen->order()->phoneField(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    auto *due = app->overlays()->topPanel()->findChild<QLabel *>(QStringLiteral("paymentDue"));
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->text(), QStringLiteral("सीता (9876543210): ₹1,006.20 due."));
    auto *amount = app->overlays()->topPanel()->findChild<QLineEdit *>(QStringLiteral("paymentAmount"));
    QTest::keyClicks(amount, QStringLiteral("6.20"));
    QTest::keyClick(amount, Qt::Key_Return);
    // ₹1,006.20 less the ₹6.20 paid leaves ₹1,000.00. The message gives the new balance, which
    // shows that the payment was counted against the bill just made.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText().contains(QStringLiteral("₹1,000.00 due"));
    })) << app->messenger()->currentText().toStdString();
}

// A customer in the book is picked by the start of their name, and the bill takes their phone
// and details.
TEST_F(BillingScreenTest, ACustomerIsPickedFromTheBookByName)
{
    auto saved = t.databaseThread->submit([&] {
        return CustomerBook::save(t.database.connection(),
                                  CustomerEntry{0,
                                                QStringLiteral("Anita Rao"),
                                                QStringLiteral("9000000001"),
                                                QStringLiteral("4 Park Street"),
                                                {},
                                                QStringLiteral("27"),
                                                std::nullopt,
                                                0},
                                  t.clock.now());
    });
    ASSERT_TRUE(waitFor(saved));
    // The customer was saved behind the page's back, so the panel has to read the book again
    // before its suggestions can contain the name.
    screen->order()->reloadBook();
    QCompleter *book = screen->order()->bookCompleter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return book->model()->rowCount() == 1; }));
    app->activateWindow();
    // A widget has keyboard focus only in an active window, and the suggestions belong to a field
    // being typed in, so the window is brought forward first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    QLineEdit *name = screen->order()->nameField();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ani"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return book->popup()->isVisible(); }));
    // Small letters find the name by its beginning. The suggestion shows the phone as well, which
    // tells two customers with the same name apart.
    EXPECT_EQ(book->popup()->model()->index(0, 0).data().toString(), QStringLiteral("Anita Rao · 9000000001"));
    // The keys go to the list of suggestions, which is a window of its own: Down chooses the first
    // entry and Enter takes it.
    QTest::keyClick(book->popup(), Qt::Key_Down);
    QTest::keyClick(book->popup(), Qt::Key_Return);
    EXPECT_EQ(cart().state().customerName, QStringLiteral("Anita Rao"));
    EXPECT_EQ(cart().state().customerPhone, QStringLiteral("9000000001"));
    EXPECT_EQ(cart().state().customerAddress, QStringLiteral("4 Park Street"));
    EXPECT_EQ(screen->order()->phoneField()->text(), QStringLiteral("9000000001"));
    // The field must end up with the name alone. The suggestion's whole text, with its dot and
    // phone number, would otherwise be printed as the customer's name.
    EXPECT_EQ(name->text(), QStringLiteral("Anita Rao"));
}
