/*
 * Checks the SQLite layer from the bottom up: prepared statements and their reuse, typed reads and
 * writes through a repository, then the invoice list that reports read. The tests put rows in with
 * plain SQL or insertInvoice, so they can store values the repositories would not write, and read
 * them back through the repositories. Mismatched kinds are expected to surface as RowError and
 * refused statements as SqlError.
 */
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "shop/products/products_repository.h"
#include "shop/reports/reports_repository.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

namespace {

// The name is an SqlValue so that a caller can store NULL as well as an empty string. No
// customer_id is given, so an invoice read back has none.
qint64 insertInvoice(SqlConnection &db, const QString &number, const SqlValue &name, const QString &createdAt,
                     const QString &mode = QStringLiteral("Cash"))
{
    return db.insert(QStringLiteral("invoices"),
                     Row{{QStringLiteral("invoice_number"), number},
                         {QStringLiteral("customer_name"), name},
                         {QStringLiteral("customer_phone"), QString()},
                         {QStringLiteral("subtotal"), 200.0},
                         {QStringLiteral("cgst"), 16.2},
                         {QStringLiteral("sgst"), 16.2},
                         {QStringLiteral("total"), 212.4},
                         {QStringLiteral("payment_mode"), mode},
                         {QStringLiteral("created_at"), createdAt}});
}

} // namespace

TEST(SqlStatements, AreReusedAndANestedRunOfTheSameSqlGetsItsOwn)
{
    TestPlatform t;
    SqlConnection &db = t.database.database();
    db.exec(QStringLiteral("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (3)"));
    const QString sql = QStringLiteral("SELECT v FROM n WHERE v >= ? ORDER BY v");
    qint64 pairs = 0;
    {
        SqlQuery outer = db.prepare(sql, {qint64(2)});
        // Only the address is kept, to show that the inner query runs on a different statement
        // while this one is mid-step.
        const SqlStatement *first = &*outer;
        while (outer->step()) {
            SqlQuery inner = db.prepare(sql, {qint64(1)});
            EXPECT_NE(&*inner, first);
            while (inner->step())
                ++pairs;
        }
    }
    // The outer run yields 2 and 3, and each of them runs the inner query over 1, 2 and 3, so 2 x
    // 3 = 6. Sharing one statement would rebind and restart the outer loop.
    EXPECT_EQ(pairs, 6);
    // Handed back reset and unbound: the next run starts from the first row.
    EXPECT_EQ(db.query(sql, {qint64(3)}).size(), 1u);
    // A leftover binding of 3 would give one row here instead of three.
    EXPECT_EQ(db.query(sql, {qint64(1)}).size(), 3u);
}

TEST(SqlStatements, TypedReadsRefuseOtherKindsAndBrokenTextIsNotStored)
{
    TestPlatform t;
    SqlConnection &db = t.database.database();
    // Another program wrote a blob where a name belongs.
    db.exec(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                           "stock_quantity, created_at) VALUES (X'414243', 1.0, 2.0, 5.0, 1, 'x')"));
    ProductsRepository repository(t.database, t.clock);
    try {
        repository.getAllProducts();
        ADD_FAILURE() << "a blob was read as a name";
    } catch (const RowError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Column \"name\" holds a blob where text is expected"));
    }
    // The untyped read still returns the cell, since SQLite keeps a blob as it is even in a text
    // column.
    EXPECT_EQ(sqlValueKind(db.query(QStringLiteral("SELECT name FROM products")).front().cells().front().second),
              QStringLiteral("a blob"));

    // Half of a surrogate pair, which has no valid UTF-8 form.
    const QString lone = QStringLiteral("Tea ") + QChar(0xD83D) + QStringLiteral(" pack");
    Product p;
    p.name = lone;
    EXPECT_THROW(repository.addProduct(p), SqlError);
    // The one row is the blob inserted above; the refused product left nothing behind.
    EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM products")).size(), 1u);
    p.name = QStringLiteral("Tea 🍵 pack"); // a whole pair is fine
    EXPECT_NO_THROW(repository.addProduct(p));
}

TEST(InvoiceList, ReadsEveryInvoiceNewestFirstWithItsValuesAndKinds)
{
    TestPlatform t;
    SqlConnection &db = t.database.database();
    // Inserted in the order January, March, February, so neither insertion order nor its reverse
    // matches the expected INV-2, INV-3, INV-1.
    insertInvoice(db, QStringLiteral("INV-1"), QStringLiteral("दूध वाले"), QStringLiteral("2025-01-02T10:00:00.000"));
    insertInvoice(db, QStringLiteral("INV-2"), SqlValue(), QStringLiteral("2025-03-04T09:30:00.120457"),
                  QStringLiteral("UPI"));
    insertInvoice(db, QStringLiteral("INV-3"), QString(), QStringLiteral("2025-02-01T08:00:00.000"));
    ReportsRepository repository(t.database);
    const InvoiceList::Ptr list = repository.getRecentInvoices();
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->invoiceNumber(0), QStringLiteral("INV-2"));
    EXPECT_EQ(list->invoiceNumber(1), QStringLiteral("INV-3"));
    EXPECT_EQ(list->invoiceNumber(2), QStringLiteral("INV-1"));
    // A NULL name and an empty one stay distinct: row 0 was stored as SqlValue(), row 1 as
    // QString().
    EXPECT_TRUE(list->customerName(0).isNull());
    EXPECT_FALSE(list->customerName(1).isNull());
    EXPECT_TRUE(list->customerName(1).isEmpty());
    EXPECT_EQ(list->customerName(2), QStringLiteral("दूध वाले"));
    EXPECT_EQ(list->paymentMode(0), QStringLiteral("UPI"));
    EXPECT_EQ(list->paymentMode(1), QStringLiteral("Cash"));
    // The stored text keeps all six fractional digits, while QDateTime holds milliseconds, so the
    // parsed time below ends in 120.
    EXPECT_EQ(list->createdAtText(0), QByteArrayView("2025-03-04T09:30:00.120457"));
    EXPECT_EQ(list->createdAt(2), QDateTime(QDate(2025, 1, 2), QTime(10, 0)));

    // One row as the invoice the screens and documents take.
    const Invoice first = list->invoice(0);
    EXPECT_EQ(first.invoiceNumber, QStringLiteral("INV-2"));
    EXPECT_FALSE(first.customerName.has_value());
    EXPECT_FALSE(first.customerId.has_value());
    EXPECT_EQ(first.total, 212.4);
    EXPECT_EQ(first.paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2025, 3, 4), QTime(9, 30, 0, 120)));
    EXPECT_EQ(list->invoice(1).customerName, std::optional<QString>(QString()));

    // A value of the wrong kind ends the read with a clear error.
    db.exec(QStringLiteral("UPDATE invoices SET total = 'lots' WHERE invoice_number = 'INV-3'"));
    // SQLite accepts the update because a column's type does not bind its values: text that is no
    // number stays text.
    EXPECT_THROW(repository.getRecentInvoices(), RowError);
}
