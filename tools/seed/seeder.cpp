#include "seed/seeder.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_transaction.h"
#include "core/utils/date_time_text.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/invoice_model.h"
#include "shop/products/product_model.h"

#include <QStringList>

#include <random>
#include <vector>

namespace {

const char *const kWords[] = {"Toned",  "Milk", "Rice",  "Basmati", "Soap", "Atta",    "Dal",
                              "Ghee",   "Tea",  "Oil",   "Sugar",   "Salt", "Biscuit", "Namkeen",
                              "Paneer", "Curd", "Bread", "Jaggery", "Poha", "Besan"};
const char *const kNames[] = {"Ramesh Kumar",   "Sita Devi",    "Anil Sharma",  "Priya Singh", "राजेश गुप्ता",
                              "Mohammed Irfan", "Kavita Joshi", "Suresh Patel", "Deepa Nair",  "अमित वर्मा"};

} // namespace

void seedDatabase(DatabaseHelper &database, const SeedOptions &options)
{
    SqlConnection &db = database.database();
    std::mt19937 random(options.seed);
    const auto pick = [&random](int below) { return int(random() % quint32(below)); };

    std::vector<Product> products;
    products.reserve(size_t(options.products));
    const QDateTime start = options.end.addDays(-options.days);
    {
        SqlTransaction transaction(db);
        for (int i = 0; i < options.products; ++i) {
            Product p;
            p.name = QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(kWords[pick(20)]), QLatin1String(kWords[pick(20)]))
                         .arg(i + 1);
            p.hsnCode = QString::number(1000 + pick(9000));
            p.sellingPrice = 5 + pick(200000) / 100.0;
            p.purchasePrice = p.sellingPrice * 0.8;
            p.discountPercentage = pick(4) == 0 ? double(pick(3) * 5) : 0.0;
            static const double rates[] = {0, 5, 12, 18, 28};
            p.gstPercentage = rates[pick(5)];
            p.stockQuantity = 50 + pick(500);
            p.id = db.insert(QStringLiteral("products"), p.toMap(start));
            products.push_back(p);
        }
        transaction.commit();
    }

    const qint64 spanMs = start.msecsTo(options.end);
    const qint64 step = qMax<qint64>(1, spanMs / qMax<qint64>(1, options.invoices));
    constexpr qint64 kBatch = 20000;
    for (qint64 written = 0; written < options.invoices;) {
        SqlTransaction transaction(db);
        const qint64 batchEnd = qMin(options.invoices, written + kBatch);
        for (; written < batchEnd; ++written) {
            const QDateTime at = start.addMSecs(written * step + pick(int(qMax<qint64>(1, step / 2))));
            const int lineCount = 1 + pick(10);
            // The invoice's figures are the sums of its lines' as the counter stores them, so
            // the history's list and an invoice's details read the same.
            CartState cart;
            for (int l = 0; l < lineCount; ++l) {
                const Product &p = products[size_t(pick(int(products.size())))];
                cart.items.append(InvoiceItem::priced(p, 1 + pick(5)));
            }
            Invoice figures;
            figures.setFigures(cart.figures());
            const QList<InvoiceItem> &lines = cart.items;
            const bool named = pick(3) == 0;
            SqlValue name = named ? SqlValue(QString::fromUtf8(kNames[pick(10)])) : SqlValue(QString());
            SqlValue phone = named && pick(2) == 0
                ? SqlValue(QStringLiteral("98%1").arg(pick(100000000), 8, 10, QLatin1Char('0')))
                : SqlValue(QString());
            SqlQuery invoice = db.prepare(
                QStringLiteral("INSERT INTO invoices (invoice_number, customer_id, customer_name, customer_phone, "
                               "subtotal, cgst, sgst, total, payment_mode, created_at) "
                               "VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("INV-%1").arg(at.toMSecsSinceEpoch()), name, phone, figures.subtotal, figures.cgst,
                 figures.sgst, figures.total, pick(5) < 3 ? QStringLiteral("Cash") : QStringLiteral("UPI"),
                 DateTimeText::format(at)});
            invoice->step();
            const qint64 invoiceId = db.lastInsertId();
            for (const InvoiceItem &item : lines) {
                SqlQuery line = db.prepare(
                    QStringLiteral("INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, "
                                   "gst_amount, total, product_name, hsn_code, gst_percentage) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {invoiceId, item.productId, item.quantity, item.price, item.discount, item.gstAmount, item.total,
                     item.productName, item.hsnCode, item.gstPercentage});
                line->step();
            }
        }
        transaction.commit();
        if (options.progress)
            options.progress(written, options.invoices);
    }
}
