#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/shop_details_helper.h"
#include "services/backup_service.h"
#include "services/data_service.h"
#include "services/invoice_numbers.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_history_model.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/billing/invoice_history_screen.h"
#include "ui/home/dashboard_page.h"
#include "ui/home/home_screen.h"
#include "ui/reports/reports_screen.h"
#include "ui/widgets/messenger.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DashboardTest : public ::testing::Test
{
protected:
    void open()
    {
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        page = qobject_cast<DashboardPage *>(app->homeScreen()->page(0));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.container->read(reportsProvider).state().isLoading; }));
        // The profile was asked for before: once the database is idle its answer is posted.
        ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
        QCoreApplication::processEvents();
    }
    void invoice(int n, const QString &createdAt, double total, const QString &mode, const QString &name = {})
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                           "total, payment_mode, created_at) VALUES (?, ?, '', 0.0, 0.0, 0.0, ?, ?, ?)"),
            {QStringLiteral("INV-%1").arg(n), name, total, mode, createdAt});
    }
    void TearDown() override { app.reset(); }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    DashboardPage *page = nullptr;
};

} // namespace

TEST_F(DashboardTest, GreetsByTheHour)
{
    open();
    const struct
    {
        int hour, minute;
        const char *greeting;
    } cases[] = {{0, 0, "Good Morning"},     {11, 59, "Good Morning"}, {12, 0, "Good Afternoon"},
                 {16, 59, "Good Afternoon"}, {17, 0, "Good Evening"},  {23, 59, "Good Evening"}};
    for (const auto &c : cases) {
        EXPECT_EQ(DashboardPage::greetingAt(QTime(c.hour, c.minute)), QString::fromLatin1(c.greeting))
            << c.hour << ":" << c.minute;
    }
}

TEST_F(DashboardTest, AnEmptyDayWithoutAProfile)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(9, 0));
    open();
    EXPECT_EQ(page->textOf(QStringLiteral("greeting")), QStringLiteral("Good Morning!"));
    EXPECT_TRUE(page->textOf(QStringLiteral("shopLine")).isEmpty());
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹0.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("upiValue")), QStringLiteral("₹0.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesValue")), QStringLiteral("0"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueLabel")), QStringLiteral("Today's Revenue"));
    EXPECT_EQ(page->textOf(QStringLiteral("noTransactions")), QStringLiteral("No transactions found for this date."));
}

TEST_F(DashboardTest, TheDaysFiguresAndItsFiveNewestInvoices)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(18, 0));
    ShopDetailsHelper::saveDetails(t.database, QStringLiteral("Corner Mart"), QStringLiteral("Asha"), QString(),
                                   QString(), QString());
    for (int i = 0; i < 8; ++i)
        invoice(i, QStringLiteral("2025-12-14T1%1:03:00.000").arg(i), i == 7 ? 1180 : 10,
                i % 2 ? QStringLiteral("UPI") : QStringLiteral("Cash"), i == 6 ? QStringLiteral("Ravi") : QString());
    invoice(99, QStringLiteral("2025-12-13T10:00:00.000"), 500, QStringLiteral("Cash"));
    open();
    EXPECT_EQ(page->textOf(QStringLiteral("greeting")), QStringLiteral("Good Evening, Asha!"));
    EXPECT_EQ(page->textOf(QStringLiteral("shopLine")), QStringLiteral("Corner Mart"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesValue")), QStringLiteral("8"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹1,250.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("upiValue")), QStringLiteral("₹1,210.00"));
    const QStringList rows = page->transactionRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringLiteral("Walk-in Customer | UPI | #INV-7  •  05:03 PM | ₹1,180.00"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Ravi | Cash | #INV-6")));

    // Another day: the labels lose "Today", and the other pages share the date.
    const QDateTime yesterday(QDate(2025, 12, 13), QTime(0, 0));
    QFuture<void> changed = t.container->read(reportsProvider).changeDate(yesterday);
    ASSERT_TRUE(waitFor(changed));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueLabel")), QStringLiteral("Revenue"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesLabel")), QStringLiteral("Invoices"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹500.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("transactionsDate")), QStringLiteral("13 December 2025"));
}

// A sale shows at once on the Dashboard, the Reports page and the Invoices page, printed or
// only recorded, and the list it joins is the one already held, not read again.
TEST_F(DashboardTest, ASaleShowsOnEveryPageWithoutARefresh)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(18, 0));
    invoice(1, QStringLiteral("2025-12-14T10:00:00.000"), 100, QStringLiteral("Cash"));
    t.database.database().exec(
        QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, "
                       "created_at) VALUES ('Tea', 1, 50, 0, 6, 'x')"));
    open();
    auto *reports = qobject_cast<ReportsScreen *>(app->homeScreen()->page(4));
    auto *history = qobject_cast<InvoiceHistoryScreen *>(app->homeScreen()->page(2));
    ASSERT_TRUE(reports && history);
    t.container->read(navigationProvider).setIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->model()->rowCount() == 1; }));
    const InvoiceList::Ptr held = t.container->read(reportsProvider).state().recentInvoices;

    const struct
    {
        const char *printerSays;
        const char *revenue;
    } sales[] = {{"", "₹150.00"}, {"Printer out of paper", "₹200.00"}};
    int sold = 1;
    for (const auto &sale : sales) {
        SCOPED_TRACE(sale.printerSays);
        t.printer.failWith = QString::fromUtf8(sale.printerSays);
        t.clock.extraMicros += 5'000'000;
        CartNotifier &cart = t.container->read(cartProvider);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.container->read(productsProvider).state().hasData(); }));
        cart.addProduct(t.container->read(productsProvider).state().products.at(0));
        QFuture<CheckoutResult> done = cart.checkout();
        ASSERT_TRUE(waitFor(done));
        ASSERT_TRUE(done.result().recorded());
        ++sold;
        const QString number = done.result().invoiceNumber;
        EXPECT_EQ(page->textOf(QStringLiteral("invoicesValue")), QString::number(sold));
        EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QString::fromUtf8(sale.revenue));
        EXPECT_TRUE(page->transactionRows().front().contains(number)) << page->transactionRows().front().toStdString();
        EXPECT_EQ(reports->textOf(QStringLiteral("invoiceCount")), QString::number(sold));
        ASSERT_EQ(history->model()->rowCount(), sold);
        EXPECT_EQ(history->model()->index(0, InvoiceHistoryModel::Number).data().toString(), number);
        EXPECT_EQ(InvoiceList::addedOnTop(held, t.container->read(reportsProvider).state().recentInvoices), sold - 1);
    }
    // The low-stock list follows the stock left (4 of 6).
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->textOf(QStringLiteral("lowStockValue")) == QStringLiteral("1"); }));
}

// Left open past midnight: "today" moves to the new day on the pages showing it and the new
// day gets its automatic backup, once; a date picked by hand stays.
TEST_F(DashboardTest, TheDayMovesOnAtMidnight)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(23, 59));
    t.preferences.setValue(BackupService::kPreferenceKey, true);
    const QString backups = QDir(t.paths.documentsDir()).filePath(BackupService::kFolderName);
    ASSERT_TRUE(QDir().mkpath(backups));
    invoice(1, QStringLiteral("2025-12-14T10:00:00.000"), 100, QStringLiteral("Cash"));
    invoice(2, QStringLiteral("2025-12-15T00:00:30.000"), 40, QStringLiteral("UPI"));
    open();
    ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
    const QStringList atStart = QDir(backups).entryList(QDir::Files);
    ASSERT_EQ(atStart.size(), 1);
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹100.00"));

    page->checkTheDay(); // the same day: nothing moves
    EXPECT_EQ(t.container->read(reportsProvider).state().selectedDate.date(), QDate(2025, 12, 14));

    t.clock.time = QDateTime(QDate(2025, 12, 15), QTime(0, 1));
    page->checkTheDay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.container->read(reportsProvider).state().isLoading; }));
    EXPECT_EQ(t.container->read(reportsProvider).state().selectedDate.date(), QDate(2025, 12, 15));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹40.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueLabel")), QStringLiteral("Today's Revenue"));
    ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
    QStringList now = QDir(backups).entryList(QDir::Files);
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now.filter(QStringLiteral("autobackup_20251215_0001")).size() == 1)
        << now.join(QLatin1Char(' ')).toStdString();
    page->checkTheDay();
    ASSERT_TRUE(waitFor(t.container->read(dataServiceProvider).whenIdle()));
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), 2);

    // A past day picked by hand is not moved by the next midnight.
    QFuture<void> picked = t.container->read(reportsProvider).changeDate(QDateTime(QDate(2025, 12, 14), QTime(0, 0)));
    ASSERT_TRUE(waitFor(picked));
    t.clock.time = QDateTime(QDate(2025, 12, 16), QTime(0, 0, 5));
    page->checkTheDay();
    EXPECT_EQ(t.container->read(reportsProvider).state().selectedDate.date(), QDate(2025, 12, 14));
}

// A new shop numbers its invoices in the usual series without being asked.
TEST_F(DashboardTest, ANewShopNumbersItsInvoicesInASeries)
{
    t.preferences.values.remove(QStringLiteral("billing/invoiceSeries"));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return InvoiceNumbers::prefix(&t.preferences) == QStringLiteral("QM"); }));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("numberingQuestion")), nullptr);
}

// A shop with invoices from before the series is asked once, on the Dashboard; the next sale
// takes the series' first number, and the question is not asked again.
TEST_F(DashboardTest, AShopWithOlderInvoicesIsAskedOnceForTheSeries)
{
    t.clock.time = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    t.preferences.values.remove(QStringLiteral("billing/invoiceSeries"));
    invoice(1, QStringLiteral("2026-12-16T10:00:00.000"), 100, QStringLiteral("Cash"));
    t.database.database().exec(
        QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, "
                       "created_at) VALUES ('Tea', 1, 50, 0, 6, 'x')"));
    open();
    QPushButton *start = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        start = page->findChild<QPushButton *>(QStringLiteral("startSeries"));
        return start && start->isVisible();
    }));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("numberingText"))
                    ->text()
                    .remove(QChar(0x2060))
                    .contains(QStringLiteral("QM/26-27/000001, QM/26-27/000002 and on")));
    EXPECT_FALSE(InvoiceNumbers::decided(&t.preferences));
    start->click();
    EXPECT_EQ(InvoiceNumbers::prefix(&t.preferences), QStringLiteral("QM"));
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("New invoices take the next number of the series QM/26-27/."));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *question = page->findChild<QWidget *>(QStringLiteral("numberingQuestion"));
        return !question || !question->isVisible();
    }));

    CartNotifier &cart = t.container->read(cartProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.container->read(productsProvider).state().hasData(); }));
    cart.addProduct(t.container->read(productsProvider).state().products.at(0));
    QFuture<CheckoutResult> done = cart.checkout();
    ASSERT_TRUE(waitFor(done));
    EXPECT_EQ(done.result().invoiceNumber, QStringLiteral("QM/26-27/000001"));
    EXPECT_EQ(t.printer.jobs.back().name, QStringLiteral("Invoice_QM-26-27-000001"));
}
