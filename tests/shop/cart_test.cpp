#include "services/state_providers.h"
#include "support/test_platform.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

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
