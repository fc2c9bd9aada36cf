#include "shop/billing/invoice_series.h"

#include <gtest/gtest.h>

// The year runs from 1 April to 31 March; a prefix is 1 to 3 letters, kept in capitals.
TEST(InvoiceSeries, TheYearAndThePrefixMakeTheStem)
{
    const struct
    {
        QDate date;
        const char *year;
    } years[] = {{QDate(2026, 3, 31), "25-26"},
                 {QDate(2026, 4, 1), "26-27"},
                 {QDate(2026, 12, 17), "26-27"},
                 {QDate(2099, 12, 31), "99-00"},
                 {QDate(2100, 1, 1), "99-00"}};
    for (const auto &y : years)
        EXPECT_EQ(InvoiceSeries::financialYear(y.date), QString::fromLatin1(y.year)) << y.year;
    EXPECT_EQ(InvoiceSeries::stem(QStringLiteral(" qm "), QDate(2026, 4, 1)), QStringLiteral("QM/26-27/"));
    for (const char *good : {"QM", "a", "ABC"})
        EXPECT_EQ(InvoiceSeries::problem(QString::fromUtf8(good)), QString()) << good;
    for (const char *bad : {"", "ABCD", "Q1", "Q-M", "क", "Q M"})
        EXPECT_FALSE(InvoiceSeries::problem(QString::fromUtf8(bad)).isEmpty()) << bad;
}
