/*
 * Sells seven awkward bills at the counter and checks that each place showing a bill's money shows
 * the same paise. For each bill the test sets the rounding, fills the cart, reads the counter's
 * totals, prints with F12 and compares the paper and the invoice's details with them. The tax and
 * grand totals read at the counter are also added up over the loop, and the Reports page and the
 * month's GST return must come to those sums. Amounts are compared as whole numbers of paise, with
 * no tolerance. A printed bill must have left the counter before the next one starts.
 */
#include "app/my_app.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/number_format.h"
#include "services/bill_rounding.h"
#include "services/data_service.h"
#include "services/gst_return.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_history_model.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_table_model.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/billing/billing_order_panel.h"
#include "ui/billing/billing_product_picker.h"
#include "ui/billing/billing_screen.h"
#include "ui/billing/invoice_history_screen.h"
#include "ui/home/home_screen.h"
#include "ui/reports/reports_screen.h"
#include "ui/widgets/overlay_host.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>

namespace {

// Whole paise from money as the program writes it: "₹1,29,900.00", "-₹20.00", "+₹0.40".
qint64 paise(QString text)
{
    // Everything but the digits is dropped, so the text must show both decimals: "₹1,29,900.00"
    // gives 12990000, while "₹20" would read as 20 paise. Only the plain hyphen makes an amount
    // negative, and a text without digits gives 0.
    const bool negative = text.contains(QLatin1Char('-'));
    text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return negative ? -text.toLongLong() : text.toLongLong();
}

struct Bill
{
    // More than a label for failures: the test expects a saving on the MRP exactly for the bills
    // whose text here contains "MRP".
    const char *what;
    std::vector<std::pair<const char *, double>> lines;
    bool rounded;
    qint64 printed = 0; // paise: the first line is a bag whose price a scale printed
};

// Awkward bills sold at the counter: every figure the counter shows is the one the paper, the
// invoice's details, the Reports page and the GST return show, to the paisa.
class OneFigureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProductsRepository repository(t.database, t.clock);
        for (const auto &[name, hsn, price, discount, gst] :
             std::initializer_list<std::tuple<const char *, const char *, double, double, double>>{
                 {"Shampoo", "3305", 99.99, 5, 18},
                 {"Amul Butter 500g", "0405", 285, 5, 12},
                 {"Atta", "1101", 45.5, 0, 5},
                 {"Rice", "1006", 61.37, 3, 5},
                 {"Perfume", "3303", 999.99, 7.5, 28}}) {
            Product p;
            p.name = QString::fromUtf8(name);
            p.hsnCode = QString::fromLatin1(hsn);
            p.sellingPrice = price;
            p.discountPercentage = discount;
            p.gstPercentage = gst;
            p.stockQuantity = 1000;
            repository.addProduct(p);
        }
        // Loose goods, by the kilogram and below their MRP.
        Product dal;
        dal.name = QStringLiteral("Loose Dal");
        dal.hsnCode = QStringLiteral("0713");
        dal.unit = QStringLiteral("kg");
        dal.sellingPrice = 123.45;
        dal.gstPercentage = 5;
        dal.mrp = 140;
        dal.stockQuantity = 50;
        repository.addProduct(dal);
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        t.container->read(navigationProvider).setIndex(1);
        billing = qobject_cast<BillingScreen *>(app->homeScreen()->page(1));
        ASSERT_NE(billing, nullptr);
        // The test takes its products from the picker's model, so the catalogue has to be loaded
        // before any bill starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return billing->picker()->productBody() == QStringLiteral("products"); }));
    }
    void TearDown() override { app.reset(); }

    const Product &productNamed(const char *name) const
    {
        for (int r = 0; r < billing->picker()->model()->rowCount(); ++r)
            if (billing->picker()->model()->productAt(r).name == QString::fromUtf8(name))
                return billing->picker()->model()->productAt(r);
        throw std::runtime_error("no such product");
    }
    // The counter's totals block: each row's amount by its label.
    std::map<QString, qint64> counter() const
    {
        // A row that is not on the counter gets no entry, so count() tells a missing Round off
        // from one of zero.
        std::map<QString, qint64> shown;
        for (const char *row : {"Subtotal", "Discount", "Total Tax", "Round off", "GRAND TOTAL"}) {
            if (auto *widget = billing->order()->findChild<QWidget *>(QString::fromLatin1(row)))
                shown[QString::fromLatin1(row)] = paise(widget->findChild<QLabel *>(QStringLiteral("amount"))->text());
        }
        return shown;
    }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    BillingScreen *billing = nullptr;
};

} // namespace

TEST_F(OneFigureTest, TheCounterPaperDetailsReportsAndReturnAgree)
{
    // The quantities are picked for their fractions. Shampoo at 99.99 less 5 % has a discount of
    // 4.9995 a unit. Butter at 285 less 5 % is 270.75, whose 12 % is 32.49, or 16.245 for each
    // half of the tax. For the scale's bag, 0.471 × 123.45 plus 5 % is about 61.05, so a total
    // worked from the weight would miss the printed 61.11.
    const Bill bills[] = {
        {"a unit discount of 4.9995, four times", {{"Shampoo", 4}}, false},
        {"a half paisa in each tax", {{"Amul Butter 500g", 1}, {"Atta", 3}}, false},
        {"four rates together", {{"Shampoo", 1}, {"Amul Butter 500g", 2}, {"Rice", 7}, {"Perfume", 1}}, false},
        {"rounded down to the rupee", {{"Amul Butter 500g", 1}, {"Rice", 1}}, true},
        {"rounded up to the rupee", {{"Rice", 7}}, true},
        {"loose dal by weight, below its MRP", {{"Loose Dal", 0.333}, {"Atta", 2}}, false},
        // ₹61.11 printed by a scale: 0.471 kg, whose tax is worked back from the price.
        {"a bag of dal priced by the scale, below its MRP", {{"Loose Dal", 0.471}, {"Atta", 1}}, false, 6111},
    };
    qint64 tax = 0, sales = 0;
    CartNotifier &cart = t.container->read(cartProvider);
    for (const Bill &bill : bills) {
        SCOPED_TRACE(bill.what);
        bool kept = false;
        // The setting is kept asynchronously, and the callback's empty error text means success.
        // The cart must have taken it over before goods are added, or the bill would be totalled
        // under the previous bill's setting.
        BillRounding::set(*t.container, bill.rounded, billing,
                          [&kept](const QString &error) { kept = error.isEmpty(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return kept; }));
        ASSERT_EQ(cart.state().roundToRupee, bill.rounded);
        for (const auto &[name, quantity] : bill.lines) {
            // Only a bill with a printed price has a weighed bag, and it is the first line. The
            // names are compared as pointers, which is enough because both come from the same
            // list.
            if (bill.printed && name == bill.lines.front().first)
                cart.addWeighed(productNamed(name), quantity, bill.printed);
            else
                cart.setQuantity(productNamed(name), quantity);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter().count(QStringLiteral("GRAND TOTAL")) == 1; }));
        const std::map<QString, qint64> counted = counter();
        const bool roundOffShown = counted.count(QStringLiteral("Round off")) == 1;
        // A copy to read with operator[], which gives 0 for a row that was not shown. The discount
        // comes with its minus sign, so the rows can simply be added.
        std::map<QString, qint64> shown = counted;
        const qint64 grand = shown[QStringLiteral("GRAND TOTAL")];
        // The counter adds up as a reader adds it.
        EXPECT_EQ(shown[QStringLiteral("Subtotal")] + shown[QStringLiteral("Discount")]
                      + shown[QStringLiteral("Total Tax")] + shown[QStringLiteral("Round off")],
                  grand);
        EXPECT_EQ(roundOffShown, bill.rounded);
        if (bill.rounded) {
            // The amount is in paise, so nothing left over from 100 means whole rupees, whichever
            // way it was rounded.
            EXPECT_EQ(grand % 100, 0);
        }
        tax += shown[QStringLiteral("Total Tax")];
        sales += grand;
        // What the customer saved on the MRP, where a line has one.
        auto *savedLabel = billing->order()->findChild<QLabel *>(QStringLiteral("savedOnMrp"));
        const QString saved = savedLabel ? savedLabel->text() : QString();
        EXPECT_EQ(saved.isEmpty(), std::string(bill.what).find("MRP") == std::string::npos) << saved.toStdString();

        // The paper says the same.
        const size_t printed = t.printer.jobs.size();
        QTest::keyClick(billing, Qt::Key_F12);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == printed + 1; }));
        const QString paper = readPdf(t.printer.jobs.back().bytes).text;
        EXPECT_TRUE(paper.contains(QStringLiteral("GRAND TOTAL: ") + NumberFormat::rupeesFromPaisa(grand)))
            << paper.toStdString();
        if (!saved.isEmpty()) {
            EXPECT_TRUE(paper.contains(saved)) << paper.toStdString();
        }
        // Printing empties the cart. This holds when the row shows zero and also when it is gone,
        // since operator[] on the fresh map then gives 0. Without the wait the next bill could
        // start on top of this one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter()[QStringLiteral("GRAND TOTAL")] == 0; }));

        // So do the invoice's details, the newest on the Invoices page.
        t.container->read(navigationProvider).setIndex(2);
        auto *history = qobject_cast<InvoiceHistoryScreen *>(app->homeScreen()->page(2));
        ASSERT_NE(history, nullptr);
        // The list refreshes in its own time, so the wait is for this bill's total in the first
        // row. The row count is checked first because an empty model has no such row.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return history->isShowingTable() && history->model()->rowCount() > 0
                && history->model()->index(0, InvoiceHistoryModel::Total).data().toString()
                == NumberFormat::rupeesFromPaisa(grand);
        }));
        history->table()->setCurrentIndex(history->model()->index(0, 0));
        QTest::keyClick(history->table(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
        QWidget *details = app->overlays()->topPanel();
        // A line missing from the details counts as 0, which is also what shown holds for the
        // Round off of an unrounded bill, so the two still compare equal.
        const auto amount = [details](const char *line) {
            auto *label = details->findChild<QLabel *>(QStringLiteral("amount_") + QLatin1String(line));
            return label ? paise(label->text()) : 0;
        };
        EXPECT_EQ(amount("GRAND TOTAL"), grand);
        EXPECT_EQ(amount("CGST") + amount("SGST"), shown[QStringLiteral("Total Tax")]);
        EXPECT_EQ(amount("Round off"), shown[QStringLiteral("Round off")]);
        auto *savedThere = details->findChild<QLabel *>(QStringLiteral("savedOnMrp"));
        EXPECT_EQ(savedThere ? savedThere->text() : QString(), saved);
        app->overlays()->dismiss(details);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
        t.container->read(navigationProvider).setIndex(1);
        // Each bill is a minute later than the one before.
        t.clock.time = t.clock.time.addSecs(60);
    }

    // The day on the Reports page, and the month's GST return, are sums of the same figures.
    t.container->read(navigationProvider).setIndex(4);
    auto *reports = qobject_cast<ReportsScreen *>(app->homeScreen()->page(4));
    ASSERT_NE(reports, nullptr);
    // The sum is part of the wait, because the page may first show figures from before the last
    // bill.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !reports->isShowingLoading() && paise(reports->textOf(QStringLiteral("totalSales"))) == sales; }));
    EXPECT_EQ(paise(reports->textOf(QStringLiteral("totalTax"))), tax);
    // The job captures the fixture by reference, so the test waits for it before going on.
    auto read = t.databaseThread->submit([&] {
        return GstReturn::read(t.database, GstPeriod::month(t.clock.time.date()), QStringLiteral("23ABCDE1234F1Z8"));
    });
    ASSERT_TRUE(waitFor(read));
    const GstReturn r = read.result();
    // The return splits the tax once by rate and once by HSN code. Each split must add up to the
    // counter's tax by itself, or a paisa was lost in the grouping. The return's total is held
    // against the grand totals, so it has to include the round-off.
    qint64 rateTax = 0, hsnTax = 0;
    for (const auto &row : r.rates)
        rateTax += row.cgst + row.sgst;
    for (const auto &row : r.hsn)
        hsnTax += row.cgst + row.sgst;
    EXPECT_EQ(rateTax, tax);
    EXPECT_EQ(hsnTax, tax);
    EXPECT_EQ(r.cgst + r.sgst, tax);
    EXPECT_EQ(r.total, sales);
}
