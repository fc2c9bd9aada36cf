#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/utils/number_format.h"
#include "core/utils/shop_details_helper.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/invoice_history_model.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_table_model.h"
#include "shop/reports/reports_repository.h"
#include "support/test_platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iterator>

namespace {

const char16_t kControl[] = u"nul\u0000inside\u0001\u001f\u007f";

// What shops really type.
QStringList awkwardTexts()
{
    return {
        QString(),
        QStringLiteral("   "),
        QString(10000, QLatin1Char('x')),
        QStringLiteral("Chai ☕ 🍵 👨‍👩‍👧"),
        QStringLiteral("مرحبا بالعالم"),
        QStringLiteral("श्री क्षत्रिय किराना"),
        QStringLiteral("O'Brien's \"Best\"; DROP TABLE products; --"),
        QString::fromUtf16(kControl, qsizetype(std::size(kControl) - 1)),
        QStringLiteral("NaN"),
        QStringLiteral("1e999"),
        QStringLiteral("-0"),
        QStringLiteral("₹1,00,000.50"),
    };
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(BadInput, EveryTypedTextIsStoredAndReadBackAsTyped)
{
    TestPlatform t;
    ProductsRepository products(t.database, t.clock);
    BillingRepository billing(t.database);
    ReportsRepository reports(t.database);
    for (const QString &text : awkwardTexts()) {
        const std::string shown = text.left(40).toStdString();
        // A product name, and an HSN code: typed text that is not 4, 6 or 8 digits is refused
        // with the reason, and the product is kept without it.
        Product p;
        p.name = text;
        p.hsnCode = text;
        const bool codeTaken = ProductRules::hsnProblem(text).isEmpty();
        if (!codeTaken) {
            try {
                products.addProduct(p);
                ADD_FAILURE() << shown << " was taken for an HSN code";
            } catch (const AppError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("4, 6 or 8 digits"))) << shown;
            }
            p.hsnCode.clear();
        }
        // A figure typed as text is taken only where it is a possible one.
        p.sellingPrice = std::max(0.0, std::min(NumberFormat::parseDecimal(text), ProductRules::kMaxPrice));
        p.stockQuantity = std::clamp<qint64>(NumberFormat::parseWhole(text), 0, ProductRules::kMaxStock);
        const qint64 id = products.addProduct(p);
        bool found = false;
        for (const Product &stored : products.getAllProducts()) {
            if (stored.id == id) {
                found = true;
                EXPECT_EQ(stored.name, text.isNull() ? QString(QLatin1String("")) : text) << shown;
                EXPECT_EQ(stored.hsnCode, codeTaken ? ProductRules::hsnNormalised(text) : QString()) << shown;
                EXPECT_TRUE(std::isfinite(stored.sellingPrice)) << shown;
            }
        }
        EXPECT_TRUE(found) << shown;

        // A customer on a sale.
        Invoice invoice;
        invoice.invoiceNumber = QStringLiteral("INV-1");
        invoice.customerName = text;
        invoice.customerPhone = text;
        invoice.paymentMode = QStringLiteral("Cash");
        invoice.createdAt = t.clock.time;
        Product sold = p;
        sold.id = id;
        InvoiceItem line;
        line.productId = id;
        line.quantity = 1;
        invoice.items = {line};
        const qint64 invoiceId = billing.createInvoice(invoice);
        const Row row =
            t.database.database().query(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {invoiceId}).front();
        EXPECT_EQ(row.textOr(QStringLiteral("customer_name")), text) << shown;
        EXPECT_EQ(row.textOr(QStringLiteral("customer_phone")), text) << shown;

        // The shop profile.
        ShopDetailsHelper::saveDetails(t.database, text, text, text, text, text);
        const ShopDetails shop = ShopDetailsHelper::getDetails(t.database);
        EXPECT_EQ(shop.name, text) << shown;
        EXPECT_EQ(shop.gstin, text) << shown;
    }

    // Searches with every text: no crash, and the filters stay consistent.
    ProductsTableModel catalogue;
    catalogue.setProducts(products.getAllProducts());
    InvoiceHistoryModel history;
    history.setInvoices(reports.getRecentInvoices());
    for (const QString &text : awkwardTexts()) {
        catalogue.setSearchQuery(text);
        history.setFilter(text, QStringLiteral("All"), QStringLiteral("All"));
        if (!text.isEmpty()) {
            EXPECT_GE(catalogue.rowCount(), 1) << text.left(40).toStdString();
            EXPECT_GE(history.rowCount(), 1) << text.left(40).toStdString();
        }
    }
}

TEST(BadInput, NumbersTypedAsTextReadAsNumbersOrZero)
{
    const struct
    {
        const char *typed;
        double decimal;
        qint64 whole;
    } cases[] = {
        {"12.5", 12.5, 0},   {" 7 ", 7, 7},  {"abc", 0, 0}, {"NaN", 0, 0},       {"1e999", 0, 0},
        {"-Infinity", 0, 0}, {"-5", -5, -5}, {"", 0, 0},    {"1e308", 1e308, 0}, {"99999999999999999999", 1e20, 0},
        {"0x1A", 0, 0},      {"₹120", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NumberFormat::parseDecimal(QString::fromUtf8(c.typed)), c.decimal) << c.typed;
        EXPECT_EQ(NumberFormat::parseWhole(QString::fromUtf8(c.typed)), c.whole) << c.typed;
    }
    EXPECT_EQ(NumberFormat::fixed2(NumberFormat::parseDecimal(QStringLiteral("-0"))), QStringLiteral("0.00"));
}

TEST(BadInput, ADatabaseThatCannotBeUsedGivesAClearErrorAndIsLeftAlone)
{
    QTemporaryDir dir;
    DatabaseHelper helper(dir.path());
    QByteArray random(8192, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    {
        QFile file(helper.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(random);
    }
    const QByteArray before = digest(helper.path());
    EXPECT_THROW(helper.database(), SqlError);
    EXPECT_EQ(digest(helper.path()), before);

    // A folder where the file should be.
    QFile::remove(helper.path());
    QDir().mkpath(helper.path());
    try {
        helper.database();
        ADD_FAILURE() << "opened a folder";
    } catch (const SqlError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(helper.path()).isDir());
    QDir(helper.path()).removeRecursively();

    // Locked by another process for longer than the busy timeout: a clear failure, then it works.
    helper.database();
    helper.close();
    auto other = SqlConnection::open(helper.path());
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    ProductsRepository repository(helper, Clock::system());
    QElapsedTimer timer;
    timer.start();
    Product p;
    p.name = QStringLiteral("Waiting");
    EXPECT_THROW(repository.addProduct(p), SqlError);
    EXPECT_LT(timer.elapsed(), 15000); // it gives up, it does not hang
    other->exec(QStringLiteral("COMMIT"));
    EXPECT_GT(repository.addProduct(p), 0);
}
