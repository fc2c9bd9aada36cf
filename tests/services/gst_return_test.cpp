#include "core/platform/clock.h"
#include "core/utils/gstin.h"
#include "services/checkout_service.h"
#include "services/gst_return.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_state.h"
#include "shop/products/product_model.h"
#include "shop/products/products_repository.h"
#include "shop/reports/reports_repository.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

TEST(Gstin, ChecksEveryPartOfTheNumber)
{
    const struct
    {
        const char *gstin;
        const char *problem; // a part of the message; nullptr: valid
    } cases[] = {
        {"27AAPFU0939F1ZV", nullptr},
        {"29AAGCB7383J1Z4", nullptr},
        {" 23abcde1234f1z8 ", nullptr},
        {"38AAPFU0939F1ZS", nullptr},
        {"", "no GSTIN"},
        {"27AAPFU0939F1Z", "15 characters"},
        {"27AAPFU0939F1ZVX", "15 characters"},
        {"27AAPFU0939F1XV", "not shaped like a GSTIN"},
        {"2AAAPFU0939F1ZV", "not shaped like a GSTIN"},
        {"00AAPFU0939F1ZB", "state code from 01 to 38"},
        {"39AAPFU0939F1ZQ", "state code from 01 to 38"},
        {"99AAPFU0939F1ZK", "state code from 01 to 38"},
        {"27AAPFU0939F1ZW", "does not match"},
        {"27AAPFU0939F1Z5", "does not match"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gstin);
        const QString problem = Gstin::problem(QString::fromLatin1(c.gstin));
        if (c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
        else
            EXPECT_EQ(problem, QString());
    }
    EXPECT_EQ(Gstin::placeOfSupply(QStringLiteral("23ABCDE1234F1Z8")), QStringLiteral("23-Madhya Pradesh"));
    EXPECT_EQ(Gstin::placeOfSupply(QStringLiteral("27AAPFU0939F1ZV")), QStringLiteral("27-Maharashtra"));
    EXPECT_EQ(Gstin::placeOfSupply(QStringLiteral("27AAPFU0939F1ZW")), QStringLiteral("27-Maharashtra"));
    EXPECT_EQ(Gstin::placeOfSupply(QStringLiteral("39AAPFU0939F1ZQ")), QString());
    EXPECT_EQ(Gstin::placeOfSupply(QString()), QString());
}

namespace {

struct Line
{
    const char *name, *hsn;
    double price, discountPercent, gstPercent;
    qint64 quantity;
};

class GstReturnTest : public ::testing::Test
{
protected:
    void sell(const QDateTime &at, std::initializer_list<Line> lines)
    {
        CartState cart;
        for (const Line &l : lines) {
            Product p;
            p.id = ++_lastProduct;
            p.name = QString::fromUtf8(l.name);
            p.hsnCode = QString::fromLatin1(l.hsn);
            p.sellingPrice = l.price;
            p.discountPercentage = l.discountPercent;
            p.gstPercentage = l.gstPercent;
            p.stockQuantity = 1000;
            database.database().insert(QStringLiteral("products"), p.toMap(at));
            cart.items.append(InvoiceItem::priced(p, l.quantity));
        }
        BillingRepository(database).createInvoice(CheckoutService::invoiceFor(cart, at.toMSecsSinceEpoch() * 1000));
    }
    static QDateTime at(int year, int month, int day, int hour = 10)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    }

    QTemporaryDir dir;
    DatabaseHelper database{dir.path()};
    qint64 _lastProduct = 0;
};

} // namespace

// A month of awkward sales, worked by hand: odd-paisa tax at several rates, a discount, a lakh
// and more, lines without an HSN code; a sale either side of the month is left out. Every
// table adds up to the month's invoices to the paisa, as the Reports page shows them.
TEST_F(GstReturnTest, AMonthAddsUpToItsInvoicesToThePaisa)
{
    sell(at(2025, 11, 30, 23), {{"Outside before", "1006", 100, 0, 5, 1}});
    sell(at(2025, 12, 1, 9),
         {{"Surf Excel 1kg", "3402", 135.50, 10, 18, 1},
          {"Toned Milk 1L", "0401", 54, 0, 5, 1},
          {"चीनी 1kg", "", 48, 0, 5, 5}});
    sell(at(2025, 12, 15), {{"Pen, blue \"Gel\"", "9608", 10, 0, 18, 3}});
    sell(at(2025, 12, 31, 23), {{"Refrigerator", "8418", 62300, 0, 28, 2}});
    sell(at(2026, 1, 1, 0), {{"Outside after", "1006", 100, 0, 5, 1}});

    const GstReturn r =
        GstReturn::read(database, GstPeriod::month(QDate(2025, 12, 14)), QStringLiteral("23ABCDE1234F1Z8"));
    EXPECT_EQ(r.placeOfSupply, QStringLiteral("23-Madhya Pradesh"));
    EXPECT_EQ(r.invoices, 3);
    // Each line's CGST and SGST to the paisa: Surf's 121.95 taxable gives 10.9755, so 10.98.
    EXPECT_EQ(r.cgst, 1746503); // 18.33 + 2.70 + 17444.00
    EXPECT_EQ(r.sgst, 1746503);
    EXPECT_EQ(r.total, 15997601); // 452.61 + 35.40 + 159488.00
    // The same figures as the Reports page's month.
    const Row month = ReportsRepository(database).getMonthlyGST(at(2025, 12, 14));
    EXPECT_EQ(NumberFormat::toPaisa(month.real(QStringLiteral("cgst"))), r.cgst);

    const QString mp = QStringLiteral("23-Madhya Pradesh");
    const std::vector<GstReturn::RateRow> rates{
        {5, 29400, 735, 735, 0, mp}, // 54 + 240 taxable, 14.70 tax
        {18, 15195, 1368, 1368, 0, mp}, // 121.95 + 30 taxable, 10.98 + 2.70 CGST
        {28, 12460000, 1744400, 1744400, 0, mp}, // 1,24,600 taxable
    };
    EXPECT_EQ(r.rates, rates);
    const std::vector<GstReturn::HsnRow> hsn{
        {QStringLiteral("0401"), QStringLiteral("Toned Milk 1L"), 5, 1000, 5670, 5400, 135, 135},
        {QStringLiteral("3402"), QStringLiteral("Surf Excel 1kg"), 18, 1000, 14391, 12195, 1098, 1098},
        {QStringLiteral("8418"), QStringLiteral("Refrigerator"), 28, 2000, 15948800, 12460000, 1744400, 1744400},
        {QStringLiteral("9608"), QStringLiteral("Pen, blue \"Gel\""), 18, 3000, 3540, 3000, 270, 270},
        {QString(), QString::fromUtf8("No HSN code: चीनी 1kg"), 5, 5000, 25200, 24000, 600, 600},
    };
    EXPECT_EQ(r.hsn, hsn);
    EXPECT_EQ(r.withoutHsn, (std::vector<GstReturn::Uncoded>{{4, QString::fromUtf8("चीनी 1kg")}}));
    EXPECT_EQ(r.firstNumber, QStringLiteral("INV-%1").arg(at(2025, 12, 1, 9).toMSecsSinceEpoch()));
    EXPECT_EQ(r.lastNumber, QStringLiteral("INV-%1").arg(at(2025, 12, 31, 23).toMSecsSinceEpoch()));

    // The quarter holds the month's sales, and reports as its last month.
    const GstReturn quarter =
        GstReturn::read(database, GstPeriod::quarter(QDate(2025, 11, 2)), QStringLiteral("23ABCDE1234F1Z8"));
    EXPECT_EQ(quarter.invoices, 4);
    EXPECT_EQ(quarter.period.returnPeriod(), QStringLiteral("122025"));
    EXPECT_EQ(quarter.period.label(), QStringLiteral("October - December 2025"));
}

// A month with a product sold without an HSN code is refused whole, nothing written, the
// product named; once it is given its code, its lines take it (a code a line was sold with
// stays) and the files are written whole into a folder of their own, read back by Python's csv
// and json modules, their columns in the offline tool's order and their sums the month's to
// the paisa. A shop without a valid GSTIN is told why.
TEST_F(GstReturnTest, TheFilesReadBackAndAddUp)
{
    sell(at(2025, 12, 1, 9),
         {{"Surf Excel 1kg", "3402", 135.50, 10, 18, 1},
          {"Toned Milk 1L", "0401", 54, 0, 5, 1},
          {"चीनी 1kg", "", 48, 0, 5, 5}});
    sell(at(2025, 12, 15), {{"Pen, blue \"Gel\"", "9608", 10, 0, 18, 3}});
    try {
        GstReturn::read(database, GstPeriod::month(QDate(2025, 12, 1)), QStringLiteral("23ABCDE1234F1Z9"));
        ADD_FAILURE() << "a wrong GSTIN was accepted";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not match"))) << e.message().toStdString();
    }

    const GstPeriod december = GstPeriod::month(QDate(2025, 12, 1));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("GSTR1_23ABCDE1234F1Z8_122025"));
    try {
        GstReturn::read(database, december, QStringLiteral("23ABCDE1234F1Z8")).write(dir.path());
        ADD_FAILURE() << "a month with a blank HSN code was written";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("without an HSN code: चीनी 1kg")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The sugar is given its code; the milk's changes, but its line keeps the code it was sold with.
    ProductsRepository products(database, Clock::system());
    const SharedList<Product> catalogue = products.getAllProducts();
    const auto named = [&catalogue](const char *name) {
        return *std::find_if(catalogue.begin(), catalogue.end(),
                             [name](const Product &p) { return p.name == QString::fromUtf8(name); });
    };
    Product sugar = named("चीनी 1kg");
    Product coded = sugar;
    coded.hsnCode = QStringLiteral(" 1701 99 ");
    products.editProduct(sugar, coded);
    Product milk = named("Toned Milk 1L");
    Product recoded = milk;
    recoded.hsnCode = QStringLiteral("04012000");
    products.updateProduct(recoded);

    const GstReturn r = GstReturn::read(database, december, QStringLiteral("23ABCDE1234F1Z8"));
    EXPECT_TRUE(r.withoutHsn.empty());
    ASSERT_EQ(r.series.size(), 1u);
    EXPECT_EQ(r.series[0], (GstReturn::Series{r.firstNumber, r.lastNumber, 2, 0}));
    EXPECT_EQ(r.write(dir.path()), folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("GSTR1_23ABCDE1234F1Z8_122025.json"), QStringLiteral("b2b.csv"),
                           QStringLiteral("b2cl.csv"), QStringLiteral("b2cs.csv"), QStringLiteral("cdnr.csv"),
                           QStringLiteral("cdnur.csv"), QStringLiteral("docs.csv"), QStringLiteral("hsn(b2b).csv"),
                           QStringLiteral("hsn(b2c).csv")}));

    QProcess python;
    python.setWorkingDirectory(folder);
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import csv, json, decimal
D = decimal.Decimal
def read(name):
    with open(name, newline='', encoding='utf-8') as f:
        return list(csv.reader(f))
def rows(name):
    with open(name, newline='', encoding='utf-8') as f:
        return list(csv.DictReader(f))
print(read('b2cs.csv')[0])
print(read('hsn(b2c).csv')[0] == read('hsn(b2b).csv')[0], len(read('hsn(b2b).csv')), read('hsn(b2c).csv')[0])
b2cs, hsn, docs = rows('b2cs.csv'), rows('hsn(b2c).csv'), rows('docs.csv')
ret = json.load(open('GSTR1_23ABCDE1234F1Z8_122025.json', encoding='utf-8'))
print(sum(D(r['Taxable Value']) for r in b2cs), {r['Place Of Supply'] for r in b2cs}, [r['Rate'] for r in b2cs])
print(sum(D(r['Total Value']) for r in hsn), sum(D(r['Central Tax Amount']) for r in hsn),
      sum(D(r['State/UT Tax Amount']) for r in hsn), [r['HSN'] for r in hsn], hsn[3]['Description'])
print(docs[0]['Nature of Document'], docs[0]['Total Number'], docs[0]['Cancelled'])
print(ret['gstin'], ret['fp'], round(sum(D(str(r['camt'])) for r in ret['b2cs']), 2),
      [(r['rt'], r['pos'], r['typ'], r['sply_ty']) for r in ret['b2cs']], sorted(ret['hsn']), ret['hsn']['hsn_b2b'])
print(ret['hsn']['hsn_b2c'][1])
print(ret['doc_issue']['doc_det'][0]['docs'][0]['totnum'], ret['doc_issue']['doc_det'][0]['docs'][0]['net_issue'])
)")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(out.size(), 9);
    EXPECT_EQ(out[0],
              QStringLiteral("['Type', 'Place Of Supply', 'Applicable % of Tax Rate', 'Rate', 'Taxable Value', "
                             "'Cess Amount', 'E-Commerce GSTIN']"));
    EXPECT_EQ(out[1],
              QStringLiteral("True 1 ['HSN', 'Description', 'UQC', 'Total Quantity', 'Total Value', 'Rate', "
                             "'Taxable Value', 'Integrated Tax Amount', 'Central Tax Amount', "
                             "'State/UT Tax Amount', 'Cess Amount']"));
    EXPECT_EQ(out[2], QStringLiteral("445.95 {'23-Madhya Pradesh'} ['5', '18']"));
    EXPECT_EQ(out[3], QStringLiteral("488.01 21.03 21.03 ['0401', '170199', '3402', '9608'] Pen, blue \"Gel\""));
    EXPECT_EQ(out[4], QStringLiteral("Invoices for outward supply 2 0"));
    EXPECT_EQ(out[5],
              QStringLiteral("23ABCDE1234F1Z8 122025 21.03 [(5, '23', 'OE', 'INTRA'), (18, '23', 'OE', "
                             "'INTRA')] ['hsn_b2b', 'hsn_b2c'] []"));
    // No "val" and no "desc": the portal fills the official description from the code.
    EXPECT_EQ(out[6],
              QString::fromUtf8("{'camt': 6, 'csamt': 0, 'hsn_sc': '170199', 'iamt': 0, 'num': 2, 'qty': 5, "
                                "'rt': 5, 'samt': 6, 'txval': 240, 'uqc': 'NOS', 'user_desc': 'चीनी 1kg'}"));
    EXPECT_EQ(out[7], QStringLiteral("2 2"));
}

// Each series of numbers is its own row of documents issued: the yearly series from its lowest
// number to its highest, a number no invoice holds counted as cancelled, and the older INV-
// numbers as they were made.
TEST_F(GstReturnTest, DocumentsIssuedAreCountedSeriesBySeries)
{
    sell(at(2026, 3, 2), {{"Tea", "0902", 100, 0, 5, 1}});
    for (int i = 0; i < 4; ++i) {
        CartState cart;
        Product p;
        p.id = 1;
        p.name = QStringLiteral("Tea");
        p.hsnCode = QStringLiteral("0902");
        p.sellingPrice = 100;
        p.gstPercentage = 5;
        cart.items.append(InvoiceItem::priced(p, 1));
        const Invoice invoice =
            CheckoutService::invoiceFor(cart, at(2026, 3, 10 + i).toMSecsSinceEpoch() * 1000, QStringLiteral("QM"));
        BillingRepository(database).record(invoice);
    }
    // The third number's invoice is gone (a damaged copy, mended by hand).
    Database &db = database.database();
    const qint64 third = db.query(QStringLiteral("SELECT id FROM invoices WHERE invoice_number = 'QM/25-26/000003'"))
                             .front()
                             .integer(QStringLiteral("id"));
    db.execute(QStringLiteral("DELETE FROM invoice_items WHERE invoice_id = ?"), {third});
    db.execute(QStringLiteral("DELETE FROM invoices WHERE id = ?"), {third});

    const GstReturn r =
        GstReturn::read(database, GstPeriod::month(QDate(2026, 3, 1)), QStringLiteral("23ABCDE1234F1Z8"));
    const std::vector<GstReturn::Series> series{
        {QStringLiteral("INV-%1").arg(at(2026, 3, 2).toMSecsSinceEpoch()),
         QStringLiteral("INV-%1").arg(at(2026, 3, 2).toMSecsSinceEpoch()), 1, 0},
        {QStringLiteral("QM/25-26/000001"), QStringLiteral("QM/25-26/000004"), 4, 1},
    };
    EXPECT_EQ(r.series, series);
    EXPECT_EQ(r.series[1].issued(), 3);
    EXPECT_EQ(r.invoices, 4);
    const QString docs = QString::fromUtf8(r.docsCsv());
    EXPECT_TRUE(docs.contains(QStringLiteral("Invoices for outward supply,QM/25-26/000001,QM/25-26/000004,4,1")))
        << docs.toStdString();
}

// A line of an old file that lost its product's name and code is named by its product's number,
// never listed as a blank.
TEST_F(GstReturnTest, ALineThatLostItsNameIsNamedByItsProduct)
{
    sell(at(2025, 12, 3), {{"Tea", "", 100, 0, 5, 1}});
    database.database().exec(QStringLiteral("UPDATE invoice_items SET product_name = NULL, hsn_code = NULL"));
    const GstReturn r =
        GstReturn::read(database, GstPeriod::month(QDate(2025, 12, 1)), QStringLiteral("23ABCDE1234F1Z8"));
    EXPECT_EQ(r.withoutHsn, (std::vector<GstReturn::Uncoded>{{1, QStringLiteral("Product 1")}}));
}

TEST(GstPeriod, ReadsMonthsAndQuartersOfTheFinancialYear)
{
    const struct
    {
        const char *text;
        QDate first;
        int months; // 0: refused
    } cases[] = {
        {"2026-11", QDate(2026, 11, 1), 1},
        {" 2026-01 ", QDate(2026, 1, 1), 1},
        {"2026-Q1", QDate(2026, 4, 1), 3},
        {"2026-q3", QDate(2026, 10, 1), 3},
        {"2026-Q4", QDate(2027, 1, 1), 3},
        {"2026-13", {}, 0},
        {"2026-00", {}, 0},
        {"2026-Q5", {}, 0},
        {"26-11", {}, 0},
        {"November 2026", {}, 0},
        {"2016-04", {}, 0},
        {"", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const std::optional<GstPeriod> period = GstPeriod::parse(QString::fromUtf8(c.text), &why);
        if (c.months == 0) {
            EXPECT_FALSE(period);
            EXPECT_TRUE(why.contains(QStringLiteral("2026-Q3"))) << why.toStdString();
            continue;
        }
        ASSERT_TRUE(period);
        EXPECT_EQ(period->first, c.first);
        EXPECT_EQ(period->months, c.months);
    }
}
