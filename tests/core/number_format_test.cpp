#include "core/utils/number_format.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberFormat, TwoDecimalsRoundExactHalvesAwayFromZero)
{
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
        const QString text = NumberFormat::fixed2(huge);
        EXPECT_TRUE(text.endsWith(QStringLiteral(".00"))) << text.toStdString();
    }
}

TEST(NumberFormat, ShortestFormKeepsAFractionalPart)
{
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
