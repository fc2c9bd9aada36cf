// Rows of any shape read into products: a value or RowError, nothing else.
#include "shop/products/product_model.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The modulo 9 below must match the number of names here.
    static const char *const columns[] = {"id",
                                          "name",
                                          "hsn_code",
                                          "purchase_price",
                                          "selling_price",
                                          "discount_percentage",
                                          "gst_percentage",
                                          "stock_quantity",
                                          "created_at"};
    Row row;
    std::size_t at = 0;
    // A record is a column byte, a kind byte and up to 8 value bytes. With 12 bytes the first
    // record takes 10 and the second has an empty value.
    while (at + 2 <= size) {
        const QString column = QString::fromLatin1(columns[data[at] % 9]);
        const int kind = data[at + 1] % 5;
        at += 2;
        // Zeroed so that a short last value still gives a defined integer and double.
        std::uint8_t raw[8] = {};
        const std::size_t n = std::min<std::size_t>(8, size - at);
        std::memcpy(raw, data + at, n);
        at += n;
        qint64 integer = 0;
        double decimal = 0;
        std::memcpy(&integer, raw, 8);
        // The same 8 bytes are copied as raw bits, not converted, so NaN and infinities reach the
        // row as well.
        std::memcpy(&decimal, raw, 8);
        switch (kind) {
        case 0:
            row.set(column, SqlValue());
            break;
        case 1:
            row.set(column, integer);
            break;
        case 2:
            row.set(column, decimal);
            break;
        case 3:
            // Length n rather than 8 keeps the zero padding out of the text and the blob.
            row.set(column, QString::fromUtf8(reinterpret_cast<const char *>(raw), qsizetype(n)));
            break;
        default:
            row.set(column, QByteArray(reinterpret_cast<const char *>(raw), qsizetype(n)));
            break;
        }
    }
    // Just RowError is caught: another exception escapes and stops the fuzzer as a finding.
    try {
        const Product p = Product::fromMap(row);
        p.toMap(QDateTime::fromMSecsSinceEpoch(0));
    } catch (const RowError &) {
    }
    return 0;
}
