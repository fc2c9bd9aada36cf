/*
 * Pins down how amounts become text, how typed text becomes numbers, and how paise are rounded,
 * added and subtracted. Most tests walk a local table of inputs and exact expected results,
 * streaming the input into the assertion so that a failure names its row. The checks are
 * non-fatal, so the rows after a failing one still run. No state passes between the tests.
 */
#include "core/utils/number_format.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

TEST(NumberFormat, TwoDecimalsRoundExactHalvesAwayFromZero)
{
    // A half counts only when the double holds it exactly. 0.125 does and gives 0.13; 2.675 is
    // stored slightly below its decimal spelling and gives 2.67, while 0.005 is stored slightly
    // above and gives 0.01. A negative that rounds to zero loses its sign, as -0.001 shows.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {120, "120.00"},  {0.125, "0.13"},     {2.675, "2.67"},         {-0.125, "-0.13"},
        {1.005, "1.00"},  {0.375, "0.38"},     {12345.625, "12345.63"}, {1234.5, "1234.50"},
        {-0.001, "0.00"}, {0, "0.00"},         {99.995, "100.00"},      {1e15 + 0.125, "1000000000000000.13"},
        {9.995, "9.99"},  {-99.875, "-99.88"}, {0.005, "0.01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::fixed2(c.value), QString::fromLatin1(c.text)) << c.value;
    // Huge whole numbers, where eight times the value no longer fits a double.
    for (const double huge : {2.25e307, 2.5e307, 1e308, -1e308, 0x1p53 + 2}) {
        // 2.25e307 times eight is 1.8e308, just past the largest double, so scaling up to look for
        // a half would give infinity.
        const QString text = NumberFormat::fixed2(huge);
        EXPECT_TRUE(text.endsWith(QStringLiteral(".00"))) << text.toStdString();
    }
}

TEST(NumberFormat, ShortestFormKeepsAFractionalPart)
{
    // Whole values keep ".0"; others get as many digits as it takes to read back as the same
    // double, seventeen for 0.1 + 0.2.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {120, "120.0"}, {99.5, "99.5"}, {18, "18.0"}, {0.1 + 0.2, "0.30000000000000004"}, {-2.5, "-2.5"}, {0, "0.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::shortest(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Listed amounts: the shortest form of the amount rounded to the paisa, no float noise.
TEST(NumberFormat, ListedAmountsAreShortestToThePaisa)
{
    // Rounding to two decimals comes first, then the shortest spelling. Near 1e15 doubles lie
    // 0.125 apart, so a single decimal, .2, is enough to identify .25.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {452.601, "452.6"},
        {311.58879, "311.59"},
        {2795.7131600000002, "2795.71"},
        {3 * 11.8, "35.4"},
        {212.4, "212.4"},
        {120, "120.0"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {0.004999, "0.0"},
        {124600.0, "124600.0"},
        {1e15 + 0.25, "1000000000000000.2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::shortestPaisa(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(NumberFormat, TypedNumbersAreReadLeniently)
{
    const struct
    {
        const char *text;
        double decimal;
        // Zero also stands for unreadable text, so the result alone cannot tell the two apart. A
        // fraction is not truncated: "12.5" gives 0, not 12. Twenty nines fit a double but not a
        // qint64, hence 1e20 beside 0.
        qint64 whole;
    } cases[] = {
        {"12.5", 12.5, 0}, {"12", 12, 12},  {" 7 ", 7, 7},      {"abc", 0, 0},
        {"", 0, 0},        {"NaN", 0, 0},   {"Infinity", 0, 0}, {"-Infinity", 0, 0},
        {"1e999", 0, 0},   {"-3", -3, -3},  {"1e3", 1000, 0},   {"99999999999999999999", 1e20, 0},
        {"१२", 0, 0},      {"12abc", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NumberFormat::parseDecimal(QString::fromUtf8(c.text)), c.decimal) << c.text;
        EXPECT_EQ(NumberFormat::parseWhole(QString::fromUtf8(c.text)), c.whole) << c.text;
    }
}

// Money is written one way: the rupee sign, Indian grouping, two decimals.
TEST(NumberFormat, MoneyHasTheRupeeSignIndianGroupingAndTwoDecimals)
{
    // The last three rupee digits form one group and those before them go in twos: 12990000 paise
    // is 129900 rupees, written 1,29,900. A minus goes before the rupee sign.
    const struct
    {
        qint64 paisa;
        const char *text;
    } cases[] = {
        {0, "₹0.00"},
        {1, "₹0.01"},
        {62550, "₹625.50"},
        {99999, "₹999.99"},
        {100000, "₹1,000.00"},
        {12990000, "₹1,29,900.00"},
        {1000000000, "₹1,00,00,000.00"},
        {-2200, "-₹22.00"},
        {-12345678, "-₹1,23,456.78"},
        // The most negative figure keeps every digit (no overflow).
        {std::numeric_limits<qint64>::min(), "-₹92,23,37,20,36,85,47,758.08"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::rupeesFromPaisa(c.paisa), QString::fromUtf8(c.text)) << c.paisa;
    EXPECT_EQ(NumberFormat::rupees(625.5), QStringLiteral("₹625.50"));
    EXPECT_EQ(NumberFormat::rupees(0.125), QStringLiteral("₹0.13"));
    EXPECT_EQ(NumberFormat::groupedPaisa(279571), QStringLiteral("2,795.71"));
}

// What a person types into a number field: taken as meant, or refused with the reason.
TEST(NumberFormat, TypedFiguresAreTakenAsMeantOrRefusedWithTheReason)
{
    const struct
    {
        const char *typed;
        // No value with an empty reason means nothing was typed; no value with a reason means the
        // text was refused.
        std::optional<double> value;
        const char *why;
    } cases[] = {
        {"1,299", 1299, ""},
        {"₹1,299.50", 1299.5, ""},
        {"₹ 1,29,900", 129900, ""},
        {"Rs. 45", 45, ""},
        {"rs45.5", 45.5, ""},
        {"18%", 18, ""},
        {" 12.5 % ", 12.5, ""},
        {".5", 0.5, ""},
        {"-50", -50, ""},
        {"₹-50", -50, ""},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"abc", std::nullopt, "\"abc\" is not a number."},
        {"1,,299", std::nullopt, "\"1,,299\" is not a number."},
        {",5", std::nullopt, "\",5\" is not a number."},
        {"1.2.3", std::nullopt, "\"1.2.3\" is not a number."},
        {"1e308", std::nullopt, "\"1e308\" is not a number."},
        {"NaN", std::nullopt, "\"NaN\" is not a number."},
        {"0x1A", std::nullopt, "\"0x1A\" is not a number."},
        {"12%%", std::nullopt, "\"12%%\" is not a number."},
    };
    for (const auto &c : cases) {
        // Fresh for each row, so a reason left by a refused row cannot leak into the next.
        QString why;
        EXPECT_EQ(NumberFormat::readTyped(QString::fromUtf8(c.typed), &why), c.value) << c.typed;
        EXPECT_EQ(why, QString::fromUtf8(c.why)) << c.typed;
    }
    // Well-formed digits, but past the double range of about 1.8e308, so the refusal is about
    // size; "1e308" above is refused for its notation.
    const QString huge = QString(400, QLatin1Char('9'));
    QString why;
    EXPECT_EQ(NumberFormat::readTyped(huge, &why), std::nullopt);
    EXPECT_TRUE(why.endsWith(QStringLiteral("is too large.")));
    EXPECT_EQ(NumberFormat::plain(28), QStringLiteral("28"));
    EXPECT_EQ(NumberFormat::plain(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(NumberFormat::plain(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(NumberFormat::plain(-0.0), QStringLiteral("0"));
}

// Paise rounded once, an exact half away from zero; an amount no whole number of paise can hold
// saturates rather than wrapping.
TEST(NumberFormat, PaiseRoundOnceAndNeverWrap)
{
    EXPECT_EQ(NumberFormat::roundPaisa(47.5L), 48);
    EXPECT_EQ(NumberFormat::roundPaisa(-47.5L), -48);
    // A hair under the half still counts as a half: 0.0000001 short goes up, 0.01 short goes down.
    EXPECT_EQ(NumberFormat::roundPaisa(47.4999999L), 48);
    EXPECT_EQ(NumberFormat::roundPaisa(47.49L), 47);
    EXPECT_EQ(NumberFormat::roundPaisa(1.19261e71L), std::numeric_limits<qint64>::max());
    // Rounding saturates at minus the maximum, one above the qint64 minimum, whereas the sums
    // below clamp to the minimum itself.
    EXPECT_EQ(NumberFormat::roundPaisa(-1.19261e71L), -std::numeric_limits<qint64>::max());
    EXPECT_EQ(NumberFormat::roundPaisa(std::numeric_limits<long double>::infinity()), 0);

    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    EXPECT_EQ(NumberFormat::addPaisa(19800, -1), 19799);
    EXPECT_EQ(NumberFormat::addPaisa(largest, 1), largest);
    EXPECT_EQ(NumberFormat::addPaisa(-largest, -largest), smallest);
    EXPECT_EQ(NumberFormat::subtractPaisa(19800, -largest), largest);
    EXPECT_EQ(NumberFormat::subtractPaisa(-2, largest), smallest);
    EXPECT_EQ(NumberFormat::subtractPaisa(0, smallest), largest);
    // Exactly the maximum, so nothing is clamped here, while the line above overshoots by one.
    // Negating the minimum first would overflow.
    EXPECT_EQ(NumberFormat::subtractPaisa(-1, smallest), largest);
    EXPECT_EQ(NumberFormat::subtractPaisa(-5, 7), -12);
    EXPECT_EQ(NumberFormat::paisaText(smallest), QStringLiteral("-92233720368547758.08"));
}
