/*
 * Runs each case against both storage engines and checks the results against figures worked by
 * hand. A case stores products, sales, returns or payments through the repositories, then reads
 * them back through the reports, the GST return, the day book or the customer book, at times by
 * plain SQL too. The fixture gives a case its own temporary folder and database, and shared
 * helpers build products and price sales. Rows, invoices and report totals hold rupees as doubles,
 * while figures, payments, ledgers and the GST return hold paise as integers. Returned quantities
 * are in thousandths, and recorded moments are microseconds since the epoch.
 */
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/utils/number_format.h"
#include "core/utils/shop_details_helper.h"
#include "services/checkout_service.h"
#include "services/gst_return.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/buyer.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_figures.h"
#include "shop/billing/payment.h"
#include "shop/billing/returns_repository.h"
#include "shop/customers/customer_book.h"
#include "shop/products/products_repository.h"
#include "shop/products/units.h"
#include "shop/reports/reports_repository.h"
#include "shop/reports/reports_state.h"
#include "shop/till/day_book.h"
#include "support/test_server.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

// The repositories and reports give the same rows, texts and figures whichever engine holds
// the shop's data: the counter's SQLite file or the shop's PostgreSQL server.
namespace {

// The test parameter. File leaves the helper on its folder, and Server points it at a database
// made for the test.
enum class Engine { File, Server };

// A clock that stands still, so results don't depend on when the tests run. Two calls give the
// same moment, so a case that needs distinct times adds its own offset.
class FixedTime final : public Clock
{
public:
    // The moment is in local time, like the dates the cases build for their sales.
    QDateTime now() const override { return QDateTime(QDate(2025, 12, 14), QTime(21, 5)); }
    // QDateTime counts in milliseconds, so the product by 1000 gives microseconds whose last three
    // digits are zero.
    qint64 nowMicros() const override { return now().toMSecsSinceEpoch() * 1000; }
};

// GoogleTest makes a new fixture object for each case and engine, so ids, invoice numbers and
// stock start afresh and the cases can't affect one another.
class EnginesTest : public ::testing::TestWithParam<Engine>
{
protected:
    // Prepares the engine before a case touches the database. The file engine needs nothing beyond
    // the folder, so it returns early and leaves the server pointer null.
    void SetUp() override
    {
        // The helper is made for both engines, since the server run reaches its database through
        // the same object once useServer has been called.
        database = std::make_unique<DatabaseHelper>(folder.path());
        if (GetParam() == Engine::File)
            return;
        server = std::make_unique<TestServerDatabase>();
        // The requirement is checked before the URI is read, because the helper can only be
        // pointed at a server that is there.
        QUILLMART_REQUIRE_SERVER(*server);
        database->useServer(server->uri());
    }
    // Ends the case in a fixed order. Left to the destructors, members would go in reverse order
    // of declaration, with the server before the database helper. Resetting an empty pointer does
    // nothing, so the file engine needs no branch.
    void TearDown() override
    {
        database.reset(); // closes the connection before the database is dropped
        server.reset();
    }

    // Builds a product that is not stored yet. Its id stays unset until the caller assigns what
    // addProduct returns, and the cases dereference that id later. The unit is left at its
    // default, which reads back as pcs.
    Product product(const QString &productName, double price, double discount, double gst, double stock,
                    const QString &barcode = {})
    {
        Product p;
        p.name = productName;
        p.hsnCode = QStringLiteral("0902");
        // The purchase price is set at 80% of the selling price, so a product sold at 100 costs
        // 80.
        p.purchasePrice = price * 0.8;
        p.sellingPrice = price;
        p.discountPercentage = discount;
        p.gstPercentage = gst;
        p.stockQuantity = stock;
        p.barcode = barcode;
        return p;
    }

    // A sale at the given moment, priced as the counter prices it.
    qint64 sell(const QDateTime &at, const QString &mode, const std::vector<std::pair<Product, double>> &lines)
    {
        // The cart takes the path of a counter sale: items priced from the product, then an
        // invoice made by the checkout service, then storage by the billing repository.
        CartState cart;
        cart.paymentMode = mode;
        cart.customerName = QStringLiteral("सुनीता देवी");
        // Pricing copies what the sale needs from the product as passed, so a caller that changed
        // a product must pass the changed copy.
        for (const auto &[p, quantity] : lines)
            cart.items << InvoiceItem::priced(p, quantity);
        // The extra 250 microseconds give the sale a part finer than a millisecond. A sale at
        // 23:59:59.999 still falls 750 microseconds before midnight, and the time read back as a
        // QDateTime equals the one passed in.
        return BillingRepository(*database).createInvoice(
            CheckoutService::invoiceFor(cart, at.toMSecsSinceEpoch() * 1000 + 250));
    }

    // Declared first and so destroyed last, after the helper that works inside it. QTemporaryDir
    // removes the folder and its contents when it is destroyed.
    QTemporaryDir folder;
    std::unique_ptr<DatabaseHelper> database;
    FixedTime clock;
    // Null on the file engine. The threaded cases test this pointer to decide whether their own
    // helpers must use the server as well.
    std::unique_ptr<TestServerDatabase> server;
};

} // namespace

// The catalogue: any script kept as typed, newest first, a barcode taken named by its holder,
// a product that was sold kept, one that was not deleted.
TEST_P(EnginesTest, TheCatalogueKeepsItsRules)
{
    ProductsRepository products(*database, clock);
    Product tea = product(QStringLiteral("चाय पत्ती 250g 🍵"), 120, 5, 5, 40, QStringLiteral("8901234567894"));
    // The returned id is put back into the local copy, since later updates, sales and deletions
    // find the product by it.
    tea.id = products.addProduct(tea);
    Product soap = product(QStringLiteral("Soap"), 35.5, 0, 18, 3);
    soap.id = products.addProduct(soap);
    // Holds because the database is new and nothing else is inserted between the two products.
    EXPECT_EQ(*soap.id, *tea.id + 1);

    const auto all = products.getAllProducts();
    ASSERT_EQ(all.size(), 2);
    // Soap was added second and is listed first.
    EXPECT_EQ(all[0].name, QStringLiteral("Soap"));
    EXPECT_EQ(all[1].name, QStringLiteral("चाय पत्ती 250g 🍵"));
    EXPECT_EQ(all[1].sellingPrice, 120.0);
    EXPECT_EQ(all[1].barcode, QStringLiteral("8901234567894"));

    // Soap now claims the code that tea holds, so the update must be refused with an error that
    // names tea.
    soap.barcode = QStringLiteral("8901234567894");
    try {
        products.updateProduct(soap);
        // FAIL leaves the test function at once, so a wrongly accepted barcode doesn't go on to
        // confuse the checks below.
        FAIL() << "two products took one barcode";
    } catch (const BarcodeTakenError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("चाय पत्ती 250g 🍵"))) << e.message().toStdString();
    }
    // The refused code is cleared from the local copy, or the next update would be refused for the
    // same reason.
    soap.barcode.clear();
    soap.sellingPrice = 36.25;
    // The result is the number of rows changed: one for a product that exists.
    EXPECT_EQ(products.updateProduct(soap), 1);

    // The owner's edit of the product as the form showed it, while another counter sold two:
    // only what was changed is written, the sale stays sold, a typed stock moves it by the
    // difference, and the date it was made stays.
    const Product shown = soap;
    // Reads the row afresh by SQL at each call, so the checks see what is stored and not a copy
    // held by the repository. Taking the front row requires that soap has not been deleted yet.
    const auto row = [&] {
        return database->connection()
            .query(QStringLiteral("SELECT selling_price, stock_quantity, created_at FROM products WHERE id = ?"),
                   {*soap.id})
            .front();
    };
    // A date well before the fixed clock's, so that an edit which rewrote the creation time would
    // show.
    const QString made = QStringLiteral("2025-01-02T10:00:00.000");
    // Plays the other counter by writing past the repository: the stock falls from 3 to 1, while
    // the copy in shown still says 3.
    database->connection().execute(
        QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - 2, created_at = ? WHERE id = ?"),
        {made, *soap.id});
    // Starting from the shown copy leaves the price as the only difference between the two, and
    // editProduct works from that difference.
    Product edited = shown;
    edited.sellingPrice = 40;
    EXPECT_EQ(products.editProduct(shown, edited), 1);
    EXPECT_EQ(row().real(QStringLiteral("selling_price")), 40.0);
    // The stock stays at 1. Writing the form's 3 back would undo the two units sold elsewhere.
    EXPECT_EQ(row().real(QStringLiteral("stock_quantity")), shown.stockQuantity - 2);
    EXPECT_EQ(row().text(QStringLiteral("created_at")), made);
    // The form goes from 3 to 13, a difference of 10. Added to the stored 1 it gives 11, which is
    // the shown 3 plus 8.
    edited.stockQuantity = shown.stockQuantity + 10;
    EXPECT_EQ(products.editProduct(shown, edited), 1);
    EXPECT_EQ(row().real(QStringLiteral("stock_quantity")), shown.stockQuantity + 8);
    // An id that no row has. The edit reports no rows changed and doesn't throw, so a caller must
    // look at the count to learn that the product is gone.
    Product gone = edited;
    gone.id = *soap.id + 1000;
    EXPECT_EQ(products.editProduct(shown, gone), 0);
    soap.stockQuantity = shown.stockQuantity + 8;
    soap.sellingPrice = 40;

    // The sale gives tea an invoice line that refers to it, which is what blocks its deletion
    // below. Soap was not sold and can go.
    sell(QDateTime(QDate(2025, 12, 14), QTime(10, 0)), QStringLiteral("Cash"), {{tea, 2}});
    EXPECT_THROW(products.deleteProduct(*tea.id), ProductInUseError);
    EXPECT_EQ(products.deleteProduct(*soap.id), 1);
    EXPECT_EQ(products.getAllProducts().size(), 1);
    // Tea had 40 and sold 2. The refused deletion left its row and its stock as they were.
    EXPECT_EQ(products.getAllProducts()[0].stockQuantity, 38);
}

// A sale keeps the worked figures to the last digit, lowers the stock and reads back whole.
TEST_P(EnginesTest, ASaleKeepsItsFiguresToTheLastDigit)
{
    ProductsRepository products(*database, clock);
    // The figures are chosen so that paise don't come out even: 99.99 less 5% is 94.9905, and
    // three of them make 284.9715.
    Product a = product(QStringLiteral("Rice"), 99.99, 5, 12, 10);
    a.id = products.addProduct(a);
    // Oil comes out even for contrast: 100 less 10% is 90, two make 180, and 18% of that is 32.40.
    Product b = product(QStringLiteral("Oil"), 100, 10, 18, 5);
    b.id = products.addProduct(b);
    const QDateTime at(QDate(2025, 12, 14), QTime(11, 30));
    const qint64 id = sell(at, QStringLiteral("UPI"), {{a, 3}, {b, 2}});

    ReportsRepository reports(*database);
    // Goes through the day's list and not the returned id, so the case also shows that the sale is
    // found under its own date.
    const InvoiceList::Ptr day = reports.getInvoicesOfDay(at);
    ASSERT_EQ(day->size(), 1);
    const Invoice stored = day->invoice(0);
    EXPECT_EQ(stored.id, id);
    // Repeats the pricing steps in one fixed order, because the comparison below is for exact
    // equality of doubles. The same sum written in another order could differ in its last bit. The
    // value is 284.9715 plus 34.19658, or 319.16808.
    const double rice = (99.99 - (5.0 / 100) * 99.99) * 3 + ((99.99 - (5.0 / 100) * 99.99) * 3 * 12) / 100;
    // The bill stores its figures in paise; its lines keep their unrounded amounts. Rice's
    // 284.97 taxable gives 17.0982 of CGST and as much SGST, 17.10 each.
    EXPECT_EQ(stored.total, 531.57); // 284.97 + 34.20 + 212.40
    // Rice at 284.97 and oil at 180.00, rounded to paise line by line before they are added.
    EXPECT_EQ(stored.subtotal, 499.97);
    EXPECT_EQ(stored.cgst, 33.30); // 17.10 + 16.20
    EXPECT_EQ(stored.customerName, QStringLiteral("सुनीता देवी"));
    EXPECT_EQ(stored.createdAt, at);

    const auto lines = reports.getInvoiceItems(id);
    ASSERT_EQ(lines.size(), 2u);
    // The stored line holds about 319.16808, while the bill counted 319.17 for it. Code that adds
    // up line totals therefore can't expect to match the bill exactly.
    EXPECT_EQ(lines[0].real(QStringLiteral("total")), rice);
    EXPECT_EQ(lines[1].real(QStringLiteral("gst_amount")), 32.4);
    EXPECT_EQ(lines[1].text(QStringLiteral("product_name")), QStringLiteral("Oil"));
    const auto stock = products.getAllProducts();
    // The newest product comes first, so index 0 is oil, down from 5 to 3, and index 1 is rice,
    // down from 10 to 7.
    EXPECT_EQ(stock[0].stockQuantity, 3);
    EXPECT_EQ(stock[1].stockQuantity, 7);
    // Oil at 3 is listed and rice at 7 is not, so the limit for low stock lies between the two.
    ASSERT_EQ(reports.getLowStockItems().size(), 1);
    EXPECT_EQ(reports.getLowStockItems()[0].text(QStringLiteral("name")), QStringLiteral("Oil"));
}

// Loose goods: rice by the kilogram sold in thousandths three times over leaves its stock
// exact; the lines keep their unit and MRP as sold; the return's HSN row is in KGS, apart from
// the same code sold in pieces; a scale code is one product's.
TEST_P(EnginesTest, MeasuredGoodsKeepTheirThousandthsAndUnits)
{
    ProductsRepository products(*database, clock);
    Product rice = product(QStringLiteral("Basmati चावल"), 80, 0, 5, 10);
    rice.unit = QStringLiteral("kg");
    rice.mrp = 90;
    // The scale code is text. Its leading zeros must survive storage, which a numeric column would
    // not manage.
    rice.scaleCode = QStringLiteral("00042");
    rice.id = products.addProduct(rice);
    // Has the same HSN code and GST rate as the loose rice but keeps the default unit, so only the
    // unit can separate the two in the return.
    Product bag = product(QStringLiteral("Rice bag 5kg"), 400, 0, 5, 4);
    bag.id = products.addProduct(bag);
    const QDateTime at(QDate(2025, 12, 14), QTime(11, 30));
    // The three sales take 1.25, 0.333 and 0.1 kg, 1.683 in all, from a stock of 10.
    const qint64 id = sell(at, QStringLiteral("Cash"), {{rice, 1.25}, {bag, 1}});
    sell(at.addSecs(60), QStringLiteral("Cash"), {{rice, 0.333}});
    sell(at.addSecs(120), QStringLiteral("Cash"), {{rice, 0.1}});

    // Picked out by id, so the check doesn't depend on where the list puts the product.
    std::optional<Product> stored;
    for (const Product &p : products.getAllProducts()) {
        if (p.id == rice.id)
            stored = p;
    }
    ASSERT_TRUE(stored);
    // Compared exactly. Repeated subtraction of binary fractions can leave a value a hair away
    // from 8.317, so the stored stock has to be brought back to whole thousandths after a sale.
    EXPECT_EQ(stored->stockQuantity, 8.317);
    EXPECT_EQ(Units::thousandths(stored->stockQuantity), 8317);
    EXPECT_EQ(stored->unit, QStringLiteral("kg"));
    EXPECT_EQ(stored->mrp, 90.0);
    EXPECT_EQ(stored->scaleCode, QStringLiteral("00042"));

    ReportsRepository reports(*database);
    const auto lines = reports.getInvoiceItems(id);
    ASSERT_EQ(lines.size(), 2u);
    // Rebuilds the item from its stored row. The unit and MRP therefore come from the sale's own
    // line, not from the product as it is now.
    const InvoiceItem loose = InvoiceItem::fromMap(lines[0]);
    EXPECT_EQ(loose.quantity, 1.25);
    EXPECT_EQ(loose.unit, QStringLiteral("kg"));
    EXPECT_EQ(loose.mrp, 90.0);
    // 80 a kilogram for 1.25 kg is 100.00, and 5% GST brings it to 105.00, or 10500 paise.
    EXPECT_EQ(LineFigures::of(loose).total(), 10500); // 100.00 taxable and 2.50 + 2.50 of tax
    EXPECT_EQ(InvoiceItem::fromMap(lines[1]).unit, QStringLiteral("pcs"));

    const GstReturn december =
        GstReturn::read(*database, GstPeriod::month(at.date()), QStringLiteral("23ABCDE1234F1Z8"));
    // One code, two rows: the return groups by unit as well as by code, since kilograms and pieces
    // can't be added up.
    ASSERT_EQ(december.hsn.size(), 2u);
    EXPECT_EQ(december.hsn[0].uqc, QStringLiteral("KGS"));
    // 1250, 333 and 100 thousandths. The text form rounds 1.683 to two decimals, while the sum
    // itself keeps all three.
    EXPECT_EQ(december.hsn[0].quantity, 1683);
    EXPECT_EQ(december.hsn[0].quantityText(), QStringLiteral("1.68"));
    EXPECT_EQ(december.hsn[1].uqc, QStringLiteral("NOS"));
    EXPECT_EQ(december.hsn[1].quantityText(), QStringLiteral("1.00"));

    // A third product that asks for the rice's scale code. A label from the scale must lead to one
    // product, so the refusal names the present holder.
    Product other = product(QStringLiteral("Sugar"), 44, 0, 5, 10);
    other.unit = QStringLiteral("kg");
    other.scaleCode = QStringLiteral("00042");
    try {
        products.addProduct(other);
        // ADD_FAILURE records the failure and lets the case go on, unlike FAIL, which would
        // return.
        ADD_FAILURE() << "a second product took the scale code";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Basmati"))) << e.message().toStdString();
    }
}

// HSN codes: a code of the wrong length is refused; a product sold without a code holds its
// month back until it is given one, and then its lines take it, while a line sold with a code
// keeps it through the product's later changes.
TEST_P(EnginesTest, ACodeGivenLaterFilesItsMonth)
{
    ProductsRepository products(*database, clock);
    // Two, five and nine digits fail on length. The fourth kind, 0902-1, has six characters and
    // would pass on length alone, so the check must look at the characters too.
    for (const char *wrong : {"12", "12345", "0902-1", "090210123"}) {
        Product bad = product(QStringLiteral("Bad"), 10, 0, 5, 1);
        bad.hsnCode = QString::fromLatin1(wrong);
        try {
            products.addProduct(bad);
            ADD_FAILURE() << wrong << " was taken for an HSN code";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("4, 6 or 8 digits"))) << e.message().toStdString();
        }
    }
    // Above five crore of turnover, a code has six digits at least.
    ShopDetails shop;
    // The turnover setting lives in the saved shop profile. Saving it is enough to change what
    // addProduct accepts, with no change to the repository object made earlier.
    shop.turnoverAbove5Cr = true;
    ShopDetailsHelper::saveDetails(*database, shop);
    // Its code is the helper's 0902, valid a moment ago and now two digits short.
    Product four = product(QStringLiteral("Four"), 10, 0, 5, 1);
    try {
        products.addProduct(four);
        ADD_FAILURE() << "a four-digit code was taken above five crore";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("at least 6 digits"))) << e.message().toStdString();
    }
    // Lowered again because the products below use four-digit codes.
    shop.turnoverAbove5Cr = false;
    ShopDetailsHelper::saveDetails(*database, shop);

    Product salt = product(QString::fromUtf8("नमक Salt"), 20, 0, 0, 50);
    // An empty code is accepted where a wrong one is refused, so goods can be sold before their
    // code is known. The price is paid later, when the month is filed.
    salt.hsnCode.clear();
    salt.id = products.addProduct(salt);
    Product tea = product(QStringLiteral("Tea"), 100, 0, 5, 50);
    tea.id = products.addProduct(tea);
    const QDateTime at(QDate(2025, 12, 14), QTime(11, 30));
    // One bill with both kinds of line: salt without a code and tea with 0902. Only the salt line
    // may change when the products are edited.
    sell(at, QStringLiteral("Cash"), {{salt, 2}, {tea, 1}});

    const GstPeriod december = GstPeriod::month(at.date());
    const QString gstin = QStringLiteral("23ABCDE1234F1Z8");
    const GstReturn before = GstReturn::read(*database, december, gstin);
    // Each entry gives the product's id and name, so the owner can be told which product to mend.
    // Tea isn't in the list.
    EXPECT_EQ(before.withoutHsn, (std::vector<GstReturn::Uncoded>{{*salt.id, salt.name}}));
    // Writing throws while the list has an entry, so no return goes out with goods that have no
    // code.
    EXPECT_THROW(before.write(folder.path()), AppError);

    Product coded = salt;
    coded.hsnCode = QStringLiteral("2501");
    // Salt's code goes from empty to 2501, and its line sold earlier without a code takes it.
    products.editProduct(salt, coded);
    Product retyped = tea;
    retyped.hsnCode = QStringLiteral("09021010");
    // Tea's code changes as well, but its sold line already had one. The return must go on showing
    // 0902 for it, not 09021010.
    products.editProduct(tea, retyped);

    // Read again after the edits, for the same month as before.
    const GstReturn after = GstReturn::read(*database, december, gstin);
    EXPECT_TRUE(after.withoutHsn.empty());
    ASSERT_EQ(after.hsn.size(), 2u);
    EXPECT_EQ(after.hsn[0].hsn, QStringLiteral("0902"));
    EXPECT_EQ(after.hsn[1].hsn, QStringLiteral("2501"));
    // Two packets of salt, counted in thousandths.
    EXPECT_EQ(after.hsn[1].quantity, 2000);
    // The result of write is the path of a folder, which the check requires to exist.
    EXPECT_TRUE(QFileInfo(after.write(folder.path())).isDir());
}

// A day is its own date's sales, to the last millisecond before midnight; a month its own.
TEST_P(EnginesTest, DaysAndMonthsHoldTheirOwnSales)
{
    ProductsRepository products(*database, clock);
    Product p = product(QStringLiteral("Tea"), 100, 0, 5, 100);
    p.id = products.addProduct(p);
    const QDate day(2025, 12, 14);
    // The seven sales sit on both sides of each boundary. This one is a millisecond before the day
    // begins, and the next is on its first instant.
    sell(QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)), QStringLiteral("Cash"), {{p, 1}});
    sell(QDateTime(day, QTime(0, 0)), QStringLiteral("Cash"), {{p, 1}});
    sell(QDateTime(day, QTime(12, 0)), QStringLiteral("UPI"), {{p, 2}});
    sell(QDateTime(day, QTime(23, 59, 59, 999)), QStringLiteral("Card"), {{p, 1}});
    // Midnight belongs to the day it opens, so this sale counts for the 15th and is still part of
    // December.
    sell(QDateTime(day.addDays(1), QTime(0, 0)), QStringLiteral("Cash"), {{p, 1}});
    // The last millisecond of November and, below, the first instant of January. Their quantities
    // of 3 and 4 would show in the month's totals if either slipped in.
    sell(QDateTime(QDate(2025, 11, 30), QTime(23, 59, 59, 999)), QStringLiteral("Cash"), {{p, 3}});
    sell(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QStringLiteral("Cash"), {{p, 4}});

    ReportsRepository reports(*database);
    // The time of 9:00 only names the date: sales at 00:00 and at 23:59 count too.
    const Row stats = reports.getDailyStats(QDateTime(day, QTime(9, 0)));
    EXPECT_EQ(stats.integer(QStringLiteral("count")), 3);
    // Four units at 105 each with tax: one in cash, two by UPI and one by card.
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("total_sales")), 420.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("cash_sales")), 105.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("upi_sales")), 210.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("card_sales")), 105.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("online_sales")), 0.0);
    // A date without sales still gives a row, with a count of zero, so callers can read it without
    // a check for emptiness.
    EXPECT_EQ(reports.getDailyStats(QDateTime(QDate(2025, 12, 20), QTime(9, 0))).integer(QStringLiteral("count")), 0);

    const Row gst = reports.getMonthlyGST(QDateTime(day, QTime(9, 0)));
    // December's six units of 100 at 5 %, half to each.
    EXPECT_DOUBLE_EQ(gst.real(QStringLiteral("cgst")), 15.0);
    EXPECT_DOUBLE_EQ(gst.real(QStringLiteral("sgst")), 15.0);

    const InvoiceList::Ptr ofDay = reports.getInvoicesOfDay(QDateTime(day, QTime(9, 0)));
    ASSERT_EQ(ofDay->size(), 3);
    // Newest first within the day: the card sale just before midnight leads and the sale at 00:00
    // comes last.
    EXPECT_EQ(ofDay->createdAt(0), QDateTime(day, QTime(23, 59, 59, 999)));
    EXPECT_EQ(ofDay->createdAt(2), QDateTime(day, QTime(0, 0)));
    const InvoiceList::Ptr all = reports.getRecentInvoices();
    ASSERT_EQ(all->size(), 7);
    // The order follows the time of sale, not the order of entry. The November sale was recorded
    // sixth of seven and still comes last.
    EXPECT_EQ(all->createdAt(0), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(all->createdAt(6), QDateTime(QDate(2025, 11, 30), QTime(23, 59, 59, 999)));

    const GstReturn december = GstReturn::read(*database, GstPeriod::month(day), QStringLiteral("23ABCDE1234F1Z8"));
    // One sale on the 13th, three on the 14th and one on the 15th.
    EXPECT_EQ(december.invoices, 5);
    EXPECT_EQ(december.cgst, 1500); // paise
    // Six units at 100 make 600.00, and 30.00 of tax brings them to 630.00.
    EXPECT_EQ(december.total, 63000);
    ASSERT_EQ(december.hsn.size(), 1u);
    EXPECT_EQ(december.hsn[0].quantity, 6000); // thousandths
    EXPECT_EQ(december.hsn[0].taxable, 60000);
}

// The shop's profile is saved over itself, never doubled.
TEST_P(EnginesTest, TheShopProfileIsOneRow)
{
    // The shop's rounding may be chosen before the profile is ever saved; saving it keeps it.
    ShopDetailsHelper::setRoundToRupee(*database, true);
    // Reading the profile works although no name or address has been saved yet.
    EXPECT_TRUE(ShopDetailsHelper::getDetails(*database).roundToRupee);
    ShopDetailsHelper::saveDetails(*database, QStringLiteral("Sharma Kirana"), QStringLiteral("R. Sharma"),
                                   QStringLiteral("MG Road"), QStringLiteral("98260 00000"), QString());
    // The second save replaces the name and address and adds the GSTIN, which was a null string in
    // the first. The name checked below shows that the later values win.
    ShopDetailsHelper::saveDetails(*database, QStringLiteral("शर्मा किराना"), QStringLiteral("R. Sharma"),
                                   QStringLiteral("MG Road, Indore"), QStringLiteral("98260 00000"),
                                   QStringLiteral("23ABCDE1234F1Z8"));
    const ShopDetails shop = ShopDetailsHelper::getDetails(*database);
    EXPECT_EQ(shop.name, QStringLiteral("शर्मा किराना"));
    EXPECT_EQ(shop.address, QStringLiteral("MG Road, Indore"));
    EXPECT_EQ(shop.gstin, QStringLiteral("23ABCDE1234F1Z8"));
    // Neither save passed this flag, so it reads as false, and the rounding chosen beforehand is
    // still on. This form of saveDetails touches only the texts it is given.
    EXPECT_FALSE(shop.turnoverAbove5Cr);
    EXPECT_TRUE(shop.roundToRupee);
    EXPECT_EQ(ShopDetailsHelper::hsnDigits(*database), 4);
    // A copy with one field changed, saved whole and compared whole, which shows that the other
    // fields come back as they went in.
    ShopDetails larger = shop;
    larger.turnoverAbove5Cr = true;
    ShopDetailsHelper::saveDetails(*database, larger);
    EXPECT_EQ(ShopDetailsHelper::getDetails(*database), larger);
    // Changes one setting in place. The comparison with the full profile shows that nothing else
    // moved with it.
    ShopDetailsHelper::setRoundToRupee(*database, false);
    larger.roundToRupee = false;
    EXPECT_EQ(ShopDetailsHelper::getDetails(*database), larger);
    // The minimum length follows the turnover flag saved above, from 4 digits to 6.
    EXPECT_EQ(ShopDetailsHelper::hsnDigits(*database), 6);
    // Counted in the table itself: after three saves and two changes of the rounding there is
    // still a single row.
    EXPECT_EQ(database->connection()
                  .query(QStringLiteral("SELECT COUNT(*) AS n FROM shop_profile"))
                  .front()
                  .integer(QStringLiteral("n")),
              1);
}

// Invoices in a series: consecutive, whatever else is sold between them; a sale rolled back
// takes no number; from 1 again on 1 April; one series per prefix; 16 characters at most.
TEST_P(EnginesTest, ASeriesIsConsecutiveAndStartsAgainEachFirstOfApril)
{
    ProductsRepository products(*database, clock);
    Product tea = product(QStringLiteral("Tea"), 100, 0, 5, 100);
    tea.id = products.addProduct(tea);
    CartState cart;
    cart.paymentMode = QStringLiteral("Cash");
    cart.items << InvoiceItem::priced(tea, 1);
    // One minute before the financial year ends, so an offset of 60 seconds lands exactly on
    // midnight of 1 April.
    const QDateTime lastMinute(QDate(2026, 3, 31), QTime(23, 59));
    // Records the cart the given number of seconds after that moment and returns the number it was
    // given. The number comes back from record, since it is allotted while the invoice is stored.
    const auto record = [&](int seconds, const QString &prefix, const CartState &sold) {
        return BillingRepository(*database)
            .record(CheckoutService::invoiceFor(sold, lastMinute.addSecs(seconds).toMSecsSinceEpoch() * 1000, prefix))
            .invoiceNumber;
    };
    EXPECT_EQ(record(0, QStringLiteral("QM"), cart), QStringLiteral("QM/25-26/000001"));
    // Without a prefix the bill gets another kind of number and leaves the QM series where it was.
    EXPECT_TRUE(record(10, QString(), cart).startsWith(QStringLiteral("INV-")));
    CartState broken = cart;
    // A price that is not a number makes the sale fail. Any exception will do here, because what
    // matters is the number checked next.
    broken.items[0].price = std::nan("");
    EXPECT_ANY_THROW(record(20, QStringLiteral("QM"), broken));
    // Follows 000001 directly, so the failed sale used nothing up. It also shows that a prefix in
    // lower case belongs to the same series as its capitals.
    EXPECT_EQ(record(30, QStringLiteral("qm"), cart), QStringLiteral("QM/25-26/000002"));
    // Exactly on midnight the year part becomes 26-27 and the count starts again.
    EXPECT_EQ(record(60, QStringLiteral("QM"), cart), QStringLiteral("QM/26-27/000001"));
    // A new prefix starts its own count, and the QM bill after it carries on with 000002.
    EXPECT_EQ(record(70, QStringLiteral("ABC"), cart), QStringLiteral("ABC/26-27/000001"));
    EXPECT_EQ(record(80, QStringLiteral("QM"), cart), QStringLiteral("QM/26-27/000002"));
    // Three letters, five characters for the year, six digits and two slashes. A longer prefix
    // would go past the limit of 16.
    EXPECT_EQ(QStringLiteral("ABC/26-27/000001").size(), 16);
    // Six of the seven attempts are stored: four in the QM series, one in ABC and one without a
    // prefix.
    EXPECT_EQ(database->connection()
                  .query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"))
                  .front()
                  .integer(QStringLiteral("n")),
              6);
}

// GoogleTest expands the suite when it starts, after all cases have registered, so the cases
// further down run on both engines as well.
INSTANTIATE_TEST_SUITE_P(Engines, EnginesTest, ::testing::Values(Engine::File, Engine::Server),
                         [](const ::testing::TestParamInfo<Engine> &engine) {
                             // The names become part of the test names, which may hold only
                             // letters, digits and underscores and must differ from one another.
                             return engine.param == Engine::File ? "File" : "Server";
                         });

// A month worked by hand, with a sale of every kind the return tells apart, from a shop in
// Madhya Pradesh (23): to a consumer in the state; to a business in the state and to one in
// Maharashtra (B2B, CGST and SGST, then IGST); to a consumer in Maharashtra (B2C small between
// states); a television to a consumer in Karnataka above a lakh (B2C large); and a bill of
// supply from the weeks the shop was under the composition scheme. Each bill keeps its buyer,
// and the customer book keeps each buyer once.
TEST_P(EnginesTest, AMonthOfBusinessBuyersAndOtherStatesFilesFieldByField)
{
    ProductsRepository products(*database, clock);
    const auto add = [&](const char *name, const char *hsn, double price, double gst) {
        Product p = product(QString::fromUtf8(name), price, 0, gst, 100);
        p.hsnCode = QString::fromLatin1(hsn);
        p.id = products.addProduct(p);
        return p;
    };
    const Product tea = add("Tea", "0902", 100, 5);
    const Product soap = add("Soap", "3401", 45.50, 18);
    const Product rice = add("चावल Rice", "1006", 60, 5);
    const Product tv = add("Television", "8528", 95000, 18);
    const Product pen = add("Pen", "9608", 10, 18);
    // Hides the Buyer declared in the billing header for the rest of this function, which is why
    // the check below is spelled with a leading scope operator.
    struct Buyer
    {
        // Empty strings stand for a walk-in buyer. Without a state the supply counts as one inside
        // the shop's own.
        const char *gstin, *name, *address, *state;
    };
    // Each sale moves on by a day, so the invoice numbered n is dated the nth of November. The
    // dates expected in the JSON and CSV rest on this.
    int day = 1;
    const auto sale = [&](const Buyer &buyer, const std::vector<std::pair<Product, double>> &lines,
                          bool composition = false) {
        CartState cart;
        cart.shopState = QStringLiteral("23");
        // Marks the bill as one made under the composition scheme, which the return counts as a
        // bill of supply and keeps out of its tables.
        cart.composition = composition;
        cart.customerGstin = QString::fromLatin1(buyer.gstin);
        cart.customerName = QString::fromUtf8(buyer.name);
        cart.customerAddress = QString::fromUtf8(buyer.address);
        cart.customerState = QString::fromLatin1(buyer.state);
        for (const auto &[p, quantity] : lines) {
            Product sold = p;
            // No tax is charged on such a bill, so the rate is set to zero on a copy and the
            // shared product keeps its own rate for other sales.
            if (composition)
                sold.gstPercentage = 0;
            InvoiceItem item = InvoiceItem::priced(sold, quantity);
            // The item carries its own flag for IGST, set from the cart, so the shop's and the
            // customer's states must be filled in before this loop.
            item.interState = cart.interState();
            cart.items << item;
        }
        // An empty text means the buyer's details are fit for a bill. A mistyped GSTIN or state in
        // the data would show up here and not in the totals.
        EXPECT_EQ(::Buyer::problem(cart), QString());
        const QDateTime at(QDate(2026, 11, day++), QTime(10, 0));
        return BillingRepository(*database).record(
            CheckoutService::invoiceFor(cart, at.toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
    };
    sale({"", "", "", ""}, {{tea, 1}});
    const Invoice local = sale({"23AAACR5055K1ZF", "Rao Traders", "Indore", "23"}, {{tea, 2}});
    const Invoice mumbai = sale({"27AAPFU0939F1ZV", "Umang Stores", "Dadar, Mumbai", "27"}, {{soap, 3}});
    // 120.00 of rice with 6.00 of IGST. It is small enough to be added into a rate row and not
    // listed as a bill.
    sale({"", "", "", "27"}, {{rice, 2}});
    // 95,000 with 18% comes to 1,12,100, which takes it over the lakh and into the table of large
    // bills.
    const Invoice large = sale({"", "Kiran", "Jayanagar, Bengaluru", "29"}, {{tv, 1}});
    sale({"", "", "", ""}, {{pen, 5}}, true);
    // A second bill to the Mumbai business, typed with its GSTIN in lower case.
    sale({"27aapfu0939f1zv", "Umang Stores", "Dadar, Mumbai", "27"}, {{soap, 1}});

    // What each bill keeps, and the book.
    EXPECT_EQ(mumbai.igst, 24.57); // 18% of 136.50
    // Tax is either IGST or the pair of CGST and SGST. On a supply to another state the pair must
    // be zero.
    EXPECT_EQ(mumbai.cgst + mumbai.sgst, 0);
    EXPECT_EQ(local.cgst, 5);
    const std::optional<Row> stored = ReportsRepository(*database).getInvoice(*mumbai.id);
    ASSERT_TRUE(stored);
    const Invoice read = Invoice::fromMap(*stored);
    EXPECT_EQ(read.customerGstin, QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(read.customerAddress, QStringLiteral("Dadar, Mumbai"));
    EXPECT_EQ(read.placeOfSupply, QStringLiteral("27"));
    EXPECT_EQ(read.igst, 24.57);
    // The customer found or made while recording is the one stored with the invoice.
    EXPECT_EQ(read.customerId, mumbai.customerId);
    const auto book =
        database->connection().query(QStringLiteral("SELECT name, gstin, state FROM customers ORDER BY id"));
    // A buyer is kept by GSTIN, or by name and phone: Kiran gave neither GSTIN nor phone.
    ASSERT_EQ(book.size(), 2u);
    // Ordered by id, the Indore business comes first and the Mumbai one second. Its second bill,
    // typed in lower case, found this entry and made no third.
    EXPECT_EQ(book[1].text(QStringLiteral("gstin")), QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(book[1].text(QStringLiteral("state")), QStringLiteral("27"));
    EXPECT_FALSE(large.customerId);

    const GstReturn r =
        GstReturn::read(*database, GstPeriod::month(QDate(2026, 11, 1)), QStringLiteral("23ABCDE1234F1Z8"));
    // The bill of supply is among the seven, and is also counted by itself.
    EXPECT_EQ(r.invoices, 7);
    EXPECT_EQ(r.billsOfSupply, 1);
    // Soap 24.57, rice 6.00, the television 17,100.00 and the second soap bill 8.19, in paise.
    EXPECT_EQ(r.igst, 2457 + 600 + 1710000 + 819);
    using Rate = GstReturn::RateRow;
    const QString mp = QStringLiteral("23-Madhya Pradesh"), mh = QStringLiteral("27-Maharashtra"),
                  ka = QStringLiteral("29-Karnataka");
    // A row holds the rate, the taxable value, CGST, SGST, IGST, the place of supply and whether
    // it lies in another state. Only the tea to the walk-in buyer and the rice to Maharashtra are
    // here, since bills to businesses and large bills are listed one by one.
    EXPECT_EQ(r.rates, (std::vector<Rate>{{5, 10000, 250, 250, 0, mp, false}, {5, 12000, 0, 0, 600, mh, true}}));
    // Three bills from two businesses, in the order of their GSTINs and then of their numbers.
    ASSERT_EQ(r.b2b.size(), 3u);
    EXPECT_EQ(r.b2b[0].ctin, QStringLiteral("23AAACR5055K1ZF"));
    EXPECT_EQ(r.b2b[0].items, (std::vector<Rate>{{5, 20000, 500, 500, 0, mp, false}}));
    EXPECT_EQ(r.b2b[1].ctin, QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(r.b2b[1].number, QStringLiteral("QM/26-27/000003"));
    // 136.50 and 24.57 of IGST.
    EXPECT_EQ(r.b2b[1].value, 16107);
    EXPECT_EQ(r.b2b[1].items, (std::vector<Rate>{{18, 13650, 0, 0, 2457, mh, true}}));
    EXPECT_EQ(r.b2b[2].number, QStringLiteral("QM/26-27/000007"));
    ASSERT_EQ(r.b2cl.size(), 1u);
    EXPECT_EQ(r.b2cl[0].pos, ka);
    EXPECT_EQ(r.b2cl[0].value, 11210000);
    EXPECT_EQ(r.b2cl[0].items, (std::vector<Rate>{{18, 9500000, 0, 0, 1710000, ka, true}}));
    // Sales to businesses have their own HSN summary. Its soap row joins both Mumbai bills: 3 and
    // 1 pieces, 136.50 and 45.50 of taxable value.
    ASSERT_EQ(r.hsnB2b.size(), 2u);
    EXPECT_EQ(r.hsnB2b[1].hsn, QStringLiteral("3401"));
    EXPECT_EQ(r.hsnB2b[1].quantity, 4000);
    EXPECT_EQ(r.hsnB2b[1].taxable, 18200);
    EXPECT_EQ(r.hsnB2b[1].igst, 2457 + 819);
    ASSERT_EQ(r.hsn.size(), 3u); // tea, rice, television: the pen's bill of supply is in no table
    EXPECT_EQ(r.hsn[2].hsn, QStringLiteral("8528"));
    EXPECT_EQ(r.hsn[2].igst, 1710000);
    ASSERT_EQ(r.series.size(), 1u);
    // The series runs unbroken from 1 to 7 because the bill of supply took number 6 from it,
    // although it appears in no table of sales.
    EXPECT_EQ(r.series[0],
              (GstReturn::Series{QStringLiteral("QM/26-27/000001"), QStringLiteral("QM/26-27/000007"), 7, 0}));

    // The portal's JSON, field by field.
    const QJsonObject json = QJsonDocument::fromJson(r.json()).object();
    const QJsonArray b2b = json.value(QStringLiteral("b2b")).toArray();
    // The JSON groups bills under their buyer, so three bills become two entries.
    ASSERT_EQ(b2b.size(), 2);
    const QJsonObject umang = b2b[1].toObject();
    EXPECT_EQ(umang.value(QStringLiteral("ctin")).toString(), QStringLiteral("27AAPFU0939F1ZV"));
    const QJsonArray umangBills = umang.value(QStringLiteral("inv")).toArray();
    ASSERT_EQ(umangBills.size(), 2);
    const QJsonObject first = umangBills[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("inum")).toString(), QStringLiteral("QM/26-27/000003"));
    EXPECT_EQ(first.value(QStringLiteral("idt")).toString(), QStringLiteral("03-11-2026"));
    // Amounts are kept in paise and leave for the portal in rupees.
    EXPECT_EQ(first.value(QStringLiteral("val")).toDouble(), 161.07);
    // The JSON wants the bare state code, where the rate rows and CSV files use the code with the
    // state's name.
    EXPECT_EQ(first.value(QStringLiteral("pos")).toString(), QStringLiteral("27"));
    EXPECT_EQ(first.value(QStringLiteral("rchrg")).toString(), QStringLiteral("N"));
    EXPECT_EQ(first.value(QStringLiteral("inv_typ")).toString(), QStringLiteral("R"));
    const QJsonObject item = first.value(QStringLiteral("itms")).toArray()[0].toObject();
    EXPECT_EQ(item.value(QStringLiteral("num")).toInt(), 1);
    // Comparing whole objects also proves what is absent: a supply between states has no camt or
    // samt key, not even one with zero.
    EXPECT_EQ(item.value(QStringLiteral("itm_det")).toObject(),
              (QJsonObject{{QStringLiteral("rt"), 18},
                           {QStringLiteral("txval"), 136.5},
                           {QStringLiteral("iamt"), 24.57},
                           {QStringLiteral("csamt"), 0}}));
    // The Indore bill is the reverse case: camt and samt are there and iamt is not.
    const QJsonObject local23 = b2b[0].toObject().value(QStringLiteral("inv")).toArray()[0].toObject();
    EXPECT_EQ(local23.value(QStringLiteral("itms")).toArray()[0].toObject().value(QStringLiteral("itm_det")).toObject(),
              (QJsonObject{{QStringLiteral("rt"), 5},
                           {QStringLiteral("txval"), 200},
                           {QStringLiteral("camt"), 5},
                           {QStringLiteral("samt"), 5},
                           {QStringLiteral("csamt"), 0}}));
    const QJsonObject b2cl = json.value(QStringLiteral("b2cl")).toArray()[0].toObject();
    EXPECT_EQ(b2cl.value(QStringLiteral("pos")).toString(), QStringLiteral("29"));
    const QJsonObject tvBill = b2cl.value(QStringLiteral("inv")).toArray()[0].toObject();
    EXPECT_EQ(tvBill.value(QStringLiteral("inum")).toString(), QStringLiteral("QM/26-27/000005"));
    EXPECT_EQ(tvBill.value(QStringLiteral("val")).toDouble(), 112100);
    // Large bills are grouped by place of supply, so the code stands on the group and must not be
    // repeated on the bill.
    EXPECT_FALSE(tvBill.contains(QStringLiteral("pos")));
    const QJsonArray b2cs = json.value(QStringLiteral("b2cs")).toArray();
    ASSERT_EQ(b2cs.size(), 2);
    // The rice row. The walk-in tea, taxed inside the state, is the row before it.
    EXPECT_EQ(b2cs[1].toObject(),
              (QJsonObject{{QStringLiteral("sply_ty"), QStringLiteral("INTER")},
                           {QStringLiteral("typ"), QStringLiteral("OE")},
                           {QStringLiteral("pos"), QStringLiteral("27")},
                           {QStringLiteral("rt"), 5},
                           {QStringLiteral("txval"), 120},
                           {QStringLiteral("iamt"), 6},
                           {QStringLiteral("csamt"), 0}}));
    const QJsonArray hsnB2b = json.value(QStringLiteral("hsn")).toObject().value(QStringLiteral("hsn_b2b")).toArray();
    ASSERT_EQ(hsnB2b.size(), 2);
    // 24.57 and 8.19, the IGST of the two soap bills.
    EXPECT_EQ(hsnB2b[1].toObject().value(QStringLiteral("iamt")).toDouble(), 32.76);

    // The offline tool's files, in their templates' columns.
    EXPECT_EQ(QString::fromUtf8(r.b2bCsv()).split(QStringLiteral("\r\n"))[2],
              QStringLiteral("27AAPFU0939F1ZV,Umang Stores,QM/26-27/000003,03-Nov-2026,161.07,27-Maharashtra,N,,"
                             "Regular B2B,,18,136.50,0.00"));
    // Index 0 is the header line, so the first bill is at index 1. Dates here have a month name
    // and amounts two decimals, unlike the JSON.
    EXPECT_EQ(QString::fromUtf8(r.b2clCsv()).split(QStringLiteral("\r\n"))[1],
              QStringLiteral("QM/26-27/000005,05-Nov-2026,112100.00,29-Karnataka,,18,95000.00,0.00,"));
    EXPECT_EQ(QString::fromUtf8(r.b2csCsv()).split(QStringLiteral("\r\n"))[2],
              QStringLiteral("OE,27-Maharashtra,,5,120.00,0.00,"));
}

// Goods taken back against a worked invoice, a share of each line at a time: each note's
// amounts are the returned share of the line's own, rounded once, so that all the notes
// together give back the invoice to the paisa, its rounding to the rupee with the last of it;
// never more than was sold; the stock back on the shelf; the notes numbered in their series.
TEST_P(EnginesTest, ReturnsGiveBackTheInvoiceToThePaisaAndNeverMore)
{
    ProductsRepository products(*database, clock);
    // All three products start with a stock of 10, so one check at the end can serve for each of
    // them.
    const auto add = [&](const char *name, double price, double discount, double gst, const char *unit) {
        Product p = product(QString::fromUtf8(name), price, discount, gst, 10);
        p.unit = QString::fromLatin1(unit);
        p.id = products.addProduct(p);
        return p;
    };
    const Product soap = add("Soap", 45.50, 0, 18, "pcs");
    const Product tea = add("Tea", 100, 10, 5, "pcs");
    const Product sugar = add("चीनी Sugar", 44, 0, 5, "kg");
    CartState cart;
    // Rounding to the rupee is on, so the invoice has a difference of its own that the notes must
    // give back too.
    cart.roundToRupee = true;
    cart.items << InvoiceItem::priced(soap, 3) << InvoiceItem::priced(tea, 1) << InvoiceItem::priced(sugar, 1.25);
    const QDateTime sold(QDate(2026, 11, 20), QTime(10, 0));
    const Invoice invoice = BillingRepository(*database).record(
        CheckoutService::invoiceFor(cart, sold.toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
    // The figures of the cart in paise, kept as the target that the sums of all notes are held to.
    const InvoiceFigures f = cart.figures();
    // 136.50 at 18%: 12.285 a half, so 12.29 each; 90.00 and 55.00 at 5%: 2.25 and 2.75 (1.375 each, 1.38).
    ASSERT_EQ(f.lines, 16108 + 9450 + 5776);
    // The lines add up to 313.34, and the bill is rounded down to 313.00.
    ASSERT_EQ(f.roundOff, -34);

    std::vector<ReturnableLine> lines = CreditNotes::returnable(database->connection(), *invoice.id);
    ASSERT_EQ(lines.size(), 3u);
    // A return names the invoice line and not the product, as the amounts are shares of that
    // line's own figures.
    const qint64 soapLine = lines[0].invoiceItemId, teaLine = lines[1].invoiceItemId,
                 sugarLine = lines[2].invoiceItemId;
    ReturnsRepository returns(*database);
    qint64 at = QDateTime(QDate(2026, 12, 2), QTime(11, 0)).toMSecsSinceEpoch() * 1000;
    // Records a note for pairs of line id and thousandths. The time moves on by a minute at each
    // call, refused ones included, so notes have distinct moments in the order they were made.
    const auto giveBack = [&](std::vector<std::pair<qint64, qint64>> quantities) {
        at += 60'000'000;
        return returns.record({*invoice.id, std::move(quantities), QStringLiteral("Cash"), QStringLiteral("Torn"), at});
    };
    // Each share is taken of what has come back so far, less what earlier notes gave. The CGST of
    // 12.29 on three soaps gives 4.10, then 8.19 less 4.10, or 4.09. For the sugar, 400 of 1250
    // grams is 17.60 of the 55.00 and 0.44 of the 1.38.
    const struct
    {
        const char *what;
        std::vector<std::pair<qint64, qint64>> quantities;
        qint64 taxable, cgst, total;
    } worked[] = {
        {"one soap of three", {{soapLine, 1000}}, 4550, 410, 5370}, // 409.67 rounds up
        {"a second soap", {{soapLine, 1000}}, 4550, 409, 5368}, // 819.33 - 410
        {"400 g of the sugar", {{sugarLine, 400}}, 1760, 44, 1848},
    };
    qint64 given = 0, taxable = 0, cgst = 0;
    int notes = 0;
    for (const auto &w : worked) {
        // Adds the name of the step to a failure message, since all steps share the same checks.
        SCOPED_TRACE(w.what);
        const CreditNote note = giveBack(w.quantities);
        // The expected number is built from a count of successful notes, padded to six digits.
        EXPECT_EQ(note.noteNumber, QStringLiteral("CN/26-27/%1").arg(++notes, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(note.taxable(), w.taxable);
        EXPECT_EQ(note.cgst(), w.cgst);
        EXPECT_EQ(note.sgst(), w.cgst);
        EXPECT_EQ(note.total(), w.total);
        // The rounding difference is held back while anything of the invoice is still with the
        // customer.
        EXPECT_EQ(note.roundOff, 0);
        given += note.total();
        taxable += note.taxable();
        cgst += note.cgst();
    }
    // More than is left is refused, and nothing of it is kept.
    try {
        // The tea could come back, but of the soap only one is left. The request stands or falls
        // as a whole.
        giveBack({{teaLine, 1000}, {soapLine, 2000}});
        ADD_FAILURE() << "two soaps came back of one left";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Only 1 pcs of Soap"))) << e.message().toStdString();
    }
    lines = CreditNotes::returnable(database->connection(), *invoice.id);
    EXPECT_EQ(lines[0].left(), 1000);
    // Still one whole packet of tea, though it was first in the refused request. It shows that no
    // part of the request was kept.
    EXPECT_EQ(lines[1].left(), 1000);
    // 1250 grams were sold and 400 have come back.
    EXPECT_EQ(lines[2].left(), 850);

    // The rest of it: the invoice comes back whole, to the paisa, with its round-off.
    const CreditNote last = giveBack({{soapLine, 1000}, {teaLine, 1000}, {sugarLine, 850}});
    // This note takes the last unit of each line, which is when the 34 paise are due. It comes to
    // 187.48 before rounding and 187.14 after.
    EXPECT_EQ(last.roundOff, -34);
    given += last.total();
    taxable += last.taxable();
    cgst += last.cgst();
    EXPECT_EQ(taxable, f.taxable);
    EXPECT_EQ(cgst, f.cgst);
    // The notes of 53.70, 53.68, 18.48 and 187.14 make 313.00, the rounded total that the customer
    // paid.
    EXPECT_EQ(given, f.grand());
    try {
        // Even a thousandth of a unit is refused once the line has come back whole, and the
        // message differs from the one for asking too much.
        giveBack({{teaLine, 1}});
        ADD_FAILURE() << "a returned line came back again";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("All of Tea"))) << e.message().toStdString();
    }
    // Every unit is back on the shelf, to the gram.
    for (const Product &p : {soap, tea, sugar}) {
        // The sale left 7, 9 and 8.75. The comparison is in thousandths, so a stray binary digit
        // in the stored double has no effect.
        const auto stock =
            database->connection().query(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {*p.id});
        EXPECT_EQ(Units::thousandths(stock.front().real(QStringLiteral("stock_quantity"))), 10000)
            << p.name.toStdString();
    }
    const auto stored = database->connection().query(
        QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total FROM credit_notes WHERE invoice_id = ?"),
        {*invoice.id});
    // Three worked notes and the last one. The two refused requests left no row behind.
    EXPECT_EQ(stored.front().integer(QStringLiteral("n")), 4);
    EXPECT_EQ(NumberFormat::toPaisa(stored.front().real(QStringLiteral("total"))), f.grand());
    // Read back as recorded, for the details and the reprints.
    const std::vector<CreditNote> read = CreditNotes::ofInvoice(database->connection(), *invoice.id);
    ASSERT_EQ(read.size(), 4u);
    // Notes are read oldest first, so the last one recorded is at index 3.
    EXPECT_EQ(read[3].noteNumber, last.noteNumber);
    EXPECT_EQ(read[3].lines, last.lines);
    EXPECT_EQ(read[3].roundOff, -34);
    EXPECT_EQ(read[3].total(), last.total());
    EXPECT_EQ(read[3].createdAt, last.createdAt);
    EXPECT_EQ(read[0].reason, QStringLiteral("Torn"));
    // The text counts lines, not units: one soap and some sugar touch two of the three lines,
    // though neither line is back in full.
    EXPECT_EQ(CreditNotes::returnedText(CreditNotes::returnedLines({read[0], read[2]}, 3)),
              QStringLiteral("Returned: 2 of 3"));

    // An invoice to another state gives back IGST.
    CartState inter;
    inter.shopState = QStringLiteral("23");
    inter.customerState = QStringLiteral("27");
    InvoiceItem line = InvoiceItem::priced(soap, 3);
    // The item doesn't work this out for itself from the cart's states, so it is set by hand along
    // with them.
    line.interState = true;
    inter.items << line;
    const Invoice igst = BillingRepository(*database).record(
        CheckoutService::invoiceFor(inter, sold.toMSecsSinceEpoch() * 1000 + 5000, QStringLiteral("QM")));
    const qint64 igstLine = CreditNotes::returnable(database->connection(), *igst.id).front().invoiceItemId;
    const CreditNote note =
        returns.record({*igst.id, {{igstLine, 1000}}, QStringLiteral("UPI"), QString(), at + 60'000'000});
    EXPECT_EQ(note.igst(), 819); // 2457 x 1 / 3
    EXPECT_EQ(note.cgst() + note.sgst(), 0);
    // The series of notes is shared by all invoices, and the refused requests took no number from
    // it.
    EXPECT_EQ(note.noteNumber, QStringLiteral("CN/26-27/000005"));
}

// Two counters taking back the same line at once: one note has it, the other is refused with
// what is left; never more than was sold.
TEST_P(EnginesTest, TwoCountersCannotReturnOneLineTwice)
{
    ProductsRepository products(*database, clock);
    Product soap = product(QStringLiteral("Soap"), 50, 0, 18, 10);
    soap.id = products.addProduct(soap);
    CartState cart;
    // Two soaps on one line. Each thread below asks for both, so at most one of them can succeed.
    cart.items << InvoiceItem::priced(soap, 2);
    const Invoice invoice =
        BillingRepository(*database).record(CheckoutService::invoiceFor(cart, clock.nowMicros(), QStringLiteral("QM")));
    const qint64 line = CreditNotes::returnable(database->connection(), *invoice.id).front().invoiceItemId;
    // The fixture's connection is closed before the threads start, so it takes no part in the
    // contest. Asking for the connection after the threads have ended opens it again.
    database->close();

    // Atomic because several threads count at the same time.
    std::atomic<int> recorded = 0, refused = 0;
    std::vector<std::thread> counters;
    for (int c = 0; c < 4; ++c) {
        // The loop variable is captured by value, since it changes while the threads run. The rest
        // is captured by reference and outlives them, because they are joined before the function
        // ends.
        counters.emplace_back([&, c] {
            // A helper for each thread, as each counter in the shop has its own connection to the
            // same data.
            DatabaseHelper counter(folder.path());
            if (server)
                counter.useServer(server->uri());
            try {
                ReturnsRepository(counter).record(
                    {*invoice.id, {{line, 2000}}, QStringLiteral("Cash"), QString(), clock.nowMicros() + c});
                ++recorded;
            } catch (const AppError &e) {
                // Only a refusal for goods already returned counts as the expected outcome.
                // Another error, such as a failure to get at the database, must not pass for a
                // refusal.
                if (e.message().contains(QStringLiteral("already come back")))
                    ++refused;
                else
                    ADD_FAILURE() << e.message().toStdString();
            }
        });
    }
    // The counts and the stock are meaningful only when all threads have finished, and a
    // std::thread destroyed without being joined would end the program.
    for (std::thread &counter : counters)
        counter.join();
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(refused, 3);
    // The sale took the stock from 10 to 8 and the one note put 2 back. A second note would leave
    // 12.
    const auto stock =
        database->connection().query(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {*soap.id});
    EXPECT_EQ(stock.front().real(QStringLiteral("stock_quantity")), 10);
}

// Credit notes in the month they are issued: against a business buyer's invoice (cdnr),
// against a B2C large invoice (cdnur), taken off the B2C small row of a consumer's invoice,
// off the HSN summaries either way; a bill of supply's in none; the notes' series among the
// documents issued. A note for a year's sale is refused after 30 November of the next year.
TEST_P(EnginesTest, CreditNotesFileInTheMonthTheyAreIssued)
{
    ProductsRepository products(*database, clock);
    const auto add = [&](const char *name, const char *hsn, double price, double gst) {
        Product p = product(QString::fromUtf8(name), price, 0, gst, 100);
        p.hsnCode = QString::fromLatin1(hsn);
        p.id = products.addProduct(p);
        return p;
    };
    const Product tea = add("Tea", "0902", 100, 5);
    const Product soap = add("Soap", "3401", 45.50, 18);
    const Product tv = add("Television", "8528", 95000, 18);
    int minute = 0;
    // Sells one line to a buyer described by GSTIN and state. The sales are a minute apart on 28
    // November, so their order and numbers are fixed.
    const auto sale = [&](const char *gstin, const char *state, const Product &p, double quantity) {
        CartState cart;
        cart.shopState = QStringLiteral("23");
        cart.customerGstin = QString::fromLatin1(gstin);
        cart.customerName = QStringLiteral("Buyer");
        cart.customerAddress = QStringLiteral("Somewhere");
        cart.customerState = QString::fromLatin1(state);
        InvoiceItem item = InvoiceItem::priced(p, quantity);
        item.interState = cart.interState();
        cart.items << item;
        const QDateTime at(QDate(2026, 11, 28), QTime(10, minute++));
        return BillingRepository(*database).record(
            CheckoutService::invoiceFor(cart, at.toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
    };
    const Invoice local = sale("", "", tea, 4);
    // Soap for 136.50 with 24.57 of IGST. The bills before and after it come to 420.00 and
    // 1,12,100.00.
    const Invoice business = sale("27AAPFU0939F1ZV", "27", soap, 3);
    const Invoice large = sale("", "29", tv, 1);
    ReturnsRepository returns(*database);
    // Returns part of an invoice's first line in cash on a day in December. The first line is
    // enough because these sales have one each.
    const auto giveBack = [&](const Invoice &invoice, qint64 quantity, int day) {
        const qint64 line = CreditNotes::returnable(database->connection(), *invoice.id).front().invoiceItemId;
        return returns.record({*invoice.id,
                               {{line, quantity}},
                               QStringLiteral("Cash"),
                               QString(),
                               QDateTime(QDate(2026, 12, day), QTime(12, 0)).toMSecsSinceEpoch() * 1000});
    };
    giveBack(local, 1000, 1); // one tea: 100.00 and 2.50 + 2.50
    const CreditNote b2bNote = giveBack(business, 1000, 2);
    const CreditNote largeNote = giveBack(large, 1000, 3);

    // November holds the sales; December the notes.
    const QString gstin = QStringLiteral("23ABCDE1234F1Z8");
    const GstReturn december = GstReturn::read(*database, GstPeriod::month(QDate(2026, 12, 1)), gstin);
    using Rate = GstReturn::RateRow;
    const QString mp = QStringLiteral("23-Madhya Pradesh");
    // The tables of small sales and of HSN codes have no place for a note, so it is taken off and
    // the row turns negative when the month has no sales to set it against.
    EXPECT_EQ(december.rates, (std::vector<Rate>{{5, -10000, -250, -250, 0, mp, false}}));
    // Notes listed one by one keep positive amounts, as the table they are in says that they are
    // reductions.
    ASSERT_EQ(december.cdnr.size(), 1u);
    EXPECT_EQ(december.cdnr[0].ctin, QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(december.cdnr[0].number, b2bNote.noteNumber);
    EXPECT_EQ(december.cdnr[0].value, 5369); // 45.50 and 8.19 of IGST
    EXPECT_EQ(december.cdnr[0].items,
              (std::vector<Rate>{{18, 4550, 0, 0, 819, QStringLiteral("27-Maharashtra"), true}}));
    ASSERT_EQ(december.cdnur.size(), 1u);
    EXPECT_EQ(december.cdnur[0].number, largeNote.noteNumber);
    // The television came back whole, so the note is for the invoice's full value of 1,12,100.00.
    EXPECT_EQ(december.cdnur[0].value, 11210000);
    ASSERT_EQ(december.hsn.size(), 2u); // tea and the television, taken off
    EXPECT_EQ(december.hsn[0].hsn, QStringLiteral("0902"));
    EXPECT_EQ(december.hsn[0].quantity, -1000);
    EXPECT_EQ(december.hsn[1].igst, -1710000);
    // The soap went to a business, so it comes off the summary for businesses: one piece and
    // 45.50.
    ASSERT_EQ(december.hsnB2b.size(), 1u);
    EXPECT_EQ(december.hsnB2b[0].taxable, -4550);
    // The three notes are numbered in one series, whichever table of the return they end up in.
    EXPECT_EQ(
        december.noteSeries,
        (std::vector<GstReturn::Series>{{QStringLiteral("CN/26-27/000001"), QStringLiteral("CN/26-27/000003"), 3, 0}}));

    const QJsonObject json = QJsonDocument::fromJson(december.json()).object();
    // Notes to businesses are grouped under the buyer's GSTIN, like invoices, with the notes in an
    // inner array.
    const QJsonObject note =
        json.value(QStringLiteral("cdnr")).toArray()[0].toObject().value(QStringLiteral("nt")).toArray()[0].toObject();
    EXPECT_EQ(note.value(QStringLiteral("ntty")).toString(), QStringLiteral("C"));
    EXPECT_EQ(note.value(QStringLiteral("nt_num")).toString(), QStringLiteral("CN/26-27/000002"));
    EXPECT_EQ(note.value(QStringLiteral("nt_dt")).toString(), QStringLiteral("02-12-2026"));
    EXPECT_EQ(note.value(QStringLiteral("val")).toDouble(), 53.69);
    EXPECT_EQ(note.value(QStringLiteral("pos")).toString(), QStringLiteral("27"));
    EXPECT_EQ(note.value(QStringLiteral("rchrg")).toString(), QStringLiteral("N"));
    EXPECT_EQ(note.value(QStringLiteral("inv_typ")).toString(), QStringLiteral("R"));
    // Notes without a GSTIN have no buyer to be grouped under, so the type and place of supply
    // stand on the note itself.
    const QJsonObject unregistered = json.value(QStringLiteral("cdnur")).toArray()[0].toObject();
    EXPECT_EQ(unregistered.value(QStringLiteral("typ")).toString(), QStringLiteral("B2CL"));
    EXPECT_EQ(unregistered.value(QStringLiteral("pos")).toString(), QStringLiteral("29"));
    const QJsonArray docDet =
        json.value(QStringLiteral("doc_issue")).toObject().value(QStringLiteral("doc_det")).toArray();
    ASSERT_EQ(docDet.size(), 1); // no invoice was made in December
    // With no invoices in the month, the one group of documents is that of the credit notes.
    EXPECT_EQ(docDet[0].toObject().value(QStringLiteral("doc_num")).toInt(), 5);
    EXPECT_TRUE(QString::fromUtf8(december.docsCsv())
                    .contains(QStringLiteral("Credit Note,CN/26-27/000001,CN/26-27/000003,3,0")));
    // The offline tool's templates, column by column.
    EXPECT_EQ(QString::fromUtf8(december.cdnrCsv()).split(QStringLiteral("\r\n"))[1],
              QStringLiteral("27AAPFU0939F1ZV,Buyer,CN/26-27/000002,02-Dec-2026,C,27-Maharashtra,N,Regular B2B,53.69,,"
                             "18,45.50,0.00"));
    EXPECT_EQ(QString::fromUtf8(december.cdnurCsv()).split(QStringLiteral("\r\n"))[1],
              QStringLiteral("B2CL,CN/26-27/000003,03-Dec-2026,C,29-Karnataka,112100.00,,18,95000.00,0.00"));

    // The figures count each note on the day it is issued, whenever the goods were sold: the
    // sales less the returns, the tax net of them.
    ReportsRepository reports(*database);
    const ReportsState first = ReportsState::load(reports, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    // The sales were all made in November, so this day has returns and nothing else.
    EXPECT_EQ(first.day.total, 0);
    EXPECT_EQ(first.day.returns, 105);
    EXPECT_EQ(first.day.returnCount, 1);
    EXPECT_EQ(first.day.net(), -105);
    // The refund was in cash, so it lowers the cash figure below zero instead of being left out.
    EXPECT_EQ(first.day.cash, -105);
    EXPECT_EQ(first.day.cgst, -2.5); // December's
    // The tax figures are for the whole month of the given day: the television's 17,100.00 and the
    // soap's 8.19 went back on later days and are in it.
    EXPECT_EQ(first.day.igst, -17108.19);
    EXPECT_EQ(first.allTime.total, 112681.07);
    // 105.00, 53.69 and 1,12,100.00.
    EXPECT_EQ(first.allTime.returns, 112258.69);
    EXPECT_EQ(first.allTime.net(), 422.38);
    EXPECT_EQ(first.allTime.cash + first.allTime.upi + first.allTime.online, first.allTime.net());
    // The four teas carried 10.00 of CGST, and the one returned took 2.50 off.
    EXPECT_EQ(first.allTime.cgst, 7.5);
    // 17,124.57 charged less 17,108.19 given back, which is the IGST on the two soaps that stayed
    // sold.
    EXPECT_EQ(first.allTime.igst, 16.38);
    // The notes as history rows, newest first, naming the invoices they are against.
    ASSERT_EQ(first.creditNotes->size(), 3);
    // In these rows the number is the note's, while the id is that of the invoice, so opening a
    // row leads to the sale it came from. The total is negative.
    EXPECT_EQ(first.creditNotes->invoiceNumber(0), largeNote.noteNumber);
    EXPECT_EQ(first.creditNotes->id(0), *large.id);
    EXPECT_EQ(first.creditNotes->total(0), -112100);
    EXPECT_EQ(first.creditNotes->paymentMode(2), QStringLiteral("Cash"));
    // One tea of four came back, yet the text says 1 of 1, because it counts the lines touched.
    EXPECT_EQ(first.returnedLines->value(*local.id), QStringLiteral("Returned: 1 of 1"));
    EXPECT_EQ(first.returnedLines->size(), 3);
    const ReportsState november = ReportsState::load(reports, QDateTime(QDate(2026, 11, 28), QTime(9, 0)));
    // The notes of December change nothing in the figures of the day of sale.
    EXPECT_EQ(november.day.returns, 0);
    EXPECT_EQ(november.day.net(), 112681.07);
    EXPECT_EQ(november.day.igst, 17124.57);

    // A sale of 2025-26 takes credit notes until 30 November 2026, and not after.
    Product salt = add("Salt", "2501", 20, 0);
    CartState old;
    old.items << InvoiceItem::priced(salt, 2);
    // Sold on the last evening of the financial year 2025-26.
    const Invoice lastYear = BillingRepository(*database).record(CheckoutService::invoiceFor(
        old, QDateTime(QDate(2026, 3, 31), QTime(20, 0)).toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
    try {
        // 1 December is the first day on which the note is too late.
        giveBack(lastYear, 1000, 1);
        ADD_FAILURE() << "a credit note was issued after 30 November";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("until 30 November 2026"))) << e.message().toStdString();
    }
}

// A bill paid in parts keeps each part, with the cash handed over, and counts each in its mode
// on the day and over all time; a bill from before parts were kept reads as one part of its
// whole total. The figures a sale adds at once are those a refresh finds.
TEST_P(EnginesTest, APaymentInPartsIsKeptPartByPartAndCountedInItsModes)
{
    Product p = product(QStringLiteral("चाय पत्ती 1kg"), 500, 0, 0, 50);
    p.id = ProductsRepository(*database, clock).addProduct(p);
    const QDate day(2025, 12, 14);
    // ₹1,500 in cash, ₹2,000 handed over.
    CartState cash;
    cash.items << InvoiceItem::priced(p, 3);
    // The sum handed over is in paise and may be more than the bill, since the change is not part
    // of the payment.
    cash.cashTendered = 200000;
    Invoice first = CheckoutService::invoiceFor(cash, QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch() * 1000);
    // The id is needed later to read the stored parts back.
    first.id = BillingRepository(*database).createInvoice(first);
    // ₹1,000 as ₹700 in cash (₹1,000 handed over) and ₹300 by UPI.
    CartState split;
    split.items << InvoiceItem::priced(p, 2);
    split.paymentMode = Payments::kSplit;
    // Each part has its mode, its amount and what was handed over. The amounts must add up to the
    // bill, 700.00 and 300.00 here, while the 1,000.00 handed over is only a record.
    split.parts = {Payment{Payments::kCash, 70000, 100000}, Payment{Payments::kUpi, 30000, std::nullopt}};
    ASSERT_EQ(split.paymentProblem(), QString());
    // Built now but not stored until the figures before it have been loaded, so that they can be
    // compared with those after it.
    Invoice second = CheckoutService::invoiceFor(split, QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(second.paymentMode, Payments::kSplit);
    // An older counter's bill, stored without its parts.
    database->connection().execute(
        QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, created_at) "
                       "VALUES ('OLD-1', 800, 0, 0, 800, 'Card', '2025-12-14T08:00:00.000')"));

    ReportsRepository reports(*database);
    const ReportsState before = ReportsState::load(reports, QDateTime(day, QTime(12, 0)));
    second.id = BillingRepository(*database).createInvoice(second);
    const ReportsState after = ReportsState::load(reports, QDateTime(day, QTime(12, 0)));
    // The figures with the sale added in memory must equal those read from the database, for the
    // day and for all time. A new figure has to be added in both places or this fails.
    EXPECT_EQ(before.withSale(second).day, after.day);
    EXPECT_EQ(before.withSale(second).allTime, after.allTime);

    Database &db = database->connection();
    // A bill with a plain mode is stored as a single part that still knows the cash handed over.
    EXPECT_EQ(Payments::ofInvoice(db, *first.id, first.paymentMode, first.total),
              (QList<Payment>{Payment{Payments::kCash, 150000, 200000}}));
    EXPECT_EQ(Payments::ofInvoice(db, *second.id, second.paymentMode, second.total), split.parts);
    const qint64 old = db.query(QStringLiteral("SELECT id FROM invoices WHERE invoice_number = 'OLD-1'"))
                           .front()
                           .integer(QStringLiteral("id"));
    // This bill has no stored parts, so the mode and total passed in are turned into one part,
    // with nothing known of the sum handed over.
    EXPECT_EQ(Payments::ofInvoice(db, old, QStringLiteral("Card"), 800),
              (QList<Payment>{Payment{Payments::kCard, 80000, std::nullopt}}));

    const Row stats = reports.getDailyStats(QDateTime(day, QTime(9, 0)));
    // 1,500 and 1,000 and the older bill's 800.
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("total_sales")), 3300.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("cash_sales")), 2200.0); // the bill's cash, never the change
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("upi_sales")), 300.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("card_sales")), 800.0);
    EXPECT_DOUBLE_EQ(stats.real(QStringLiteral("online_sales")), 0.0);
    const SalesFigures all = after.allTime;
    EXPECT_DOUBLE_EQ(all.cash, 2200.0);
    EXPECT_DOUBLE_EQ(all.upi, 300.0);
    EXPECT_DOUBLE_EQ(all.card, 800.0);
    // The modes together make the net total, so no part is lost or counted twice.
    EXPECT_DOUBLE_EQ(all.cash + all.upi + all.card + all.online, all.net());
}

// A counter's day: a float of ₹2,000; ₹1,500 in cash (₹2,000 handed over); ₹1,000 as ₹700 cash
// and ₹300 UPI; ₹800 by UPI; a ₹200 cash refund; ₹100 out for tea. The drawer should hold
// ₹3,900; ₹3,850 counted is ₹50 short. Another counter's sale is in its own day, and a closed
// day never changes: the next sale opens the next one.
TEST_P(EnginesTest, ACountersDayAddsUpToTheCashInItsDrawer)
{
    Database &db = database->connection();
    ProductsRepository products(*database, clock);
    const auto add = [&](const QString &name, double price, double gst) {
        Product p = product(name, price, 0, gst, 100);
        p.id = products.addProduct(p);
        return p;
    };
    // Priced so that bills come out round: the kettle is 1,050 with tax and the rice 450, together
    // 1,500. The fan's 847.46 with 152.54 of tax makes 1,000.
    const Product kettle = add(QStringLiteral("Kettle"), 1000, 5), rice = add(QStringLiteral("चावल 5kg"), 450, 0),
                  fan = add(QStringLiteral("Fan"), 847.46, 18), bowl = add(QStringLiteral("Bowl"), 200, 0);
    const QString counter = QStringLiteral("Counter 1");
    const QDateTime morning(QDate(2026, 12, 18), QTime(9, 0));
    int minute = 0;
    // Hides the fixture's helper of the same name, because these sales need a counter and payment
    // parts.
    const auto sell = [&](const QString &till, const std::vector<std::pair<Product, double>> &lines,
                          const QList<Payment> &parts) {
        CartState cart;
        for (const auto &[p, quantity] : lines)
            cart.items << InvoiceItem::priced(p, quantity);
        // One part makes a bill of that part's own mode, and more than one make it a split bill.
        cart.paymentMode = parts.size() == 1 ? parts.front().mode : Payments::kSplit;
        cart.parts = parts;
        // With a single part the cash handed over is also set on the cart, the field that an
        // undivided payment uses.
        if (parts.size() == 1)
            cart.cashTendered = parts.front().tendered;
        EXPECT_EQ(cart.paymentProblem(), QString());
        Invoice invoice = CheckoutService::invoiceFor(cart, morning.addSecs(60 * ++minute).toMSecsSinceEpoch() * 1000,
                                                      QStringLiteral("QM"));
        // The counter must be set before the bill is recorded, as recording puts the bill into
        // that counter's day.
        invoice.counter = till;
        return BillingRepository(*database).record(invoice);
    };

    EXPECT_EQ(DayBook::open(db, counter, 200000, morning).openingFloat, 200000);
    // The day is already open, so opening it again is refused and the float of 2,000 stays.
    EXPECT_THROW(DayBook::open(db, counter, 0, morning), AppError);
    // Counter 2 has no day yet, so there is no drawer to take money from.
    EXPECT_THROW(DayBook::move(db, QStringLiteral("Counter 2"), -100, QStringLiteral("Tea"), morning), AppError);

    sell(counter, {{kettle, 1}, {rice, 1}}, {Payment{Payments::kCash, 150000, 200000}});
    sell(counter, {{fan, 1}}, {Payment{Payments::kCash, 70000, std::nullopt}, Payment{Payments::kUpi, 30000, {}}});
    const Invoice bowls = sell(counter, {{bowl, 4}}, {Payment{Payments::kUpi, 80000, std::nullopt}});
    // This sale opens a day for Counter 2 by itself, which is checked further down.
    sell(QStringLiteral("Counter 2"), {{rice, 2}}, {Payment{Payments::kCash, 90000, std::nullopt}});
    const std::vector<ReturnableLine> lines = CreditNotes::returnable(db, *bowls.id);
    // The bowls were paid for by UPI, but the refund is in cash. It therefore lowers this drawer
    // and not the UPI sales.
    ReturnRequest back{*bowls.id,
                       {{lines.front().invoiceItemId, 1000}},
                       Payments::kCash,
                       QStringLiteral("Chipped"),
                       morning.addSecs(3600).toMSecsSinceEpoch() * 1000};
    back.counter = counter;
    EXPECT_EQ(ReturnsRepository(*database).record(back).total(), 20000);
    // Taking out 10,000 is refused, as the drawer doesn't hold that much.
    EXPECT_THROW(DayBook::move(db, counter, -1000000, QStringLiteral("Bank"), morning), AppError);
    // A reason made of blanks counts as none.
    EXPECT_THROW(DayBook::move(db, counter, -10000, QStringLiteral("  "), morning), AppError);
    DayBook::move(db, counter, -10000, QStringLiteral("Tea"), morning.addSecs(7200));

    // Maps each note's value in rupees to how many there are: 3,500, 200, 100 and 50 make 3,850.
    const std::map<int, int> count{{500, 7}, {200, 1}, {100, 1}, {50, 1}};
    const DayFigures z = DayBook::close(db, counter, 0, count, morning.addSecs(12 * 3600));
    EXPECT_EQ(z.day.openingFloat, 200000);
    // Cash is 1,500 and 700, UPI is 300 and 800. The divided bill is split between the two, and
    // the 2,000 handed over for the first bill is nowhere in it.
    EXPECT_EQ(z.sales, (std::map<QString, qint64>{{Payments::kCash, 220000}, {Payments::kUpi, 110000}}));
    EXPECT_EQ(z.refunds, (std::map<QString, qint64>{{Payments::kCash, 20000}}));
    EXPECT_EQ(z.cashOut(), 10000);
    // The float of 2,000 and cash sales of 2,200, less 200 refunded and 100 paid out.
    EXPECT_EQ(z.expectedCash(), 390000);
    EXPECT_EQ(z.day.counted, 385000);
    // Negative when the drawer is short, here by 50.00.
    EXPECT_EQ(z.difference(), -5000);
    // The divided bill counts once, and the fourth invoice belongs to the other counter.
    EXPECT_EQ(z.bills, 3);
    EXPECT_EQ(z.firstInvoice, QStringLiteral("QM/26-27/000001"));
    EXPECT_EQ(z.lastInvoice, QStringLiteral("QM/26-27/000003"));
    EXPECT_EQ(z.creditNotes, 1);
    EXPECT_EQ(z.firstCreditNote, QStringLiteral("CN/26-27/000001"));
    // GST by rate, the returned bowl taken off: 18 % on 847.46 is 152.54, 76.27 each half.
    ASSERT_EQ(z.gst.size(), 3u);
    // Untaxed goods get a row of their own: rice at 450 and four bowls at 800, less the bowl of
    // 200 that came back.
    EXPECT_EQ(std::make_tuple(z.gst[0].rate, z.gst[0].taxable, z.gst[0].cgst), std::make_tuple(0.0, 105000ll, 0ll));
    EXPECT_EQ(std::make_tuple(z.gst[1].rate, z.gst[1].taxable, z.gst[1].cgst, z.gst[1].sgst),
              std::make_tuple(5.0, 100000ll, 2500ll, 2500ll));
    EXPECT_EQ(std::make_tuple(z.gst[2].rate, z.gst[2].taxable, z.gst[2].cgst, z.gst[2].sgst),
              std::make_tuple(18.0, 84746ll, 7627ll, 7627ll));

    // The other counter's sale is in its own day, opened with no float.
    const std::optional<Day> other = DayBook::latest(db, QStringLiteral("Counter 2"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->closed());
    EXPECT_EQ(DayBook::figures(db, other->id).sales, (std::map<QString, qint64>{{Payments::kCash, 90000}}));

    // Closed: nothing more goes in; the next sale opens the next day.
    EXPECT_THROW(DayBook::move(db, counter, 10000, QStringLiteral("Change"), morning), AppError);
    // A closed day can't be closed a second time, even with nothing counted.
    EXPECT_THROW(DayBook::close(db, counter, 0, {}, morning), AppError);
    // This bill is stamped 9:05, earlier than the closing at 21:00. It goes to a new day because
    // the old one is closed, whatever the time on the bill.
    sell(counter, {{bowl, 1}}, {Payment{Payments::kCash, 20000, std::nullopt}});
    const std::optional<Day> next = DayBook::latest(db, counter);
    ASSERT_TRUE(next);
    EXPECT_NE(next->id, z.day.id);
    EXPECT_EQ(next->openingFloat, 0);
    const DayFigures again = DayBook::figures(db, z.day.id);
    // The new bill was added at the same counter, and the closed day's figures are still the same
    // when worked out again.
    EXPECT_EQ(again.sales, z.sales);
    EXPECT_EQ(again.expectedCash(), 390000);
    // The count is kept as text, highest value first, so the closing can be printed again.
    EXPECT_EQ(again.day.denominations, QStringLiteral("500:7,200:1,100:1,50:1"));
    const std::vector<Day> kept = DayBook::closedDays(db);
    // Counter 2's day and the newly opened one are still open, so only one is listed.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().id, z.day.id);
}

// A customer's ledger: a limit of ₹2,000 and ₹1,000 owed when the book began; a ₹750 bill on
// credit (₹1,750 due); ₹1,000 received in cash (receipt RC/26-27/000001, ₹750 due); the ₹118
// line of the bill returned against the balance (₹632 due). The statement, the Dues list and the
// counter's day agree with it to the paisa, and what cannot be owed or paid is refused.
TEST_P(EnginesTest, ACustomersLedgerAddsUpToThePaisa)
{
    Database &db = database->connection();
    ProductsRepository products(*database, clock);
    // The rice at 632 and the soap at 118 with tax make the bill of 750, and what is left once the
    // soap comes back is 632.
    Product rice = product(QStringLiteral("बासमती चावल 5kg"), 632, 0, 0, 20),
            soap = product(QStringLiteral("Soap"), 100, 0, 18, 20);
    rice.id = products.addProduct(rice);
    soap.id = products.addProduct(soap);
    const QString counter = QStringLiteral("Counter 1");
    const QDateTime morning(QDate(2026, 12, 18), QTime(9, 0));

    // An id of 0 asks for a new customer. The last two values are the credit limit and the opening
    // balance, in paise.
    CustomerEntry entry{0,
                        QStringLiteral("रमेश किराना"),
                        QStringLiteral("98765 43210"),
                        QStringLiteral("MG Road"),
                        QString(),
                        QStringLiteral("27"),
                        200000,
                        100000};
    // Saved as of the day before, so the opening balance falls outside the statement for the day
    // itself.
    const qint64 id = CustomerBook::save(db, entry, morning.addDays(-1));
    CustomerEntry twin = entry;
    twin.name = QStringLiteral("Someone");
    // Another name with the same phone number is refused, as the phone helps to tell customers
    // apart.
    EXPECT_THROW(CustomerBook::save(db, twin, morning), AppError);
    CustomerEntry wrongPhone = entry;
    wrongPhone.phone = QStringLiteral("call me");
    // The check gives back a text to show and doesn't throw, so a form can use it before saving.
    EXPECT_NE(CustomerBook::problem(wrongPhone), QString());
    std::optional<CustomerAccount> account = CustomerBook::account(db, id);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->balance, 100000);
    // The test is on the balance after the sale: 1,000 and 750 stay within 2,000, while 1,000.01
    // more goes over by one paisa.
    EXPECT_FALSE(account->overLimitWith(75000));
    EXPECT_TRUE(account->overLimitWith(100001));

    const auto sellOnCredit = [&](const QString &name, const QString &phone, int minute) {
        CartState cart;
        cart.items << InvoiceItem::priced(rice, 1) << InvoiceItem::priced(soap, 1);
        cart.customerName = name;
        cart.customerPhone = phone;
        cart.paymentMode = Payments::kCredit;
        EXPECT_EQ(cart.paymentProblem(), QString());
        Invoice invoice = CheckoutService::invoiceFor(cart, morning.addSecs(60 * minute).toMSecsSinceEpoch() * 1000,
                                                      QStringLiteral("QM"));
        invoice.counter = counter;
        return BillingRepository(*database).record(invoice);
    };
    // On credit only to a customer in the book (or one the bill adds).
    EXPECT_THROW(sellOnCredit(QString(), QString(), 1), AppError);
    // The refused sale must leave nothing behind, not even an invoice without a customer.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT id FROM invoices")).empty());
    ReportsRepository reports(*database);
    // Loaded before the sale, so that adding the bill in memory can be compared with a full
    // reload, as for divided payments.
    const ReportsState unsold = ReportsState::load(reports, morning);
    const Invoice bill = sellOnCredit(QStringLiteral("रमेश किराना"), QStringLiteral("98765 43210"), 2);
    // The name and phone on the bill led to the customer already in the book.
    EXPECT_EQ(bill.customerId, id);
    EXPECT_EQ(bill.balanceBefore, 100000);
    const ReportsState after = ReportsState::load(reports, morning);
    EXPECT_EQ(unsold.withSale(bill).day, after.day);
    EXPECT_EQ(unsold.withSale(bill).allTime, after.allTime);
    EXPECT_DOUBLE_EQ(after.day.credit, 750.0);
    // Credit is one of the modes that make up the net total, so it must be in the sum.
    EXPECT_DOUBLE_EQ(after.day.cash + after.day.upi + after.day.card + after.day.credit + after.day.online,
                     after.day.net());
    EXPECT_EQ(CustomerBook::account(db, id)->balance, 175000);
    EXPECT_EQ(CustomerBook::account(db, id)->customer.address, QStringLiteral("MG Road")); // kept by a quick bill

    // Credit is no way to settle a debt. The next two refusals are for nothing paid and for one
    // paisa more than is owed.
    EXPECT_THROW(CustomerBook::receive(db, id, Payments::kCredit, 1000, {}, counter, morning), AppError);
    EXPECT_THROW(CustomerBook::receive(db, id, Payments::kCash, 0, {}, counter, morning), AppError);
    EXPECT_THROW(CustomerBook::receive(db, id, Payments::kCash, 175001, {}, counter, morning), AppError);
    const Receipt receipt =
        CustomerBook::receive(db, id, Payments::kCash, 100000, QStringLiteral("नकद"), counter, morning.addSecs(3600));
    EXPECT_EQ(receipt.number, QStringLiteral("RC/26-27/000001"));
    EXPECT_EQ(std::make_pair(receipt.balanceBefore, receipt.balanceAfter), std::make_pair(175000ll, 75000ll));
    EXPECT_EQ(CustomerBook::receive(db, id, Payments::kUpi, 1, {}, QString(), morning.addSecs(3601)).number,
              QStringLiteral("RC/26-27/000002"));
    // Takes the one-paisa receipt out again, so the rest can go on from 750.00. The balance
    // checked later is right without further repair, so it follows from the stored receipts.
    db.execute(QStringLiteral("DELETE FROM receipts WHERE receipt_number = 'RC/26-27/000002'"));

    const std::vector<ReturnableLine> lines = CreditNotes::returnable(db, *bill.id);
    // Found by name, so the case doesn't depend on the order of the lines.
    const auto soapLine = std::find_if(lines.begin(), lines.end(), [](const ReturnableLine &line) {
        return line.item.productName == QStringLiteral("Soap");
    });
    // Must stop the case here, since the iterator is dereferenced right after.
    ASSERT_NE(soapLine, lines.end());
    ReturnRequest back{*bill.id,
                       {{soapLine->invoiceItemId, 1000}},
                       Payments::kCredit,
                       QStringLiteral("Torn"),
                       morning.addSecs(7200).toMSecsSinceEpoch() * 1000};
    back.counter = counter;
    // The return is set against the balance, so 118.00 comes off what is owed and no money leaves
    // the drawer.
    EXPECT_EQ(ReturnsRepository(*database).record(back).total(), 11800);
    EXPECT_EQ(CustomerBook::account(db, id)->balance, 63200);

    // Against the balance only for a bill with a customer.
    CartState cash;
    cash.items << InvoiceItem::priced(rice, 1);
    // This bill names no customer, so there is no balance for a return to go against and the
    // request is refused.
    const Invoice walkIn = BillingRepository(*database).record(
        CheckoutService::invoiceFor(cash, morning.addSecs(9000).toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
    const ReturnRequest notOwed{*walkIn.id,
                                {{CreditNotes::returnable(db, *walkIn.id).front().invoiceItemId, 1000}},
                                Payments::kCredit,
                                QString(),
                                morning.addSecs(9100).toMSecsSinceEpoch() * 1000};
    EXPECT_THROW(ReturnsRepository(*database).record(notOwed), AppError);

    const Statement s = CustomerBook::statement(db, id, morning.date(), morning.date());
    // Brought forward from the day before the period starts.
    EXPECT_EQ(s.opening, 100000);
    ASSERT_EQ(s.entries.size(), 3u);
    // Each entry has the balance after it: 1,000 and the bill of 750 make 1,750, the receipt
    // leaves 750, and the return leaves 632.
    EXPECT_EQ(std::make_tuple(s.entries[0].kind, s.entries[0].number, s.entries[0].debit, s.entries[0].balance),
              std::make_tuple(LedgerEntry::Kind::Bill, bill.invoiceNumber, 75000ll, 175000ll));
    EXPECT_EQ(std::make_tuple(s.entries[1].kind, s.entries[1].number, s.entries[1].credit, s.entries[1].balance),
              std::make_tuple(LedgerEntry::Kind::Payment, receipt.number, 100000ll, 75000ll));
    EXPECT_EQ(std::make_tuple(s.entries[2].kind, s.entries[2].credit, s.entries[2].balance),
              std::make_tuple(LedgerEntry::Kind::Return, 11800ll, 63200ll));
    EXPECT_EQ(s.closing, 63200);
    const Statement before = CustomerBook::statement(db, id, morning.date().addDays(-7), morning.date().addDays(-1));
    // In a period that holds the day the book began, the opening balance is an entry of its own
    // and the statement starts from zero.
    EXPECT_EQ(before.opening, 0);
    ASSERT_EQ(before.entries.size(), 1u);
    EXPECT_EQ(before.entries.front().kind, LedgerEntry::Kind::Opening);
    EXPECT_EQ(before.closing, 100000);

    const std::vector<CustomerAccount> dues = CustomerBook::dues(db);
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(dues.front().balance, 63200);
    // Payments settle the oldest debt first, so the 1,000 received covered the opening balance
    // exactly and the bill is now the oldest thing owed.
    EXPECT_EQ(dues.front().dueSince, bill.createdAt); // the opening ₹1,000 is paid; the bill is not
    EXPECT_EQ(dues.front().lastPayment, receipt.createdAt);

    // The reports count the credit sale less its return on credit, and nothing as online.
    const ReportsState now = ReportsState::load(reports, morning);
    // 750 sold on credit less the 118 set against the balance. The 1,000 received is payment of a
    // debt and not a sale, so it isn't in these figures.
    EXPECT_DOUBLE_EQ(now.day.credit, 632.0);
    EXPECT_DOUBLE_EQ(now.day.online, 0.0);
    EXPECT_DOUBLE_EQ(now.allTime.credit, 632.0);

    // The day: the credit sale is not in the drawer, the cash received is.
    const DayFigures day = DayBook::figures(db, DayBook::latest(db, counter)->id);
    // The walk-in bill was paid in cash but was recorded with no counter, so it isn't in this
    // counter's day.
    EXPECT_EQ(day.sales, (std::map<QString, qint64>{{Payments::kCredit, 75000}}));
    EXPECT_EQ(day.refunds, (std::map<QString, qint64>{{Payments::kCredit, 11800}}));
    EXPECT_EQ(day.received, (std::map<QString, qint64>{{Payments::kCash, 100000}}));
    // There is no float, and the 1,000 received is the only cash that came in.
    EXPECT_EQ(day.expectedCash(), 100000);
}

// Two counters on one customer at once, one selling on credit and one receiving payments: the
// balance is exact and every receipt has its own number.
TEST_P(EnginesTest, ASaleAndAPaymentAtOnceLeaveTheBalanceExact)
{
    ProductsRepository products(*database, clock);
    // Without tax or discount each bill is exactly 100.00, which keeps the final sum easy to
    // follow.
    Product tea = product(QStringLiteral("Tea"), 100, 0, 0, 1000);
    tea.id = products.addProduct(tea);
    // The opening balance is 5,000.00 with no credit limit set. The payments come to 750.00 in
    // all, so none can be refused for paying too much, whichever thread runs first.
    const qint64 id = CustomerBook::save(
        database->connection(),
        CustomerEntry{0, QStringLiteral("Anita"), QStringLiteral("9000000001"), {}, {}, {}, std::nullopt, 500000},
        clock.now());
    // Closed so that only the two threads' own connections are at work.
    database->close();

    constexpr int kEach = 15;
    std::thread selling([&] {
        DatabaseHelper counter(folder.path());
        if (server)
            counter.useServer(server->uri());
        for (int n = 0; n < kEach; ++n) {
            CartState cart;
            cart.items << InvoiceItem::priced(tea, 1);
            cart.customerName = QStringLiteral("Anita");
            cart.customerPhone = QStringLiteral("9000000001");
            cart.paymentMode = Payments::kCredit;
            // The clock stands still, so the loop counter sets the bills a microsecond apart.
            Invoice invoice = CheckoutService::invoiceFor(cart, clock.nowMicros() + n, QStringLiteral("QM"));
            invoice.counter = QStringLiteral("Counter 1");
            // Recording raises the customer's balance while the other thread lowers it. Each must
            // see the other's finished work, or a bill or payment would be lost from the sum.
            BillingRepository(counter).record(invoice);
        }
    });
    std::thread receiving([&] {
        DatabaseHelper counter(folder.path());
        if (server)
            counter.useServer(server->uri());
        // Fifteen receipts of 50.00, each taking the next number in a series while sales are being
        // recorded beside it.
        for (int n = 0; n < kEach; ++n)
            CustomerBook::receive(counter.connection(), id, Payments::kUpi, 5000, {}, QStringLiteral("Counter 2"),
                                  clock.now());
    });
    // Both threads must have ended before the balance is read, and both use locals of this
    // function by reference.
    selling.join();
    receiving.join();
    Database &db = database->connection();
    // 5,000 with 1,500 sold and 750 received leaves 5,750.00.
    EXPECT_EQ(CustomerBook::account(db, id)->balance, 500000 + kEach * 10000 - kEach * 5000);
    // Counting distinct numbers would give fewer than 15 if two receipts had been given the same
    // one, or if one was missing.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(DISTINCT receipt_number) AS n FROM receipts"))
                  .front()
                  .integer(QStringLiteral("n")),
              kEach);
}
