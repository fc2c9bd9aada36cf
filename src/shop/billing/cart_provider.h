#pragma once

#include "shop/billing/cart_state.h"
#include "shop/billing/sale_checkout.h"
#include "shop/products/product_model.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>

// The cart at the counter, its line pricing and its checkout. Lives on the UI thread.
class CartNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartNotifier)

public:
    // onRecorded hears each sale as soon as it is in the database (for the figures);
    // afterSale runs once a recorded sale has left the counter, before the cart empties (the
    // catalogue is read again for its stock).
    CartNotifier(std::shared_ptr<SaleCheckout> checkout, std::function<void(const Invoice &)> onRecorded,
                 std::function<void()> afterSale);

    const CartState &state() const { return _state; }

    // What adding a unit came to: added; added although the product has no stock (the first
    // unit always goes in); or not added, the line holding all there is.
    enum class Added { Yes, OutOfStock, AllInStockTaken };
    // One more unit; beyond the first only while the line stays within the product's stock.
    Added addProduct(const Product &product);
    // The line at a quantity typed for it: no more than the product's stock (one unit even
    // with none); nought or less takes the line away. AllInStockTaken when it was held to the
    // stock. A product without a line gets one.
    Added setQuantity(const Product &product, double quantity);
    // A weighed bag: its quantity added to the product's line whole, as the scale weighed it
    // (the bag is in hand); OutOfStock when the line then holds more than the stock. With the
    // amount the scale printed (paise, tax included), the line comes to exactly that.
    Added addWeighed(const Product &product, double quantity, std::optional<qint64> amount = std::nullopt);
    // One unit less; a line of one unit goes.
    void decreaseProduct(const Product &product);
    // Takes the product's whole line away; nothing happens when it has none.
    void removeProduct(qint64 productId);
    void updateCustomer(const QString &name, const QString &phone);
    // The buyer's GSTIN, address and state code as typed for the invoice; a state other than
    // the shop's makes every line's tax IGST.
    void updateBuyer(const QString &gstin, const QString &address, const QString &stateCode);
    // The shop's state code and scheme, from its profile. Under the composition scheme lines
    // carry no tax; when the scheme changes, the lines are priced again from the catalogue as
    // found by findProduct (a line whose product it does not find stays as it was).
    void setShop(const QString &stateCode, bool composition,
                 const std::function<std::optional<Product>(qint64)> &findProduct = {});
    // The whole bill in one mode: Cash, UPI or Card. The split parts go; the cash handed
    // over stays only for cash.
    void updatePaymentMode(const QString &mode);
    // The cash handed over for a bill paid in cash (paise); none: not typed.
    void setCashTendered(std::optional<qint64> paisa);
    // The bill paid in these parts; an empty list pays it in cash again.
    void setParts(const QList<Payment> &parts);
    void clearCart();
    // Puts back a bill kept while the data was read again (the shop server came back): its
    // lines, customer and mode as they were; the rounding stays this cart's.
    void restore(CartState bill);
    // Whether bills are rounded to the nearest rupee; kept when the cart empties.
    void setRoundToRupee(bool on);

    // Records the sale and prints it; once it is recorded, reloads the catalogue and empties
    // the cart, so it can never be recorded twice. Never fails: the result tells what happened.
    QFuture<CheckoutResult> checkout();

signals:
    void changed();

private:
    // Prices one line, in double precision and without rounding, at the cart's place of
    // supply and scheme.
    InvoiceItem _calculateItem(const Product &product, double quantity) const;
    InvoiceItem _printedItem(const Product &product, double quantity, qint64 amount) const;
    // The lines with their tax split as the cart's place of supply has it.
    static QList<InvoiceItem> placed(QList<InvoiceItem> items, bool interState);
    void setState(CartState state);

    std::shared_ptr<SaleCheckout> _checkout;
    std::function<void(const Invoice &)> _onRecorded;
    std::function<void()> _afterSale;
    CartState _state;
};
