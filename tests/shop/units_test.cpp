#include "shop/billing/invoice_figures.h"
#include "shop/billing/invoice_item.h"
#include "shop/products/product_model.h"
#include "shop/products/units.h"

#include <gtest/gtest.h>

#include <cmath>

// What a cashier types for a line's quantity, read in the line's unit or refused with the reason.
TEST(Units, TypedQuantitiesAreReadInTheLinesUnit)
{
    const struct
    {
        const char *typed, *unit;
        double quantity; // -1: refused
        const char *why;
    } cases[] = {
        {"1.25", "kg", 1.25, ""},
        {"750g", "kg", 0.75, ""},
        {" 750 g ", "kg", 0.75, ""},
        {"0.3334", "kg", 0.333, ""},
        {"1,5", "l", 1.5, ""},
        {"250ml", "l", 0.25, ""},
        {"2kg", "g", 2000, ""},
        {"2", "pcs", 2, ""},
        {"1.5", "pcs", -1, "are whole"},
        {"1.5", "dozen", -1, "are whole"},
        {"750g", "l", -1, "does not convert"},
        {"0", "kg", -1, "above zero"},
        {"0.0004", "kg", -1, "above zero"},
        {"abc", "kg", -1, "such as"},
        {"", "kg", -1, "such as"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QString why;
        const auto read = Units::readTyped(QString::fromUtf8(c.typed), QString::fromLatin1(c.unit), &why);
        if (c.quantity < 0) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.why))) << why.toStdString();
        } else {
            ASSERT_TRUE(read) << why.toStdString();
            EXPECT_EQ(*read, c.quantity);
        }
    }
    EXPECT_EQ(Units::text(1.25, QStringLiteral("kg")), QStringLiteral("1.250 kg"));
    EXPECT_EQ(Units::text(2, QStringLiteral("pcs")), QStringLiteral("2 pcs"));
    EXPECT_EQ(Units::text(0.1 + 0.2, QStringLiteral("l")), QStringLiteral("0.300 l"));
    EXPECT_EQ(Units::stockText(12, QStringLiteral("pcs")), QStringLiteral("12 Units"));
    EXPECT_EQ(Units::uqc(QStringLiteral("kg")), QStringLiteral("KGS"));
    EXPECT_EQ(Units::uqc(QStringLiteral("pair")), QStringLiteral("PRS"));
    EXPECT_EQ(Units::thousandths(1.005), 1005);
    // A damaged figure saturates instead of overflowing, and stays for the checks to refuse.
    EXPECT_EQ(Units::thousandths(-3.0425e307), qint64(-9.0e15));
    EXPECT_EQ(Units::thousandths(std::nan("")), 0);
    EXPECT_EQ(Units::held(1e300), 1e300);
    EXPECT_FALSE(ProductRules::stockProblem(Units::held(1e300), QStringLiteral("kg")).isEmpty());
}

namespace {

// A product sold in the unit at the price, with its discount and GST rates.
Product sold(const char *unit, double price, double discount, double gst)
{
    Product p;
    p.id = 1;
    p.unit = QString::fromLatin1(unit);
    p.sellingPrice = price;
    p.discountPercentage = discount;
    p.gstPercentage = gst;
    return p;
}

} // namespace

// The worked examples with decimal quantities: each line's taxable value and tax rounded to
// the paisa once, from the unrounded line.
TEST(Units, MeasuredLinesArePricedToThePaisa)
{
    const struct
    {
        double price, discount, gst, quantity;
        qint64 taxable, cgst, total; // paise
    } cases[] = {
        {80, 0, 5, 1.25, 10000, 250, 10500}, // 1.25 kg at ₹80 with 5 %
        {80, 0, 5, 0.333, 2664, 67, 2798}, // 26.64 taxable; 0.666 of CGST
        {46, 0, 5, 1.25, 5750, 144, 6038}, // 57.50 of rice at ₹46/kg
        {120, 10, 18, 0.75, 8100, 729, 9558}, // 108 after 10 % off, 0.750 kg
    };
    for (const auto &c : cases) {
        const Product p = sold("kg", c.price, c.discount, c.gst);
        const LineFigures line = LineFigures::of(InvoiceItem::priced(p, c.quantity));
        EXPECT_EQ(line.taxable, c.taxable) << c.quantity;
        EXPECT_EQ(line.cgst, c.cgst) << c.quantity;
        EXPECT_EQ(line.total(), c.total) << c.quantity;
    }
}

// A bag whose price the scale printed comes to that price to the paisa, whatever the rate and
// the discount: the tax is worked back from it, half by half, and the taxable value is the rest.
// At ₹46/kg with 5 %, ₹57.50 is 1.190 kg, which by its weight would come to ₹57.48.
TEST(Units, APrintedPriceIsTheLinesAmountToThePaisa)
{
    const struct
    {
        double price, discount, gst, quantity;
        qint64 amount, taxable, cgst, discounted; // paise
    } cases[] = {
        {46, 0, 0, 1.25, 5750, 5750, 0, 0}, // ₹57.50 of rice at ₹46/kg
        {46, 0, 5, 1.19, 5750, 5476, 137, 0}, // 5750 x 5 / 210 = 136.90 each half
        {120, 10, 18, 0.75, 9558, 8100, 729, 900}, // the same as by weight
        {95, 0, 12, 0.333, 3545, 3165, 190, 0}, // 3545 x 12 / 224 = 189.91
    };
    for (const auto &c : cases) {
        const Product p = sold("kg", c.price, c.discount, c.gst);
        const InvoiceItem item = InvoiceItem::printed(p, c.quantity, c.amount);
        const LineFigures line = LineFigures::of(item);
        EXPECT_EQ(line.total(), c.amount) << c.amount;
        EXPECT_EQ(line.taxable, c.taxable) << c.amount;
        EXPECT_EQ(line.cgst, c.cgst) << c.amount;
        EXPECT_EQ(line.sgst, c.cgst) << c.amount;
        EXPECT_EQ(line.discount, c.discounted) << c.amount;
        EXPECT_EQ(line.gross - line.discount, line.taxable) << c.amount;
        // Stored and read back, the line still comes to the printed price.
        const InvoiceItem read = InvoiceItem::fromMap(item.toMap(1));
        EXPECT_EQ(read.amount, item.amount);
        EXPECT_EQ(LineFigures::of(read).total(), c.amount);
    }
    Row damaged = InvoiceItem::printed(Product{}, 1, 100).toMap(1);
    damaged.set(QStringLiteral("amount"), -5.0);
    EXPECT_THROW(InvoiceItem::fromMap(damaged), RowError);
}

// The price to the customer, tax included, may not exceed the MRP; the form says by how much.
TEST(Units, APriceAboveTheMrpIsRefusedByHowMuch)
{
    Product p;
    p.name = QStringLiteral("Biscuits");
    p.sellingPrice = 10;
    p.gstPercentage = 18;
    p.mrp = 11.80;
    EXPECT_EQ(p.valueProblem(), QString());
    p.mrp = 11;
    EXPECT_TRUE(p.valueProblem().contains(QStringLiteral("₹0.80 above the MRP of ₹11.00")))
        << p.valueProblem().toStdString();
    p.discountPercentage = 10; // 10.62 with GST
    EXPECT_EQ(p.valueProblem(), QString());
    // As the bill reads it: ₹95 at 5 % is 2.375 of CGST and of SGST, 2.38 each, so ₹99.76.
    Product rice;
    rice.name = QStringLiteral("Rice");
    rice.sellingPrice = 95;
    rice.gstPercentage = 5;
    rice.mrp = 99.75;
    EXPECT_EQ(rice.customerPricePaisa(), 9976);
    EXPECT_TRUE(rice.valueProblem().contains(QStringLiteral("₹0.01 above"))) << rice.valueProblem().toStdString();
    p.scaleCode = QStringLiteral("1234");
    EXPECT_TRUE(p.valueProblem().contains(QStringLiteral("5 digits"))) << p.valueProblem().toStdString();
    p.scaleCode = QStringLiteral("01234");
    p.unit = QStringLiteral("kilo");
    EXPECT_TRUE(p.valueProblem().contains(QStringLiteral("\"kilo\" is not one"))) << p.valueProblem().toStdString();
    EXPECT_TRUE(ProductRules::stockProblem(2.5, QStringLiteral("pcs")).contains(QStringLiteral("whole")));
    EXPECT_EQ(ProductRules::stockProblem(2.5, QStringLiteral("kg")), QString());
}

// A scale's code in the product's unit: grams for kg, the printed price over the price to the
// customer of a kilogram (₹57.50 at ₹46/kg is 1.250 kg); never for a product counted whole.
TEST(Units, AScalesCodeIsAQuantityInTheProductsUnit)
{
    Product rice;
    rice.name = QStringLiteral("Rice");
    rice.unit = QStringLiteral("kg");
    rice.sellingPrice = 46;
    const struct
    {
        const char *unit;
        double gst;
        bool price;
        qint64 value;
        double quantity; // -1: refused
    } cases[] = {
        {"kg", 0, false, 1250, 1.25}, {"g", 0, false, 1250, 1250},
        {"kg", 0, true, 5750, 1.25},  {"kg", 5, true, 5750, 1.19}, // 57.50 / 48.30
        {"pcs", 0, false, 1250, -1},  {"kg", 0, false, 0, -1},
    };
    for (const auto &c : cases) {
        Product p = rice;
        p.unit = QString::fromLatin1(c.unit);
        p.gstPercentage = c.gst;
        QString why;
        const auto quantity = p.scaledQuantity({QStringLiteral("00042"), c.value, c.price}, &why);
        if (c.quantity < 0) {
            EXPECT_FALSE(quantity) << c.unit;
            EXPECT_FALSE(why.isEmpty());
        } else {
            ASSERT_TRUE(quantity) << why.toStdString();
            EXPECT_EQ(*quantity, c.quantity) << c.unit << " " << c.value;
        }
    }
}
