#include "core/database/sql_connection.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_item.h"
#include "shop/reports/reports_repository.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ReportsTest : public ::testing::Test
{
protected:
    void invoice(const QString &createdAt, double total, const QString &mode, double gst = 0)
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO invoices (invoice_number, customer_name, customer_phone, subtotal, cgst, sgst, "
                           "total, payment_mode, created_at) VALUES ('INV-' || ?, '', '', ?, ?, ?, ?, ?, ?)"),
            {createdAt, total, gst / 2, gst / 2, total, mode, createdAt});
    }
    void product(const QString &name, double stock, const QString &unit = QStringLiteral("pcs"))
    {
        t.database.database().execute(
            QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, "
                           "created_at, unit) VALUES (?, 0.0, 10.0, 5.0, ?, 'x', ?)"),
            {name, stock, unit});
    }
    static QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s));
    }

    TestPlatform t;
    ReportsRepository repository{t.database};
};

} // namespace

TEST_F(ReportsTest, DailyFiguresKeepSqlitesKindsAndSplitByMode)
{
    // An empty day: count 0 and NULL sums.
    Row empty = repository.getDailyStats(at(2024, 5, 17));
    EXPECT_EQ(empty.integer(QStringLiteral("count")), 0);
    for (const char *sum : {"total_sales", "cash_sales", "upi_sales", "online_sales"})
        EXPECT_TRUE(empty.isNull(QString::fromLatin1(sum))) << sum;

    invoice(QStringLiteral("2024-05-17T09:00:00.000"), 100, QStringLiteral("UPI"));
    invoice(QStringLiteral("2024-05-17T10:00:00.000"), 50.5, QStringLiteral("UPI"));
    Row upi = repository.getDailyStats(at(2024, 5, 17, 15, 42)); // a time of day changes nothing
    EXPECT_EQ(upi.integer(QStringLiteral("count")), 2);
    EXPECT_EQ(upi.integer(QStringLiteral("cash_sales")), 0); // the whole number 0, not NULL
    EXPECT_EQ(upi.real(QStringLiteral("upi_sales")), 150.5);
    EXPECT_EQ(upi.real(QStringLiteral("total_sales")), 150.5);

    invoice(QStringLiteral("2024-05-17T11:00:00.000"), 20, QStringLiteral("Online"));
    invoice(QStringLiteral("2024-05-17T12:00:00.000"), 7, QStringLiteral("cash"));
    invoice(QStringLiteral("2024-05-17T13:00:00.000"), 3, QStringLiteral("Cash"));
    Row mixed = repository.getDailyStats(at(2024, 5, 17));
    EXPECT_EQ(mixed.integer(QStringLiteral("count")), 5);
    EXPECT_EQ(mixed.real(QStringLiteral("online_sales")), 27.0);
    EXPECT_EQ(mixed.real(QStringLiteral("cash_sales")), 3.0);
    EXPECT_EQ(mixed.real(QStringLiteral("total_sales")), 180.5);
}

TEST_F(ReportsTest, DaysAndMonthsFollowTheLocalCalendarText)
{
    invoice(QStringLiteral("2024-05-31T23:59:59.999"), 10, QStringLiteral("Cash"), 1.8);
    invoice(QStringLiteral("2024-06-01T00:00:00.000"), 20, QStringLiteral("Cash"), 3.6);
    EXPECT_EQ(repository.getDailyStats(at(2024, 5, 31)).integer(QStringLiteral("count")), 1);
    EXPECT_EQ(repository.getDailyStats(at(2024, 6, 1)).real(QStringLiteral("total_sales")), 20.0);
    const Row may = repository.getMonthlyGST(at(2024, 5, 2));
    EXPECT_EQ(may.real(QStringLiteral("cgst")), 0.9);
    EXPECT_EQ(may.real(QStringLiteral("sgst")), 0.9);
    const Row july = repository.getMonthlyGST(at(2024, 7, 1));
    EXPECT_TRUE(std::holds_alternative<double>(*july.find(QStringLiteral("cgst"))));
    EXPECT_EQ(july.real(QStringLiteral("cgst")), 0.0);
}

TEST_F(ReportsTest, LowStockAndInvoiceLines)
{
    product(QStringLiteral("Five"), 5);
    product(QStringLiteral("Four"), 4);
    product(QStringLiteral("None"), 0);
    product(QStringLiteral("Owed"), -2);
    // Measured goods are low below 5 kg, l or m, or below 500 g or ml.
    product(QStringLiteral("Rice"), 4.75, QStringLiteral("kg"));
    product(QStringLiteral("Dal"), 5, QStringLiteral("kg"));
    product(QStringLiteral("Saffron"), 499.5, QStringLiteral("g"));
    product(QStringLiteral("Hing"), 500, QStringLiteral("g"));
    const SharedList<Row> low = repository.getLowStockItems();
    QStringList names;
    for (const Row &row : low)
        names << row.text(QStringLiteral("name"));
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Owed"), QStringLiteral("None"), QStringLiteral("Four"),
                           QStringLiteral("Rice"), QStringLiteral("Saffron")}));
    EXPECT_EQ(low[0].cells().size(), 13u);

    // A line reads as it was sold, whatever became of its product since.
    invoice(QStringLiteral("2024-05-17T09:00:00.000"), 10, QStringLiteral("Cash"));
    SqlConnection &db = t.database.database();
    db.execute(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total, "
                              "product_name, hsn_code, gst_percentage) VALUES (1, 2, 3, 10.0, 1.5, 31.5, 'Four (old "
                              "name)', '1006', 5.0)"));
    db.execute(QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total, "
                              "product_name, hsn_code, gst_percentage) VALUES (1, 1, 1, 5.0, 0.0, 5.0, 'Five', '', "
                              "0.0)"));
    db.execute(QStringLiteral("UPDATE products SET name = 'Renamed', hsn_code = '9999', gst_percentage = 28.0"));
    const std::vector<Row> lines = repository.getInvoiceItems(1);
    ASSERT_EQ(lines.size(), 2u);
    const InvoiceItem first = InvoiceItem::fromMap(lines[0]);
    EXPECT_EQ(first.productName, QStringLiteral("Four (old name)"));
    EXPECT_EQ(first.hsnCode, QStringLiteral("1006"));
    EXPECT_EQ(first.gstPercentage, 5.0);
    EXPECT_EQ(first.quantity, 3);
    EXPECT_EQ(InvoiceItem::fromMap(lines[1]).productName, QStringLiteral("Five"));
}

TEST_F(ReportsTest, TheNotifierLoadsChangesDateAndKeepsFiguresAfterAFailure)
{
    invoice(QStringLiteral("2025-12-14T09:00:00.000"), 100, QStringLiteral("Cash"), 18);
    invoice(QStringLiteral("2025-12-13T09:00:00.000"), 50, QStringLiteral("UPI"));
    t.database.close();
    ReportsNotifier &notifier = t.container->read(reportsProvider);
    EXPECT_TRUE(notifier.state().isLoading);
    EXPECT_EQ(notifier.state().recentInvoices->size(), 0);
    EXPECT_EQ(notifier.state().selectedDate, t.clock.time);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.state().isLoading; }));
    EXPECT_EQ(notifier.state().dailyStats.integer(QStringLiteral("count")), 1);
    EXPECT_EQ(notifier.state().recentInvoices->size(), 2);
    EXPECT_EQ(notifier.state().monthlyGst.real(QStringLiteral("cgst")), 9.0);

    QSignalSpy changes(&notifier, &ReportsNotifier::changed);
    QFuture<void> changed = notifier.changeDate(t.clock.time.addDays(-1));
    EXPECT_EQ(notifier.state().selectedDate, t.clock.time.addDays(-1)); // at once, with the old figures
    ASSERT_TRUE(waitFor(changed));
    EXPECT_EQ(changes.count(), 4); // the date, loading, the day's figures first, the results
    EXPECT_EQ(notifier.state().dailyStats.real(QStringLiteral("upi_sales")), 50.0);

    // A refresh that fails keeps what was there.
    auto broken = t.databaseThread->submit(
        [&] { t.database.database().exec(QStringLiteral("DROP TABLE invoice_items; DROP TABLE invoices")); });
    ASSERT_TRUE(waitFor(broken));
    const InvoiceList::Ptr before = notifier.state().recentInvoices;
    QFuture<void> failed = notifier.refresh();
    ASSERT_TRUE(waitFor(failed));
    EXPECT_FALSE(notifier.state().isLoading);
    EXPECT_EQ(notifier.state().recentInvoices, before);
    EXPECT_EQ(notifier.state().dailyStats.real(QStringLiteral("upi_sales")), 50.0);
}

// The figures the pages show are worked out in the state: the day's from the queries, the
// whole history's by mode, and the day's invoices newest first.
TEST_F(ReportsTest, TheStateWorksOutTheDayAndAllTimeFigures)
{
    invoice(QStringLiteral("2024-05-16T09:00:00.000"), 10, QStringLiteral("Cash"), 2);
    invoice(QStringLiteral("2024-05-17T09:00:00.000"), 100, QStringLiteral("UPI"), 18);
    invoice(QStringLiteral("2024-05-17T18:30:00.000"), 20, QStringLiteral("Online"));
    invoice(QStringLiteral("2024-05-17T12:00:00.000"), 7, QStringLiteral("cash")); // no mode of the three
    invoice(QStringLiteral("2024-06-01T08:00:00.000"), 5.5, QStringLiteral("Cash"), 1);

    const ReportsState state = ReportsState::load(repository, at(2024, 5, 17, 15));
    EXPECT_EQ(state.day, (SalesFigures{127, 0, 100, 0, 27, 10, 10, 0, 3}));
    // A day counts any mode but Cash and UPI as online; all time only "Online".
    EXPECT_EQ(state.allTime, (SalesFigures{142.5, 15.5, 100, 0, 20, 10.5, 10.5, 0, 5}));
    ASSERT_EQ(state.dayRows.size(), 3);
    QStringList times;
    for (const qsizetype i : state.dayRows)
        times << QString::fromLatin1(state.recentInvoices->createdAtText(i).toByteArray());
    EXPECT_EQ(times,
              (QStringList{QStringLiteral("2024-05-17T18:30:00.000"), QStringLiteral("2024-05-17T12:00:00.000"),
                           QStringLiteral("2024-05-17T09:00:00.000")}));

    // An empty day has zeros and no rows; the history's figures stay.
    const ReportsState empty = ReportsState::load(repository, at(2023, 1, 1));
    EXPECT_EQ(empty.day, SalesFigures{});
    EXPECT_TRUE(empty.dayRows.isEmpty());
    EXPECT_EQ(empty.allTime, state.allTime);
}

// A recorded sale joins the state as a refresh of the same data would show it, for a selected
// day it falls on, a day of its month, and another month; the older rows are shared, not copied.
TEST_F(ReportsTest, ASaleJoinsTheStateAsARefreshWouldCountIt)
{
    invoice(QStringLiteral("2024-05-16T09:00:00.000"), 10, QStringLiteral("Cash"), 2);
    invoice(QStringLiteral("2024-05-17T09:00:00.000"), 100, QStringLiteral("UPI"), 18);
    invoice(QStringLiteral("2024-05-17T12:00:00.000"), 7, QStringLiteral("cash"));
    invoice(QStringLiteral("2024-04-30T12:00:00.000"), 3.25, QStringLiteral("Online"), 0.5);
    const QDateTime days[] = {at(2024, 5, 17, 15), at(2024, 5, 1), at(2024, 4, 30)};
    std::vector<ReportsState> before;
    for (const QDateTime &day : days)
        before.push_back(ReportsState::load(repository, day));

    // Two sales in a row, the second on top of the first's state.
    std::vector<ReportsState> live = before;
    for (const auto &[total, mode, gst, created] : {std::tuple{45.5, "Card", 4.5, "2024-05-17T18:00:00.000"},
                                                    std::tuple{12.0, "Cash", 1.0, "2024-05-17T18:01:00.000"}}) {
        invoice(QString::fromLatin1(created), total, QString::fromLatin1(mode), gst);
        // The first is to another state: its tax is IGST.
        if (QLatin1String(mode) == QLatin1String("Card"))
            t.database.database().exec(QStringLiteral("UPDATE invoices SET igst = cgst + sgst, cgst = 0, sgst = 0 "
                                                      "WHERE id = (SELECT MAX(id) FROM invoices)"));
        Invoice sale = Invoice::fromMap(
            t.database.database().query(QStringLiteral("SELECT * FROM invoices ORDER BY id DESC LIMIT 1")).front());
        for (ReportsState &state : live)
            state = state.withSale(sale);
    }
    for (size_t d = 0; d < std::size(days); ++d) {
        SCOPED_TRACE(days[d].toString().toStdString());
        const ReportsState refreshed = ReportsState::load(repository, days[d]);
        EXPECT_EQ(live[d].day, refreshed.day);
        EXPECT_EQ(live[d].allTime, refreshed.allTime);
        EXPECT_EQ(live[d].dailyStats.realOr(QStringLiteral("online_sales"), 0),
                  refreshed.dailyStats.realOr(QStringLiteral("online_sales"), 0));
        EXPECT_EQ(live[d].monthlyGst.realOr(QStringLiteral("cgst"), 0),
                  refreshed.monthlyGst.realOr(QStringLiteral("cgst"), 0));
        EXPECT_EQ(live[d].monthlyGst.realOr(QStringLiteral("igst"), 0),
                  refreshed.monthlyGst.realOr(QStringLiteral("igst"), 0));
        EXPECT_EQ(std::vector<qsizetype>(live[d].dayRows.begin(), live[d].dayRows.end()),
                  std::vector<qsizetype>(refreshed.dayRows.begin(), refreshed.dayRows.end()));
        const InvoiceList &a = *live[d].recentInvoices, &b = *refreshed.recentInvoices;
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a.invoice(i), b.invoice(i)) << i;
            EXPECT_EQ(a.createdAtText(i), b.createdAtText(i)) << i;
        }
        EXPECT_EQ(InvoiceList::addedOnTop(before[d].recentInvoices, live[d].recentInvoices), 2);
        EXPECT_EQ(InvoiceList::addedOnTop(refreshed.recentInvoices, live[d].recentInvoices), -1);
    }
    EXPECT_EQ(live[0].allTime.igst, 4.5);
    EXPECT_EQ(live[0].day.igst, 4.5);
}

// The day read first through the index gives the same day figures, rows and low stock as the
// whole load, on a busy day, an empty one and a month's first day.
TEST_F(ReportsTest, TheDayFirstIsTheDayTheWholeLoadGives)
{
    product(QStringLiteral("Low"), 2);
    product(QStringLiteral("Plenty"), 40);
    for (int i = 0; i < 30; ++i)
        invoice(QStringLiteral("2024-05-%1T%2:00:00.000")
                        .arg(1 + i % 3, 2, 10, QLatin1Char('0'))
                        .arg(8 + i % 12, 2, 10, QLatin1Char('0'))
                    + QString::number(i),
                10.5 + i, i % 3 ? QStringLiteral("Cash") : QStringLiteral("UPI"), 1.25);
    for (const QDateTime &date : {at(2024, 5, 2, 15), at(2024, 5, 1), at(2023, 1, 1)}) {
        SCOPED_TRACE(date.toString().toStdString());
        const ReportsState whole = ReportsState::load(repository, date);
        const ReportsState first = ReportsState::loadDay(repository, date);
        EXPECT_TRUE(first.isLoading);
        EXPECT_TRUE(first.dayFirst);
        EXPECT_EQ(first.day, whole.day);
        EXPECT_EQ(first.dailyStats, whole.dailyStats);
        EXPECT_EQ(first.monthlyGst, whole.monthlyGst);
        ASSERT_EQ(first.lowStockItems.size(), whole.lowStockItems.size());
        ASSERT_EQ(first.dayRows.size(), whole.dayRows.size());
        for (qsizetype r = 0; r < first.dayRows.size(); ++r)
            EXPECT_EQ(first.recentInvoices->invoice(first.dayRows[r]), whole.recentInvoices->invoice(whole.dayRows[r]))
                << r;
    }
}
