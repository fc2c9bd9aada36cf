#pragma once

#include "core/providers/provider.h"
#include "features/billing/presentation/cart_state.h"
#include "features/products/domain/product_model.h"
#include "services/checkout_service.h"

#include <QFuture>
#include <QObject>

#include <memory>

class ProviderContainer;

// The cart at the counter, its line pricing and its checkout. Lives on the UI thread.
class CartNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartNotifier)

public:
    CartNotifier(ProviderContainer &container, CheckoutService checkoutService);

    const CartState &state() const { return _state; }

    // One more unit; beyond the first only while the line stays within the product's stock.
    void addProduct(const Product &product);
    // One unit less; a line of one unit goes.
    void decreaseProduct(const Product &product);
    // Takes the product's whole line away; nothing happens when it has none.
    void removeProduct(qint64 productId);
    void updateCustomer(const QString &name, const QString &phone);
    void updatePaymentMode(const QString &mode);
    void clearCart();

    // Records the sale and prints it; once it is recorded, reloads the catalogue and empties
    // the cart, so it can never be recorded twice. Never fails: the result tells what happened.
    QFuture<CheckoutResult> checkout();

signals:
    void changed();

private:
    // Prices one line, in double precision and without rounding.
    static InvoiceItem _calculateItem(const Product &product, qint64 quantity);
    void setState(CartState state);

    ProviderContainer &_container;
    CheckoutService _checkout;
    CartState _state;
};

extern const Provider<CartNotifier> cartProvider;
