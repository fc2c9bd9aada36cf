// Reprint documents of random stored invoices and lines: read as the history reads them, then
// laid out. A PDF, or AppError for a missing amount.
#include "services/invoice_document.h"

#include <QDateTime>

#include <cstdint>
#include <cstring>

namespace {

// Hands out the fuzzer's bytes as typed values, front to back. After the input runs out, byte()
// and number() give 0 and text() is empty, so a short input still fills a whole document.
struct Reader
{
    const std::uint8_t *data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    double number()
    {
        double v = 0;
        if (at + 8 <= size)
            std::memcpy(&v, data + at, 8);
        // Advances even when fewer than 8 bytes were left, so at can pass size; byte() and text()
        // compare the two before they read.
        at += 8;
        // Random bits can spell NaN or infinity; those become 1.
        return std::isfinite(v) ? v : 1;
    }
    QString text()
    {
        const std::size_t n = std::min<std::size_t>(byte() % 120, size > at ? size - at : 0);
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;
        return s;
    }
    SqlValue value()
    {
        // A spent input gives byte 0, so the columns not yet filled become null.
        switch (byte() % 4) {
        case 0:
            return SqlValue();
        case 1:
            return number();
        case 2:
            return qint64(byte());
        default:
            return text();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader in{data, size};
    static const char *const layouts[] = {"Thermal", "Thermal58", "A4", "A5"};
    const QString layout = QString::fromLatin1(layouts[in.byte() % 4]);
    Row invoice;
    for (const char *column : {"invoice_number", "customer_name", "customer_phone", "subtotal", "cgst", "sgst", "total",
                               "payment_mode", "created_at"})
        invoice.set(QString::fromLatin1(column), in.value());
    // 0 to 39 lines, so an invoice without lines is tried too.
    std::vector<Row> items(in.byte() % 40);
    for (Row &item : items)
        for (const char *column : {"product_name", "quantity", "price", "discount", "gst_amount", "total"})
            item.set(QString::fromLatin1(column), in.value());
    const ShopDetails shop{in.text(), in.text(), in.text(), in.text(), in.text()};
    try {
        Invoice typed = Invoice::fromMap(invoice);
        for (const Row &item : items)
            typed.items.append(InvoiceItem::fromMap(item));
        // The fixed time keeps the clock out of the result, so an input that fails can be
        // replayed.
        const QByteArray pdf = InvoiceDocument::reprint(layout, typed, shop, QDateTime::fromMSecsSinceEpoch(0));
        if (!pdf.startsWith("%PDF"))
            __builtin_trap();
    } catch (const AppError &) {
    } catch (const std::exception &) {
        // A value of the wrong kind is refused by the row readers.
    }
    return 0;
}
