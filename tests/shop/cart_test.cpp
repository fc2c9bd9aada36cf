#include "services/state_providers.h"
#include "shop/billing/buyer.h"
#include "support/test_platform.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

Product product(qint64 id, double price, double discount, double gst, qint64 stock,
                const QString &name = QStringLiteral("Item"))
{
    Product p;
    p.id = id;
    p.name = name;
    p.sellingPrice = price;
    p.discountPercentage = discount;
    p.gstPercentage = gst;
    p.stockQuantity = stock;
    return p;
}

class CartTest : public ::testing::Test
{
protected:
    TestPlatform t;
    CartNotifier &cart = t.container->read(cartProvider);
    const CartState &state() const { return cart.state(); }
};

} // namespace

TEST(CartPricing, WorkedExamplesToTheLastDigit)
{
    const struct
    {
        double price, discount, gst;
        qint64 quantity;
        double unitDiscount, gstAmount, total;
    } cases[] = {
        {100, 10, 18, 2, 10.0, 32.4, 212.4},
        // (5 / 100) * 99.99, (99.99 - d) * 3, (t * 12) / 100, t + g: the exact doubles of that order.
        {99.99, 5, 12, 3, (5.0 / 100) * 99.99, ((99.99 - (5.0 / 100) * 99.99) * 3 * 12) / 100,
         (99.99 - (5.0 / 100) * 99.99) * 3 + ((99.99 - (5.0 / 100) * 99.99) * 3 * 12) / 100},
        {100, 100, 18, 1, 100.0, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        const InvoiceItem item = InvoiceItem::priced(product(7, c.price, c.discount, c.gst, 10), c.quantity);
        EXPECT_EQ(item.discount, c.unitDiscount) << c.price;
        EXPECT_EQ(item.gstAmount, c.gstAmount) << c.price;
        EXPECT_EQ(item.total, c.total) << c.price;
        EXPECT_EQ(item.price, c.price);
        EXPECT_EQ(item.productId, 7);
    }
    // The second example with its figures written out.
    const InvoiceItem second = InvoiceItem::priced(product(1, 99.99, 5, 12, 10), 3);
    EXPECT_NEAR(second.discount, 4.9995, 1e-12);
    EXPECT_NEAR(second.total - second.gstAmount, 284.9715, 1e-9);
    EXPECT_NEAR(second.gstAmount, 34.19658, 1e-9);
    EXPECT_NEAR(second.total, 319.16808, 1e-9);
}

// A stored line no paisa figure can hold (only a damaged file has one) makes figures at the
// limits of what they hold, never figures of the other sign.
TEST(BillFigures, AmountsBeyondAnyFigureStopAtTheLimits)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    InvoiceItem huge = InvoiceItem::priced(product(1, 100, 0, 18, 10), 1);
    huge.price = -1e300;
    Invoice bill;
    bill.items = {InvoiceItem::priced(product(2, 100, 0, 18, 10), 1), huge, huge};
    bill.total = 198;
    const InvoiceFigures f = bill.figures();
    EXPECT_EQ(f.taxable, std::numeric_limits<qint64>::min());
    EXPECT_EQ(f.lines, std::numeric_limits<qint64>::min());
    EXPECT_EQ(f.roundOff, 0);
    EXPECT_EQ(f.grand(), std::numeric_limits<qint64>::min());

    huge.price = 1e300;
    huge.gstPercentage = 300;
    huge.mrp = 1e300;
    const InvoiceFigures up = InvoiceFigures::of({huge, huge}, true);
    EXPECT_EQ(up.subtotal, largest);
    EXPECT_EQ(up.gst(), largest);
    EXPECT_EQ(up.grand(), largest);
    EXPECT_EQ(up.roundOff, 0);
}

TEST_F(CartTest, SumsStartEmptyAndFollowTheLines)
{
    EXPECT_EQ(state().figures().grand(), 0);
    cart.addProduct(product(1, 100, 10, 18, 5));
    cart.addProduct(product(1, 100, 10, 18, 5));
    const InvoiceFigures f = state().figures();
    EXPECT_EQ(f.subtotal, 20000);
    EXPECT_EQ(f.discount, 2000);
    EXPECT_EQ(f.gst(), 3240);
    EXPECT_EQ(f.grand(), 21240);
    EXPECT_EQ(f.roundOff, 0);
    // Rounding to the rupee is kept when the cart empties.
    cart.setRoundToRupee(true);
    EXPECT_EQ(state().figures().roundOff, -40);
    EXPECT_EQ(state().figures().grand(), 21200);
    cart.clearCart();
    EXPECT_TRUE(state().roundToRupee);
}

TEST_F(CartTest, AddingStaysWithinStockExceptTheFirstUnit)
{
    const Product three = product(1, 10, 0, 5, 3);
    for (int i = 0; i < 5; ++i)
        cart.addProduct(three);
    ASSERT_EQ(state().items.size(), 1);
    EXPECT_EQ(state().items[0].quantity, 3);

    const Product none = product(2, 10, 0, 5, 0);
    cart.addProduct(none);
    cart.addProduct(none);
    ASSERT_EQ(state().items.size(), 2);
    EXPECT_EQ(state().items[1].quantity, 1);
}

TEST_F(CartTest, DecreaseRepricesAndRemovesAndIgnoresUnknownProducts)
{
    const Product discounted = product(1, 100, 10, 18, 10);
    for (int i = 0; i < 3; ++i)
        cart.addProduct(discounted);
    cart.decreaseProduct(discounted);
    EXPECT_EQ(state().items[0].quantity, 2);
    EXPECT_EQ(state().items[0].total, InvoiceItem::priced(discounted, 2).total);

    // A price change in the catalogue reprices the whole line at the next click.
    Product dearer = discounted;
    dearer.sellingPrice = 150;
    cart.decreaseProduct(dearer);
    EXPECT_EQ(state().items[0].price, 150.0);
    EXPECT_EQ(state().items[0].total, InvoiceItem::priced(dearer, 1).total);

    QSignalSpy changes(&cart, &CartNotifier::changed);
    const CartState before = state();
    cart.decreaseProduct(product(99, 1, 0, 0, 1));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(state(), before);

    cart.decreaseProduct(dearer);
    EXPECT_TRUE(state().items.isEmpty());
}

TEST_F(CartTest, LinesKeepTheirOrderAndModeStaysUntilClear)
{
    cart.updatePaymentMode(QStringLiteral("UPI"));
    cart.updateCustomer(QStringLiteral("Asha"), QStringLiteral("98450"));
    const Product a = product(1, 10, 0, 0, 9, QStringLiteral("A"));
    const Product b = product(2, 20, 0, 0, 9, QStringLiteral("B"));
    const Product c = product(3, 30, 0, 0, 9, QStringLiteral("C"));
    cart.addProduct(a);
    cart.addProduct(b);
    cart.addProduct(c);
    cart.addProduct(a); // a changed line keeps its place
    cart.decreaseProduct(b);
    ASSERT_EQ(state().items.size(), 2);
    EXPECT_EQ(state().items[0].productName, QStringLiteral("A"));
    EXPECT_EQ(state().items[0].quantity, 2);
    EXPECT_EQ(state().items[1].productName, QStringLiteral("C"));
    EXPECT_EQ(state().paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(state().customerName, QStringLiteral("Asha"));

    cart.removeProduct(1);
    ASSERT_EQ(state().items.size(), 1);
    cart.clearCart();
    EXPECT_EQ(state(), CartState{});
    EXPECT_EQ(state().paymentMode, QStringLiteral("Cash"));
}

// A buyer in another state pays IGST at the whole rate, rounded once per line: a line's CGST
// and SGST are each rounded, so IGST can differ from their sum by a paisa. The shop's own
// state, or no state given, is CGST and SGST again.
TEST_F(CartTest, ABuyerInAnotherStatePaysIgstAtTheWholeRate)
{
    cart.setShop(QStringLiteral("23"), false);
    // 10.15 at 5%: 0.2538 each half rounds to 0.25 (0.50 in all); the whole 0.5075 to 0.51.
    cart.addProduct(product(1, 10.15, 0, 5, 9));
    cart.addWeighed(product(2, 100, 0, 18, 9), 0.5, 5900); // a printed ₹59.00 at 18%
    EXPECT_EQ(state().figures().cgst, 25 + 450);
    EXPECT_EQ(state().figures().igst, 0);
    EXPECT_FALSE(state().interState());

    cart.updateBuyer(QStringLiteral(" 27aapfu0939f1zv "), QStringLiteral("Pune"), QStringLiteral("27"));
    EXPECT_EQ(state().customerGstin, QStringLiteral("27AAPFU0939F1ZV"));
    EXPECT_EQ(state().placeOfSupply(), QStringLiteral("27"));
    const InvoiceFigures inter = state().figures();
    EXPECT_EQ(inter.cgst + inter.sgst, 0);
    EXPECT_EQ(inter.igst, 51 + 900); // the bag's 59.00 holds 9.00 of IGST
    EXPECT_EQ(inter.taxable, 1015 + 5000);
    EXPECT_EQ(inter.grand(), 1015 + 51 + 5900);
    // A line added now is priced for the same place.
    cart.addProduct(product(3, 100, 0, 12, 9));
    EXPECT_TRUE(state().items.back().interState);

    cart.updateBuyer(QString(), QString(), QString());
    EXPECT_EQ(state().figures().igst, 0);
    EXPECT_EQ(state().figures().cgst, 25 + 450 + 600);
    // The shop's state stays when the cart empties; the buyer goes with the bill.
    cart.updateBuyer(QString(), QString(), QStringLiteral("27"));
    cart.clearCart();
    EXPECT_EQ(state().shopState, QStringLiteral("23"));
    EXPECT_TRUE(state().customerState.isEmpty());
}

// Under the composition scheme the bill charges no tax; leaving it prices the lines from the
// catalogue again.
TEST_F(CartTest, TheCompositionSchemeChargesNoTax)
{
    const Product soap = product(1, 50, 10, 18, 9);
    const auto catalogue = [&soap](qint64 id) -> std::optional<Product> {
        return id == soap.id ? std::optional<Product>(soap) : std::nullopt;
    };
    cart.addProduct(soap);
    cart.addProduct(soap);
    EXPECT_EQ(state().figures().gst(), 1620);
    cart.setShop(QStringLiteral("23"), true, catalogue);
    EXPECT_EQ(state().figures().gst(), 0);
    EXPECT_EQ(state().figures().grand(), 9000);
    EXPECT_EQ(state().items[0].gstPercentage, 0);
    cart.addProduct(product(2, 10, 0, 5, 9));
    EXPECT_EQ(state().figures().gst(), 0);
    cart.setShop(QStringLiteral("23"), false, catalogue);
    // The soap is priced again; the other product is not in this catalogue and stays as it was.
    EXPECT_EQ(state().figures().gst(), 1620);
}

TEST(BuyerRules, WhatABillMustCarryAboutItsBuyer)
{
    const auto cartOf = [](double price, const char *gstin, const char *name, const char *address,
                           const char *stateCode) {
        CartState cart;
        cart.items = {InvoiceItem::priced(product(1, price, 0, 18, 9), 1)};
        cart.customerGstin = QString::fromLatin1(gstin);
        cart.customerName = QString::fromLatin1(name);
        cart.customerAddress = QString::fromLatin1(address);
        cart.customerState = QString::fromLatin1(stateCode);
        return cart;
    };
    const struct
    {
        const char *what;
        CartState cart;
        const char *said; // empty: the bill may go
    } cases[] = {
        {"a small bill, no buyer", cartOf(49999.99, "", "", "", ""), ""},
        {"₹50,000 taxable, no details", cartOf(50000, "", "", "", ""), "name, address, state"},
        {"₹50,000 taxable, no address", cartOf(50000, "", "Ravi", "", "27"), "give their address"},
        {"₹50,000 taxable, all given", cartOf(50000, "", "Ravi", "Pune", "27"), ""},
        {"a GSTIN with a typing mistake", cartOf(10, "27AAPFU0939F1ZW", "Ravi", "", ""), "does not match"},
        {"a GSTIN without a name", cartOf(10, "27AAPFU0939F1ZV", "", "", ""), "carries their name"},
        {"a GSTIN of another state", cartOf(10, "27AAPFU0939F1ZV", "Ravi", "", "23"), "27-Maharashtra"},
        {"a GSTIN with its name", cartOf(60000, "27AAPFU0939F1ZV", "Ravi", "", "27"), ""},
    };
    CartState scheme = cartOf(10, "", "", "", "27");
    scheme.shopState = QStringLiteral("23");
    scheme.composition = true;
    EXPECT_TRUE(Buyer::problem(scheme).contains(QStringLiteral("cannot sell to a buyer in another state")));
    scheme.customerState = QStringLiteral("23");
    EXPECT_EQ(Buyer::problem(scheme), QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = Buyer::problem(c.cart);
        if (!*c.said)
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.said))) << why.toStdString();
    }
    EXPECT_EQ(Buyer::stateChoices().size(), 38);
    EXPECT_EQ(Buyer::stateChoices()[26], QStringLiteral("27-Maharashtra"));
}

// A bill is paid exactly: in one mode for the whole of it (cash handed over at least the bill),
// or in parts that come to it to the paisa, change only from cash. What a cashier types for an
// amount is read as they mean it, or refused with the reason.
TEST_F(CartTest, ABillIsPaidExactlyInOneModeOrInParts)
{
    cart.addProduct(product(1, 1000, 0, 0, 9));
    ASSERT_EQ(state().figures().grand(), 100000);
    EXPECT_EQ(state().paymentProblem(), QString());
    EXPECT_EQ(state().payments(), (QList<Payment>{Payment{Payments::kCash, 100000, std::nullopt}}));
    cart.setCashTendered(150000);
    EXPECT_EQ(Payments::change(state().payments()), 50000);
    cart.setCashTendered(99999);
    EXPECT_TRUE(state().paymentProblem().contains(QStringLiteral("less than the cash part ₹1,000.00")));
    cart.updatePaymentMode(Payments::kUpi); // the cash handed over goes with the cash
    EXPECT_EQ(state().cashTendered, std::nullopt);
    EXPECT_EQ(state().paymentProblem(), QString());

    const struct
    {
        const char *what;
        QList<Payment> parts;
        const char *said; // empty: paid
    } cases[] = {
        {"cash and UPI", {{Payments::kCash, 70000, 100000}, {Payments::kUpi, 30000, std::nullopt}}, ""},
        {"three modes",
         {{Payments::kCash, 1, std::nullopt},
          {Payments::kUpi, 1, std::nullopt},
          {Payments::kCard, 99998, std::nullopt}},
         ""},
        {"short",
         {{Payments::kCash, 70000, std::nullopt}, {Payments::kUpi, 29999, std::nullopt}},
         "₹0.01 of the bill's ₹1,000.00 is still to pay"},
        {"over",
         {{Payments::kCash, 70000, std::nullopt}, {Payments::kCard, 30001, std::nullopt}},
         "₹0.01 more than the bill's"},
        {"a zero part",
         {{Payments::kCash, 0, std::nullopt}, {Payments::kUpi, 100000, std::nullopt}},
         "each part must be above ₹0.00"},
        {"change by card", {{Payments::kCard, 100000, 120000}}, "Only cash gives change"},
        {"an unknown mode", {{QStringLiteral("Cheque"), 100000, std::nullopt}}, "\"Cheque\" is not a payment mode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cart.setParts(c.parts);
        const QString why = state().paymentProblem();
        if (*c.said == '\0')
            EXPECT_EQ(why, QString());
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.said))) << why.toStdString();
    }
    EXPECT_TRUE(Payments::problem({}, 100000).contains(QStringLiteral("No payment is given")));
    cart.setParts({}); // no parts: the whole bill in cash again
    EXPECT_EQ(state().paymentMode, Payments::kCash);
    cart.setParts({{Payments::kCash, 100000, std::nullopt}});
    cart.clearCart();
    EXPECT_EQ(state(), CartState{});

    const struct
    {
        const char *typed;
        std::optional<qint64> paisa;
        const char *said;
    } typed[] = {
        {"2000", 200000, ""},
        {"₹1,500.50", 150050, ""},
        {" 1,29,900 ", 12990000, ""},
        {"", std::nullopt, ""},
        {"-5", std::nullopt, "below ₹0.00"},
        {"10.005", std::nullopt, "fraction of a paisa"},
        {"abc", std::nullopt, "abc"},
    };
    for (const auto &c : typed) {
        SCOPED_TRACE(c.typed);
        QString why;
        EXPECT_EQ(Payments::readAmount(QString::fromUtf8(c.typed), &why), c.paisa);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.said))) << why.toStdString();
    }
}
