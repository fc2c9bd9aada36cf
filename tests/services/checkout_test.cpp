#include "core/database/sql_connection.h"
#include "services/data_service.h"
#include "services/invoice_document.h"
#include "services/state_providers.h"
#include "shop/billing/billing_repository.h"
#include "shop/products/products_repository.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QFile>

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class CheckoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 2025-12-14 21:05 local time, and 457 microseconds past a whole millisecond.
        t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(21, 5, 3, 120));
    }

    Product addToCatalogue(const QString &name, double price, double discount, double gst, qint64 stock,
                           const QString &hsn = {})
    {
        Product p;
        p.name = name;
        p.hsnCode = hsn;
        p.sellingPrice = price;
        p.discountPercentage = discount;
        p.gstPercentage = gst;
        p.stockQuantity = stock;
        auto added =
            t.databaseThread->submit([this, p] { return ProductsRepository(t.database, t.clock).addProduct(p); });
        EXPECT_TRUE(waitFor(added));
        p.id = added.result();
        return p;
    }

    std::vector<Row> rows(const QString &sql)
    {
        auto read = t.databaseThread->submit([this, sql] { return t.database.database().query(sql); });
        EXPECT_TRUE(waitFor(read));
        return read.result();
    }

    qint64 stockOf(qint64 id)
    {
        return rows(QStringLiteral("SELECT stock_quantity FROM products WHERE id = %1").arg(id))
            .front()
            .real(QStringLiteral("stock_quantity"));
    }

    CheckoutResult checkout()
    {
        QFuture<CheckoutResult> done = cart.checkout();
        EXPECT_TRUE(waitFor(done));
        return done.result();
    }

    TestPlatform t;
    CartNotifier &cart = t.container->read(cartProvider);
};

} // namespace

TEST_F(CheckoutTest, AnEmptyCartWritesAndPrintsNothing)
{
    const CheckoutResult result = checkout();
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.recorded());
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM invoices")).empty());
    EXPECT_TRUE(t.printer.jobs.empty());
}

TEST_F(CheckoutTest, RecordsTheSaleItsLinesAndStockThenPrintsAndEmptiesTheCart)
{
    const Product soap = addToCatalogue(QStringLiteral("Soap"), 100, 10, 18, 5, QStringLiteral("3401"));
    const Product last = addToCatalogue(QStringLiteral("Last one"), 40, 0, 5, 1);
    const Product none = addToCatalogue(QStringLiteral("Out of stock"), 10, 0, 0, 0);
    cart.addProduct(soap);
    cart.addProduct(soap);
    cart.addProduct(last);
    cart.addProduct(none);
    cart.updatePaymentMode(QStringLiteral("UPI"));
    t.clock.extraMicros = 457;
    QPointer<ProductsNotifier> catalogueBefore = &t.container->read(productsProvider);

    const CheckoutResult result = checkout();
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    const qint64 millis = t.clock.time.toMSecsSinceEpoch();
    EXPECT_EQ(result.invoiceNumber, QStringLiteral("INV-%1").arg(millis));

    const auto invoices = rows(QStringLiteral("SELECT * FROM invoices"));
    ASSERT_EQ(invoices.size(), 1u);
    const Row &invoice = invoices.front();
    EXPECT_EQ(invoice.text(QStringLiteral("invoice_number")), QStringLiteral("INV-%1").arg(millis));
    EXPECT_EQ(invoice.text(QStringLiteral("created_at")), QStringLiteral("2025-12-14T21:05:03.120457"));
    EXPECT_EQ(invoice.text(QStringLiteral("customer_name")), QString()); // "" and never NULL
    EXPECT_EQ(invoice.text(QStringLiteral("customer_phone")), QString());
    EXPECT_TRUE(invoice.isNull(QStringLiteral("customer_id")));
    EXPECT_EQ(invoice.text(QStringLiteral("payment_mode")), QStringLiteral("UPI"));
    const double gst = 32.4 + 2.0;
    EXPECT_EQ(invoice.real(QStringLiteral("subtotal")), 200.0 + 40.0 + 10.0);
    EXPECT_EQ(invoice.real(QStringLiteral("cgst")), gst / 2);
    EXPECT_EQ(invoice.real(QStringLiteral("sgst")), gst / 2);
    EXPECT_EQ(invoice.real(QStringLiteral("total")), 212.4 + 42.0 + 10.0);

    const auto lines = rows(QStringLiteral("SELECT * FROM invoice_items ORDER BY id"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].integer(QStringLiteral("product_id")), *soap.id);
    EXPECT_EQ(lines[0].real(QStringLiteral("quantity")), 2);
    EXPECT_EQ(lines[0].real(QStringLiteral("price")), 100.0);
    EXPECT_EQ(lines[0].real(QStringLiteral("discount")), 10.0);
    EXPECT_EQ(lines[0].real(QStringLiteral("gst_amount")), 32.4);
    EXPECT_EQ(lines[0].real(QStringLiteral("total")), 212.4);
    // Each line keeps its product as sold.
    EXPECT_EQ(lines[0].text(QStringLiteral("product_name")), QStringLiteral("Soap"));
    EXPECT_EQ(lines[0].text(QStringLiteral("hsn_code")), QStringLiteral("3401"));
    EXPECT_EQ(lines[0].real(QStringLiteral("gst_percentage")), 18.0);
    EXPECT_EQ(lines[1].text(QStringLiteral("hsn_code")), QString());
    EXPECT_EQ(lines[1].real(QStringLiteral("gst_percentage")), 5.0);

    EXPECT_EQ(stockOf(*soap.id), 3);
    EXPECT_EQ(stockOf(*last.id), 0);
    EXPECT_EQ(stockOf(*none.id), -1);

    ASSERT_EQ(t.printer.jobs.size(), 1u);
    EXPECT_EQ(t.printer.jobs[0].name, QStringLiteral("Invoice_INV-%1").arg(millis));
    EXPECT_EQ(cart.state(), CartState{});
    // The catalogue is read afresh: the old holder goes, and the new one has the lowered stock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return catalogueBefore.isNull(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const ProductsState &state = t.container->read(productsProvider).state();
        return state.hasData() && state.products.size() == 3 && state.products[0].stockQuantity == -1;
    }));
}

TEST_F(CheckoutTest, TaxSplitsIntoUnroundedHalvesAndCustomerTextIsStoredAsTyped)
{
    const Product p = addToCatalogue(QStringLiteral("Tea"), 250, 0, 5, 10); // GST 12.5
    cart.addProduct(p);
    const QString name =
        QStringLiteral("श्री O'Brien \"😀\"; DROP TABLE invoices; --") + QString(10000, QLatin1Char('x'));
    cart.updateCustomer(name, QStringLiteral("+91 98450 12345"));
    ASSERT_TRUE(checkout().succeeded());
    const Row invoice = rows(QStringLiteral("SELECT * FROM invoices")).front();
    EXPECT_EQ(invoice.real(QStringLiteral("cgst")), 6.25);
    EXPECT_EQ(invoice.real(QStringLiteral("sgst")), 6.25);
    EXPECT_EQ(invoice.text(QStringLiteral("customer_name")), name);
    EXPECT_EQ(invoice.text(QStringLiteral("customer_phone")), QStringLiteral("+91 98450 12345"));

    // The printed invoice stays one whole page with its totals.
    ASSERT_EQ(t.printer.jobs.size(), 1u);
    const PdfFacts pdf = readPdf(t.printer.jobs[0].bytes);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("GRAND TOTAL: ₹262.50")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("O'Brien")));
}

TEST_F(CheckoutTest, AProductDeletedAfterItEnteredTheCartFailsTheWholeSale)
{
    const Product kept = addToCatalogue(QStringLiteral("Kept"), 10, 0, 0, 10);
    const Product gone = addToCatalogue(QStringLiteral("Gone"), 20, 0, 0, 10);
    cart.addProduct(kept);
    cart.addProduct(gone);
    cart.updateCustomer(QStringLiteral("Ravi"), QString());
    auto deleted = t.databaseThread->submit(
        [this, id = *gone.id] { return ProductsRepository(t.database, t.clock).deleteProduct(id); });
    ASSERT_TRUE(waitFor(deleted));
    auto closed = t.databaseThread->submit([this] { t.database.close(); });
    ASSERT_TRUE(waitFor(closed));
    QFile file(t.database.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const CartState cartBefore = cart.state();
    const CheckoutResult result = checkout();
    EXPECT_EQ(result.status, CheckoutResult::Status::NotRecorded);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(cart.state(), cartBefore);
    EXPECT_TRUE(t.printer.jobs.empty());

    closed = t.databaseThread->submit([this] { t.database.close(); });
    ASSERT_TRUE(waitFor(closed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(CheckoutTest, AFailureInTheMiddleLineRollsEverythingBack)
{
    const Product a = addToCatalogue(QStringLiteral("A"), 10, 0, 0, 10);
    const Product b = addToCatalogue(QStringLiteral("B"), 20, 0, 0, 10);
    const Product c = addToCatalogue(QStringLiteral("C"), 30, 0, 0, 10);
    auto trigger = t.databaseThread->submit([this, id = *b.id] {
        t.database.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON invoice_items "
                                                  "WHEN NEW.product_id = %1 BEGIN SELECT RAISE(ABORT, 'disk "
                                                  "trouble'); END")
                                       .arg(id));
    });
    ASSERT_TRUE(waitFor(trigger));
    for (const Product &p : {a, b, c})
        cart.addProduct(p);
    const CheckoutResult result = checkout();
    EXPECT_EQ(result.status, CheckoutResult::Status::NotRecorded);
    EXPECT_EQ(result.error, QStringLiteral("disk trouble"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM invoices")).empty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM invoice_items")).empty());
    EXPECT_EQ(stockOf(*a.id), 10);
    EXPECT_EQ(cart.state().items.size(), 3);
}

TEST_F(CheckoutTest, ASaleSavedButNotPrintedIsReportedAsSuchAndNotLeftInTheCart)
{
    const Product p = addToCatalogue(QStringLiteral("Rice"), 60, 0, 5, 10);
    cart.addProduct(p);
    t.printer.failWith = QStringLiteral("Could not write /nowhere/x.pdf: Permission denied");
    const CheckoutResult result = checkout();
    EXPECT_EQ(result.status, CheckoutResult::Status::RecordedNotPrinted);
    EXPECT_TRUE(result.recorded());
    EXPECT_EQ(result.error, QStringLiteral("Could not write /nowhere/x.pdf: Permission denied"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invoices")).size(), 1u);
    EXPECT_EQ(stockOf(*p.id), 9);
    EXPECT_TRUE(cart.state().items.isEmpty()); // a second press cannot record it again
}

TEST_F(CheckoutTest, InvoiceNumbersFollowTheClock)
{
    const Product p = addToCatalogue(QStringLiteral("Pen"), 10, 0, 0, 100);
    QStringList numbers, created;
    for (int i = 0; i < 3; ++i) {
        cart.addProduct(p);
        ASSERT_TRUE(checkout().succeeded());
        t.clock.time = t.clock.time.addMSecs(1);
    }
    for (const Row &row : rows(QStringLiteral("SELECT invoice_number, created_at FROM invoices ORDER BY id"))) {
        numbers << row.text(QStringLiteral("invoice_number"));
        created << row.text(QStringLiteral("created_at"));
    }
    QStringList sorted = created;
    sorted.sort();
    EXPECT_EQ(sorted, created);
    EXPECT_LT(numbers[0], numbers[1]);
    EXPECT_EQ(numbers[0].size(), 17); // "INV-" and 13 digits
    EXPECT_EQ(created[0].size(), 23);
}

// A tax invoice reprints as it was issued: renaming a product and changing its HSN code and
// rate afterwards leaves the recorded sale's lines, and so its reprint, as they were.
TEST_F(CheckoutTest, ARenamedProductLeavesPastInvoicesAsSold)
{
    Product milk = addToCatalogue(QStringLiteral("Toned Milk 1L"), 54, 0, 5, 10, QStringLiteral("0401"));
    cart.addProduct(milk);
    ASSERT_TRUE(checkout().succeeded());
    milk.name = QStringLiteral("Amul Taaza 1L");
    milk.hsnCode = QStringLiteral("0402");
    milk.gstPercentage = 12;
    auto updated =
        t.databaseThread->submit([this, milk] { return ProductsRepository(t.database, t.clock).updateProduct(milk); });
    ASSERT_TRUE(waitFor(updated));

    Invoice sold;
    sold.id = 1;
    const auto details = t.container->read(dataServiceProvider).loadInvoiceDetails(sold);
    ASSERT_TRUE(waitFor(details));
    const Invoice stored = details.result().invoice;
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(stored.items[0].productName, QStringLiteral("Toned Milk 1L"));
    EXPECT_EQ(stored.items[0].hsnCode, QStringLiteral("0401"));
    EXPECT_EQ(stored.items[0].gstPercentage, 5.0);
    const QString text =
        readPdf(InvoiceDocument::reprint(QStringLiteral("A4"), stored, ShopDetails{}, t.clock.time)).text;
    EXPECT_TRUE(text.contains(QStringLiteral("Toned Milk 1L"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Amul"))) << text.toStdString();
}
