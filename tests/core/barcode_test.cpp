#include "core/utils/barcode.h"
#include "core/utils/scale_barcode.h"

#include <QSet>

#include <gtest/gtest.h>

// EAN-13, EAN-8 and UPC-A codes must carry their check digit; other printable codes are taken
// as they are; spaces and control characters never are.
TEST(BarcodeTest, CheckDigitsAreVerifiedWhereTheCodeHasOne)
{
    const struct
    {
        const char *code;
        bool good;
        const char *kind;
    } cases[] = {
        {"4006381333931", true, "EAN-13"},
        {"5901234123457", true, "EAN-13"},
        {"4006381333932", false, "EAN-13"},
        {"96385074", true, "EAN-8"},
        {"96385075", false, "EAN-8"},
        {"036000291452", true, "UPC-A"},
        {"036000291453", false, "UPC-A"},
        {"12345", true, ""},
        {"ABC-1234/x", true, ""},
        {"400638133393", false, "UPC-A"},
        {"", true, ""},
        {"12 34", false, ""},
        {"12\t34", false, ""},
    };
    for (const auto &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(Barcode::problem(code).isEmpty(), c.good) << c.code << ": " << Barcode::problem(code).toStdString();
        EXPECT_EQ(Barcode::kind(code), QString::fromLatin1(c.kind)) << c.code;
    }
    // The message says what the last digit should be.
    EXPECT_TRUE(Barcode::problem(QStringLiteral("4006381333932")).contains(QStringLiteral("should be 1")));
    EXPECT_FALSE(Barcode::problem(QString(65, QLatin1Char('7'))).isEmpty());
}

// Codes a shop gives its loose goods lie in the in-store range 20-29, are valid EAN-13s and
// differ for different numbers.
TEST(BarcodeTest, InStoreCodesAreValidAndUnique)
{
    QSet<QString> seen;
    for (int prefix : {0, 5, 9}) {
        for (qint64 number : {qint64(0), qint64(1), qint64(42), qint64(9'999'999'999)}) {
            const QString code = Barcode::inStoreEan13(prefix, number);
            EXPECT_EQ(code.size(), 13);
            EXPECT_EQ(code.left(2), QStringLiteral("2%1").arg(prefix));
            EXPECT_TRUE(Barcode::problem(code).isEmpty()) << code.toStdString();
            EXPECT_FALSE(seen.contains(code));
            seen.insert(code);
        }
    }
}

// A weighing scale's codes in both default layouts: the item code and the grams or paise are
// read out; a wrong check digit is said, never guessed; other codes are not the scale's.
TEST(ScaleBarcodeTest, BothLayoutsAreReadAndAWrongCheckDigitIsSaid)
{
    const struct
    {
        const char *code;
        bool read, price;
        const char *item;
        qint64 value;
        const char *why;
    } cases[] = {
        {"2100042012509", true, false, "00042", 1250, ""}, // 1,250 g
        {"2300042057504", true, true, "00042", 5750, ""}, // ₹57.50
        {"2100042012508", false, false, "", 0, "wrong check digit (8 where 9 belongs)"},
        {"2300042057500", false, false, "", 0, "wrong check digit"},
        {"8901030865278", false, false, "", 0, ""}, // a maker's EAN-13
        {"2200042012500", false, false, "", 0, ""}, // a prefix no layout has
        {"210004201250", false, false, "", 0, ""}, // twelve digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        QString why;
        const auto read = ScaleBarcode::read(QString::fromLatin1(c.code), ScaleBarcode::defaults(), &why);
        ASSERT_EQ(read.has_value(), c.read);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        if (c.read) {
            EXPECT_EQ(read->itemCode, QString::fromLatin1(c.item));
            EXPECT_EQ(read->value, c.value);
            EXPECT_EQ(read->price, c.price);
        }
    }
    // A layout of its own: prefix 25, a 4-digit item code and 6 digits of grams.
    const std::vector<ScaleBarcode::Layout> own{{QStringLiteral("25"), 4, 6, false}};
    const auto read = ScaleBarcode::read(QStringLiteral("2500420012501"), own, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->itemCode, QStringLiteral("0042"));
    EXPECT_EQ(read->value, 1250);
    EXPECT_FALSE(ScaleBarcode::problem({QStringLiteral("19"), 5, 5, false}).isEmpty());
    EXPECT_FALSE(ScaleBarcode::problem({QStringLiteral("21"), 5, 4, false}).isEmpty());
}
