/*
 * Holds the cart of the current sale as one state value and turns it into a recorded sale. Edits
 * to the lines work on a copy of the list and pass the result to setState, which stores it and
 * emits changed. Checkout hands the state to the checkout service, and empties the cart once the
 * result says the sale was recorded.
 */
#include "features/billing/presentation/cart_provider.h"

#include "core/async/deliver.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/products/presentation/products_provider.h"
#include "features/reports/presentation/reports_provider.h"

CartNotifier::CartNotifier(ProviderContainer &container, CheckoutService checkoutService)
    : _container(container)
    , _checkout(std::move(checkoutService))
{
}

InvoiceItem CartNotifier::_calculateItem(const Product &product, qint64 quantity)
{
    return InvoiceItem::priced(product, quantity);
}

namespace {

// Index of the first line with the product's id, or -1 when there is none. A product without an id
// is looked up as 0.
qsizetype lineOf(const QList<InvoiceItem> &items, const Product &product)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].productId == product.id.value_or(0))
            return i;
    }
    return -1;
}

} // namespace

// With 3 in stock and 3 in the line the quantity stays at 3, yet changed is still emitted.
void CartNotifier::addProduct(const Product &product)
{
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    if (at < 0) {
        // The first unit goes in without a look at the stock.
        items.append(_calculateItem(product, 1));
    } else if (items[at].quantity < product.stockQuantity) {
        items[at] = _calculateItem(product, items[at].quantity + 1);
    }
    setState(_state.copyWith(items));
}

void CartNotifier::decreaseProduct(const Product &product)
{
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    if (at < 0)
        return;
    if (items[at].quantity > 1)
        items[at] = _calculateItem(product, items[at].quantity - 1);
    else
        items.removeAt(at);
    setState(_state.copyWith(items));
}

void CartNotifier::removeProduct(qint64 productId)
{
    QList<InvoiceItem> items = _state.items;
    const auto removed = items.removeIf([productId](const InvoiceItem &item) { return item.productId == productId; });
    if (removed == 0)
        return;
    setState(_state.copyWith(items));
}

void CartNotifier::updateCustomer(const QString &name, const QString &phone)
{
    setState(_state.copyWith(std::nullopt, name, phone));
}

void CartNotifier::updatePaymentMode(const QString &mode)
{
    setState(_state.copyWith(std::nullopt, std::nullopt, std::nullopt, mode));
}

// A fresh state drops the customer and the payment mode along with the lines.
void CartNotifier::clearCart()
{
    setState(CartState{});
}

QFuture<CheckoutResult> CartNotifier::checkout()
{
    // The sale shows on the pages of figures as soon as it is recorded.
    const auto recorded = [this](const Invoice &invoice) {
        // Skipped when the container does not hold the reports yet.
        if (_container.contains(reportsProvider))
            _container.read(reportsProvider).addSale(invoice);
    };
    return deliver(_checkout.checkout(_state, this, recorded), this, [this](const CheckoutResult &result) {
        // A sale that was not recorded leaves the cart as it is, so checkout can be tried again.
        if (result.recorded()) {
            _container.invalidate(productsProvider);
            clearCart();
        }
        return result;
    });
}

// Stores before it emits, so a slot on changed that calls state() reads the new cart.
void CartNotifier::setState(CartState state)
{
    _state = std::move(state);
    emit changed();
}

const Provider<CartNotifier> cartProvider{"cartProvider", [](ProviderContainer &container) {
                                              return std::make_unique<CartNotifier>(
                                                  container,
                                                  CheckoutService(container.read(dataServiceProvider),
                                                                  container.read(printingServiceProvider),
                                                                  *container.platform().clock));
                                          }};
