#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/utils/date_time_text.h"
#include "core/utils/shop_details_helper.h"
#include "shop/billing/invoice_model.h"
#include "shop/products/product_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Row productRow()
{
    return Row{{QStringLiteral("id"), qint64(7)},
               {QStringLiteral("name"), QStringLiteral("Toned Milk 1L")},
               {QStringLiteral("hsn_code"), QStringLiteral("0401")},
               {QStringLiteral("purchase_price"), 0.0},
               {QStringLiteral("selling_price"), 60.0},
               {QStringLiteral("discount_percentage"), 2.5},
               {QStringLiteral("gst_percentage"), 5.0},
               {QStringLiteral("stock_quantity"), qint64(12)},
               {QStringLiteral("created_at"), QStringLiteral("2025-12-14T21:05:00.000")}};
}

} // namespace

TEST(ProductModel, ReadsARow)
{
    const Product p = Product::fromMap(productRow());
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.name, QStringLiteral("Toned Milk 1L"));
    EXPECT_EQ(p.hsnCode, QStringLiteral("0401"));
    EXPECT_EQ(p.sellingPrice, 60.0);
    EXPECT_EQ(p.discountPercentage, 2.5);
    EXPECT_EQ(p.gstPercentage, 5.0);
    EXPECT_EQ(p.stockQuantity, 12);
}

TEST(ProductModel, OptionalColumnsDefault)
{
    Row row = productRow();
    row.set(QStringLiteral("hsn_code"), SqlValue());
    row.set(QStringLiteral("discount_percentage"), SqlValue());
    row.set(QStringLiteral("id"), SqlValue());
    Product p = Product::fromMap(row);
    EXPECT_EQ(p.hsnCode, QString());
    EXPECT_EQ(p.discountPercentage, 0.0);
    EXPECT_FALSE(p.id.has_value());

    Row without;
    const Row full = productRow();
    for (const auto &[column, value] : full.cells()) {
        if (column != QStringLiteral("discount_percentage") && column != QStringLiteral("hsn_code"))
            without.set(column, value);
    }
    p = Product::fromMap(without);
    EXPECT_EQ(p.discountPercentage, 0.0);
    EXPECT_TRUE(p.hsnCode.isEmpty());
}

TEST(ProductModel, RefusesValuesOfTheWrongKind)
{
    const struct
    {
        const char *column;
        SqlValue value;
    } cases[] = {
        {"selling_price", qint64(60)},
        {"purchase_price", SqlValue()},
        {"gst_percentage", QStringLiteral("18")},
        {"discount_percentage", qint64(0)},
        {"stock_quantity", QStringLiteral("12")},
        {"name", SqlValue()},
        {"stock_quantity", SqlValue()},
        {"mrp", QStringLiteral("99")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        Row row = productRow();
        row.set(QString::fromLatin1(c.column), c.value);
        EXPECT_THROW(Product::fromMap(row), RowError);
    }
}

TEST(ProductModel, MapsToItsColumnsInOrder)
{
    Product p = Product::fromMap(productRow());
    p.hsnCode = QString();
    p.barcode = QStringLiteral(" 8901030865278 ");
    const Row row = p.toMap(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)));
    QStringList names;
    for (const auto &cell : row.cells())
        names << cell.first;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("hsn_code"),
                           QStringLiteral("purchase_price"), QStringLiteral("selling_price"),
                           QStringLiteral("discount_percentage"), QStringLiteral("gst_percentage"),
                           QStringLiteral("stock_quantity"), QStringLiteral("created_at"), QStringLiteral("barcode"),
                           QStringLiteral("unit"), QStringLiteral("mrp"), QStringLiteral("scale_code")}));
    EXPECT_EQ(row.text(QStringLiteral("hsn_code")), QStringLiteral(""));
    // A barcode is kept without the spaces around it; none is NULL, so any number of products
    // can be without one.
    EXPECT_EQ(row.text(QStringLiteral("barcode")), QStringLiteral("8901030865278"));
    EXPECT_EQ(Product::fromMap(row).barcode, QStringLiteral("8901030865278"));
    p.barcode = QStringLiteral("  ");
    EXPECT_TRUE(p.toMap(QDateTime::currentDateTime()).isNull(QStringLiteral("barcode")));
    EXPECT_EQ(row.text(QStringLiteral("created_at")), QStringLiteral("2024-03-05T14:07:09.123"));
    p.id.reset();
    EXPECT_TRUE(p.toMap(QDateTime::currentDateTime()).isNull(QStringLiteral("id")));
}

TEST(DateTimeText, WritesAndReadsTheStoredForm)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    EXPECT_EQ(DateTimeText::format(moment), QStringLiteral("2024-03-05T14:07:09.123"));
    EXPECT_EQ(DateTimeText::format(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("2024-03-05T14:07:09.000"));
    EXPECT_EQ(DateTimeText::parse(QStringLiteral("2024-03-05T14:07:09.123")), moment);
    EXPECT_EQ(DateTimeText::parse(QStringLiteral("2024-03-05T14:07:09.123456")), moment);
    EXPECT_FALSE(DateTimeText::parse(QStringLiteral("yesterday")).isValid());
}

TEST(InvoiceModel, MapsInvoiceAndLineRows)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-1");
    invoice.customerName = QString();
    invoice.subtotal = 100;
    invoice.cgst = 9;
    invoice.sgst = 9;
    invoice.total = 113;
    invoice.paymentMode = QStringLiteral("UPI");
    invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(21, 5));
    const Row row = invoice.toMap();
    EXPECT_EQ(row.cells().size(), 17u);
    EXPECT_TRUE(row.isNull(QStringLiteral("id")));
    EXPECT_TRUE(row.isNull(QStringLiteral("customer_id")));
    EXPECT_EQ(row.text(QStringLiteral("customer_name")), QString());
    EXPECT_TRUE(row.isNull(QStringLiteral("customer_phone")));
    EXPECT_EQ(row.text(QStringLiteral("created_at")), QStringLiteral("2025-12-14T21:05:00.000"));

    const InvoiceItem item{3,
                           QStringLiteral("Soap"),
                           2,
                           50.0,
                           5.0,
                           18.0,
                           16.2,
                           106.2,
                           QStringLiteral("3401"),
                           QStringLiteral("pcs"),
                           std::nullopt,
                           std::nullopt};
    const Row line = item.toMap(41);
    QStringList names;
    for (const auto &cell : line.cells())
        names << cell.first;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("invoice_id"), QStringLiteral("product_id"), QStringLiteral("quantity"),
                           QStringLiteral("price"), QStringLiteral("discount"), QStringLiteral("gst_amount"),
                           QStringLiteral("total"), QStringLiteral("product_name"), QStringLiteral("hsn_code"),
                           QStringLiteral("gst_percentage"), QStringLiteral("unit"), QStringLiteral("mrp"),
                           QStringLiteral("amount"), QStringLiteral("igst")}));
    EXPECT_EQ(line.real(QStringLiteral("discount")), 5.0);
    EXPECT_TRUE(line.isNull(QStringLiteral("igst")));
    // The line keeps its product as sold, and reads back the same.
    Row stored = line;
    stored.set(QStringLiteral("product_id"), qint64(3));
    EXPECT_EQ(InvoiceItem::fromMap(stored), item);
    // Sold to another state, it keeps its IGST: the whole rate on 90.00 taxable, 16.20.
    InvoiceItem inter = item;
    inter.interState = true;
    Row interRow = inter.toMap(41);
    EXPECT_EQ(interRow.real(QStringLiteral("igst")), 16.2);
    interRow.set(QStringLiteral("product_id"), qint64(3));
    EXPECT_EQ(InvoiceItem::fromMap(interRow), inter);

    // The buyer, the place of supply, the IGST and the kind of bill read back as written.
    Invoice b2b = invoice;
    b2b.customerGstin = QStringLiteral("27AAPFU0939F1ZV");
    b2b.customerAddress = QStringLiteral("Plot 4, MIDC, Pune");
    b2b.customerState = QStringLiteral("27");
    b2b.placeOfSupply = QStringLiteral("27");
    b2b.cgst = b2b.sgst = 0;
    b2b.igst = 18;
    b2b.billOfSupply = true;
    EXPECT_EQ(Invoice::fromMap(b2b.toMap()), b2b);
    // A row of an older bill has none of them: the shop's own state, no IGST, a tax invoice.
    const QStringList later{QStringLiteral("customer_gstin"), QStringLiteral("customer_address"),
                            QStringLiteral("customer_state"), QStringLiteral("place_of_supply"),
                            QStringLiteral("igst"),           QStringLiteral("bill_of_supply")};
    Row older;
    const Row full = invoice.toMap();
    for (const auto &[column, value] : full.cells()) {
        if (!later.contains(column))
            older.set(column, value);
    }
    const Invoice read = Invoice::fromMap(older);
    EXPECT_FALSE(read.customerGstin);
    EXPECT_TRUE(read.placeOfSupply.isEmpty());
    EXPECT_EQ(read.igst, 0);
    EXPECT_FALSE(read.billOfSupply);
}

TEST(ShopDetailsHelper, GetSaveAndReplace)
{
    QTemporaryDir dir;
    DatabaseHelper database(dir.path());
    EXPECT_EQ(ShopDetailsHelper::getDetails(database), ShopDetails{});
    EXPECT_TRUE(database.database().query(QStringLiteral("SELECT * FROM shop_profile")).empty());

    ShopDetailsHelper::saveDetails(database, QStringLiteral("Gupta Stores"), QStringLiteral("R. Gupta"),
                                   QStringLiteral("12 MG Road, Pune"), QStringLiteral("98765 43210"),
                                   QStringLiteral("27ABCDE1234F1Z5"));
    EXPECT_EQ(ShopDetailsHelper::getDetails(database).name, QStringLiteral("Gupta Stores"));

    ShopDetailsHelper::saveDetails(database, QStringLiteral("गुप्ता स्टोर्स"), QString(), QStringLiteral(""),
                                   QStringLiteral("0"), QStringLiteral("\"quoted\""));
    const ShopDetails saved = ShopDetailsHelper::getDetails(database);
    EXPECT_EQ(saved,
              (ShopDetails{QStringLiteral("गुप्ता स्टोर्स"), QString(), QString(), QStringLiteral("0"),
                           QStringLiteral("\"quoted\"")}));
    const auto rows = database.database().query(QStringLiteral("SELECT * FROM shop_profile"));
    ASSERT_EQ(rows.size(), 1u);
    // Empty texts stay texts, not NULL.
    EXPECT_FALSE(rows[0].isNull(QStringLiteral("owner_name")));
}
