#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/errors/app_error.h"
#include "shop/products/products_repository.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

namespace {

Product product(const QString &name, double price = 60, qint64 stock = 10)
{
    Product p;
    p.name = name;
    p.sellingPrice = price;
    p.gstPercentage = 5;
    p.stockQuantity = stock;
    return p;
}

class ProductsRepositoryTest : public ::testing::Test
{
protected:
    TestPlatform t;
    ProductsRepository repository{t.database, t.clock};
};

} // namespace

TEST_F(ProductsRepositoryTest, ListsNewestFirst)
{
    EXPECT_TRUE(repository.getAllProducts().isEmpty());
    const qint64 first = repository.addProduct(product(QStringLiteral("Toned Milk 1L")));
    const qint64 second = repository.addProduct(product(QStringLiteral("Bread")));
    EXPECT_GT(second, first);
    const auto all = repository.getAllProducts();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, second);
    EXPECT_EQ(all[1].name, QStringLiteral("Toned Milk 1L"));
}

TEST_F(ProductsRepositoryTest, UpdateKeepsTheIdAndRewritesCreatedAt)
{
    const qint64 id = repository.addProduct(product(QStringLiteral("Soap")));
    t.clock.time = t.clock.time.addDays(3);
    Product changed = repository.getAllProducts().front();
    changed.sellingPrice = 45.5;
    changed.hsnCode = QStringLiteral("3401");
    EXPECT_EQ(repository.updateProduct(changed), 1);

    const auto all = repository.getAllProducts();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].id, id);
    EXPECT_EQ(all[0].sellingPrice, 45.5);
    const auto rows = t.database.database().query(QStringLiteral("SELECT created_at FROM products"));
    EXPECT_EQ(rows[0].text(QStringLiteral("created_at")), QStringLiteral("2025-12-17T21:05:00.000"));
}

TEST_F(ProductsRepositoryTest, ProductOnAnInvoiceCannotBeDeleted)
{
    const qint64 sold = repository.addProduct(product(QStringLiteral("Sold")));
    const qint64 unsold = repository.addProduct(product(QStringLiteral("Unsold")));
    addInvoiceLine(t.database, sold);
    try {
        repository.deleteProduct(sold);
        ADD_FAILURE() << "deleted a product that is on an invoice";
    } catch (const ProductInUseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("This product is on saved invoices, so it cannot be deleted."));
    }
    EXPECT_EQ(repository.deleteProduct(unsold), 1);
    EXPECT_EQ(repository.deleteProduct(unsold), 0);
    ASSERT_EQ(repository.getAllProducts().size(), 1);
    EXPECT_EQ(repository.getAllProducts().front().id, sold);
}

TEST_F(ProductsRepositoryTest, AwkwardValuesRoundTrip)
{
    const QList<Product> odd{
        product(QString(10000, QLatin1Char('x'))),
        product(QStringLiteral("Chai ☕ 🍵"), 0, 0),
        product(QStringLiteral("O'Brien's \"Best\"; DROP TABLE products; --")),
        product(QStringLiteral("दूध (टोंड) १ लीटर"), 0.1 + 0.2),
    };
    for (const Product &p : odd)
        repository.addProduct(p);
    const auto newestFirst = repository.getAllProducts();
    std::vector<Product> all(newestFirst.begin(), newestFirst.end());
    std::reverse(all.begin(), all.end());
    ASSERT_EQ(qsizetype(all.size()), odd.size());
    for (int i = 0; i < odd.size(); ++i) {
        Product expected = odd[i];
        expected.id = all[size_t(i)].id;
        EXPECT_EQ(all[size_t(i)], expected) << i;
    }
}

// Whatever saves a product meets the same rules as the form: the impossible is refused with
// its reason and nothing is written. Stock below zero is kept through an edit (sales make it).
TEST_F(ProductsRepositoryTest, ImpossibleFiguresAreRefusedWithTheirReason)
{
    const auto with = [](auto change) {
        Product p = product(QStringLiteral("Amul Butter 500g"));
        change(p);
        return p;
    };
    const struct
    {
        Product product;
        const char *reason;
    } cases[] = {
        {with([](Product &p) { p.sellingPrice = -50; }), "A price cannot be below zero."},
        {with([](Product &p) { p.sellingPrice = 1e308; }), "A price can be at most ₹10,00,00,000.00."},
        {with([](Product &p) { p.sellingPrice = std::nan(""); }), "A price can be at most ₹10,00,00,000.00."},
        {with([](Product &p) { p.gstPercentage = 500; }),
         "GST is charged at 0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28 or 40 %: 500 % is not a GST rate."},
        {with([](Product &p) { p.gstPercentage = 7; }),
         "GST is charged at 0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28 or 40 %: 7 % is not a GST rate."},
        {with([](Product &p) { p.discountPercentage = 150; }), "A discount is from 0 to 100 %."},
        {with([](Product &p) { p.discountPercentage = -1; }), "A discount is from 0 to 100 %."},
        {with([](Product &p) { p.stockQuantity = -3; }), "Stock cannot be below zero."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            repository.addProduct(c.product);
            ADD_FAILURE() << "saved";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Amul Butter 500g was not saved: ") + QString::fromUtf8(c.reason));
        }
    }
    EXPECT_EQ(repository.getAllProducts().size(), 0);

    // Sold below zero, then edited: the stock it has is kept.
    Product sold = product(QStringLiteral("Amul Butter 500g"), 285, 0);
    sold.id = repository.addProduct(sold);
    t.database.connection().exec(QStringLiteral("UPDATE products SET stock_quantity = -1"));
    sold.stockQuantity = -1;
    sold.gstPercentage = 40;
    EXPECT_EQ(repository.updateProduct(sold), 1);
    EXPECT_EQ(repository.getAllProducts().front().gstPercentage, 40);
}

// A barcode names one product: another product cannot take it, by adding or by editing, and
// the refusal names the product that has it. The holder itself can be saved with it.
TEST_F(ProductsRepositoryTest, ABarcodeBelongsToOneProduct)
{
    Product soap = product(QStringLiteral("Lux Soap"));
    soap.barcode = QStringLiteral("8901030865278");
    soap.id = repository.addProduct(soap);
    Product other = product(QStringLiteral("Other"));
    other.id = repository.addProduct(other);
    EXPECT_EQ(repository.updateProduct(soap), 1);

    Product copy = product(QStringLiteral("Copy"));
    copy.barcode = QStringLiteral(" 8901030865278 ");
    other.barcode = soap.barcode;
    for (const Product &taker : {copy, other}) {
        SCOPED_TRACE(taker.name.toStdString());
        try {
            if (taker.id)
                repository.updateProduct(taker);
            else
                repository.addProduct(taker);
            ADD_FAILURE() << "the barcode was taken twice";
        } catch (const BarcodeTakenError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The barcode 8901030865278 already belongs to \"Lux Soap\"."));
        }
    }
    EXPECT_EQ(repository.getAllProducts().size(), 2);
}
