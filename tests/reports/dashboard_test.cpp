/*
 * Runs the whole app on a test platform and reads the dashboard's texts back by name. A test sets
 * the clock and stores its rows first, then calls open(), which starts the app and waits until the
 * report and the shop profile have arrived. What the page shows is then compared with figures
 * worked out from those rows. The date is changed through the shared reports provider, so the page
 * has to follow it.
 */
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/shop_details_helper.h"
#include "features/home/dashboard_page.h"
#include "features/home/home_screen.h"
#include "features/reports/presentation/reports_provider.h"
#include "my_app.h"
#include "services/data_service.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace {

class DashboardTest : public ::testing::Test
{
protected:
    // Call it after the clock and the rows are set, since the page loads its figures while this
    // runs.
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
    // Stores a sale numbered INV-n directly in the table, with zero subtotal and taxes. An empty
    // name is listed as a walk-in customer.
    void invoice(int n, const QString &createdAt, double total, const QString &mode, const QString &name = {})
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                           "total, payment_mode, created_at) VALUES (?, ?, '', 0.0, 0.0, 0.0, ?, ?, ?)"),
            {QStringLiteral("INV-%1").arg(n), name, total, mode, createdAt});
    }
    void TearDown() override { app.reset(); }

    TestPlatform t;
    // Declared after t, whose container it uses, so it is also destroyed before it.
    std::unique_ptr<MyApp> app;
    // Null until open() has found it.
    DashboardPage *page = nullptr;
};

} // namespace

TEST_F(DashboardTest, GreetsByTheHour)
{
    open();
    // The pairs sit on both sides of the changes at 12:00 and 17:00, plus the first and last
    // minute of the day.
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
    // With no profile there is no name, so the comma goes too.
    EXPECT_EQ(page->textOf(QStringLiteral("greeting")), QStringLiteral("Good Morning!"));
    EXPECT_TRUE(page->textOf(QStringLiteral("shopLine")).isEmpty());
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹ 0.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("upiValue")), QStringLiteral("₹ 0.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesValue")), QStringLiteral("0"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueLabel")), QStringLiteral("Today's Revenue"));
    EXPECT_EQ(page->textOf(QStringLiteral("noTransactions")), QStringLiteral("No transactions found for this date."));
}

TEST_F(DashboardTest, TheDaysFiguresAndItsFiveNewestInvoices)
{
    t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(18, 0));
    ShopDetailsHelper::saveDetails(t.database, QStringLiteral("Corner Mart"), QStringLiteral("Asha"), QString(),
                                   QString(), QString());
    // Hours run from 10 to 17, so invoice 7 is the newest at 17:03. Revenue is 7 × 10 + 1180 =
    // 1250; the odd ones are UPI, 3 × 10 + 1180 = 1210.
    for (int i = 0; i < 8; ++i)
        invoice(i, QStringLiteral("2025-12-14T1%1:03:00.000").arg(i), i == 7 ? 1180 : 10,
                i % 2 ? QStringLiteral("UPI") : QStringLiteral("Cash"), i == 6 ? QStringLiteral("Ravi") : QString());
    // The day before: left out of the first figures, and the whole revenue after the date changes.
    invoice(99, QStringLiteral("2025-12-13T10:00:00.000"), 500, QStringLiteral("Cash"));
    open();
    EXPECT_EQ(page->textOf(QStringLiteral("greeting")), QStringLiteral("Good Evening, Asha!"));
    EXPECT_EQ(page->textOf(QStringLiteral("shopLine")), QStringLiteral("Corner Mart"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesValue")), QStringLiteral("8"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹ 1250.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("upiValue")), QStringLiteral("₹ 1210.00"));
    const QStringList rows = page->transactionRows();
    // Eight sales that day, but the list stops at five, newest first.
    ASSERT_EQ(rows.size(), 5);
    // A list row shows the amount with one decimal here, unlike the two decimals of the cards
    // above.
    EXPECT_EQ(rows[0], QStringLiteral("Walk-in Customer | UPI | #INV-7  •  05:03 PM | ₹1180.0"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Ravi | Cash | #INV-6")));

    // Another day: the labels lose "Today", and the other pages share the date.
    const QDateTime yesterday(QDate(2025, 12, 13), QTime(0, 0));
    QFuture<void> changed = t.container->read(reportsProvider).changeDate(yesterday);
    ASSERT_TRUE(waitFor(changed));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueLabel")), QStringLiteral("Revenue"));
    EXPECT_EQ(page->textOf(QStringLiteral("invoicesLabel")), QStringLiteral("Invoices"));
    EXPECT_EQ(page->textOf(QStringLiteral("revenueValue")), QStringLiteral("₹ 500.00"));
    EXPECT_EQ(page->textOf(QStringLiteral("transactionsDate")), QStringLiteral("13 December 2025"));
}
