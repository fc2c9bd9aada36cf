#include "shop/billing/cart_provider.h"

#include "core/async/deliver.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

CartNotifier::CartNotifier(std::shared_ptr<SaleCheckout> checkout, std::function<void(const Invoice &)> onRecorded,
                           std::function<void()> afterSale)
    : _checkout(std::move(checkout))
    , _onRecorded(std::move(onRecorded))
    , _afterSale(std::move(afterSale))
{
}

namespace {

// The product as the shop sells it: under the composition scheme, without tax.
Product asSold(const Product &product, bool composition)
{
    if (!composition)
        return product;
    Product untaxed = product;
    untaxed.gstPercentage = 0;
    return untaxed;
}

} // namespace

InvoiceItem CartNotifier::_calculateItem(const Product &product, double quantity) const
{
    InvoiceItem item = InvoiceItem::priced(asSold(product, _state.composition), quantity);
    item.interState = _state.interState();
    return item;
}

InvoiceItem CartNotifier::_printedItem(const Product &product, double quantity, qint64 amount) const
{
    InvoiceItem item = InvoiceItem::printed(asSold(product, _state.composition), quantity, amount);
    if (_state.interState()) {
        item.interState = true;
        item.gstAmount = double(LineFigures::of(item).gst()) / 100;
    }
    return item;
}

QList<InvoiceItem> CartNotifier::placed(QList<InvoiceItem> items, bool inter)
{
    for (InvoiceItem &item : items) {
        if (item.interState == inter)
            continue;
        item.interState = inter;
        if (item.amount)
            item.gstAmount = double(LineFigures::of(item).gst()) / 100;
    }
    return items;
}

namespace {

qsizetype lineOf(const QList<InvoiceItem> &items, const Product &product)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].productId == product.id.value_or(0))
            return i;
    }
    return -1;
}

} // namespace

CartNotifier::Added CartNotifier::addProduct(const Product &product)
{
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    Added added = Added::Yes;
    if (at < 0) {
        // The first unit goes in without a look at the stock.
        items.append(_calculateItem(product, 1));
        if (product.stockQuantity <= 0)
            added = Added::OutOfStock;
    } else if (Units::thousandths(items[at].quantity) + 1000 <= Units::thousandths(product.stockQuantity)) {
        // A line priced by its bags' printed prices keeps them, and the unit is added at its price.
        items[at] = items[at].amount
            ? _printedItem(product, items[at].quantity + 1,
                           *items[at].amount + LineFigures::of(_calculateItem(product, 1)).total())
            : _calculateItem(product, items[at].quantity + 1);
    } else {
        added = Added::AllInStockTaken;
    }
    setState(_state.copyWith(items));
    return added;
}

CartNotifier::Added CartNotifier::setQuantity(const Product &product, double quantity)
{
    if (Units::thousandths(quantity) <= 0) {
        removeProduct(product.id.value_or(0));
        return Added::Yes;
    }
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    // In thousandths, as quantities are held.
    const qint64 most = qMax<qint64>(1000, Units::thousandths(product.stockQuantity));
    const qint64 wanted = Units::thousandths(quantity);
    const Added added = wanted > most ? Added::AllInStockTaken : Added::Yes;
    const InvoiceItem line = _calculateItem(product, double(qMin(wanted, most)) / 1000);
    if (at < 0)
        items.append(line);
    else
        items[at] = line;
    setState(_state.copyWith(items));
    return added;
}

CartNotifier::Added CartNotifier::addWeighed(const Product &product, double quantity, std::optional<qint64> amount)
{
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    const qint64 total = Units::thousandths(quantity) + (at < 0 ? 0 : Units::thousandths(items[at].quantity));
    InvoiceItem line;
    if (amount || (at >= 0 && items[at].amount)) {
        // A bag with its price printed comes to that price, and the line to what its bags do.
        const qint64 before = at < 0 ? 0 : LineFigures::of(items[at]).total();
        const qint64 added = amount ? *amount : LineFigures::of(_calculateItem(product, quantity)).total();
        line = _printedItem(product, double(total) / 1000, before + added);
    } else {
        line = _calculateItem(product, double(total) / 1000);
    }
    if (at < 0)
        items.append(line);
    else
        items[at] = line;
    setState(_state.copyWith(items));
    return total > Units::thousandths(product.stockQuantity) ? Added::OutOfStock : Added::Yes;
}

void CartNotifier::decreaseProduct(const Product &product)
{
    QList<InvoiceItem> items = _state.items;
    const qsizetype at = lineOf(items, product);
    if (at < 0)
        return;
    if (Units::thousandths(items[at].quantity) > 1000)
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

void CartNotifier::updateBuyer(const QString &gstin, const QString &address, const QString &stateCode)
{
    CartState next = _state;
    next.customerGstin = gstin.trimmed().toUpper();
    next.customerAddress = address;
    next.customerState = stateCode;
    next.items = placed(next.items, next.interState());
    setState(std::move(next));
}

void CartNotifier::setShop(const QString &stateCode, bool composition,
                           const std::function<std::optional<Product>(qint64)> &findProduct)
{
    if (_state.shopState == stateCode && _state.composition == composition)
        return;
    const bool schemeChanged = _state.composition != composition;
    // Lines priced again below take the new place and scheme.
    _state.shopState = stateCode;
    _state.composition = composition;
    CartState next = _state;
    if (schemeChanged && findProduct) {
        for (InvoiceItem &item : next.items) {
            const std::optional<Product> product = findProduct(item.productId);
            if (product)
                item = item.amount ? _printedItem(*product, item.quantity, *item.amount)
                                   : _calculateItem(*product, item.quantity);
        }
    }
    next.items = placed(next.items, next.interState());
    setState(std::move(next));
}

void CartNotifier::updatePaymentMode(const QString &mode)
{
    CartState next = _state.copyWith(std::nullopt, std::nullopt, std::nullopt, mode);
    next.parts.clear();
    if (mode != Payments::kCash)
        next.cashTendered.reset();
    setState(std::move(next));
}

void CartNotifier::setCashTendered(std::optional<qint64> paisa)
{
    CartState next = _state;
    next.cashTendered = paisa;
    setState(std::move(next));
}

void CartNotifier::setParts(const QList<Payment> &parts)
{
    CartState next = _state;
    next.parts = parts;
    next.cashTendered.reset();
    next.paymentMode = parts.isEmpty() ? Payments::kCash : Payments::kSplit;
    setState(std::move(next));
}

void CartNotifier::clearCart()
{
    CartState empty;
    empty.roundToRupee = _state.roundToRupee;
    empty.shopState = _state.shopState;
    empty.composition = _state.composition;
    setState(std::move(empty));
}

void CartNotifier::restore(CartState bill)
{
    bill.roundToRupee = _state.roundToRupee;
    bill.shopState = _state.shopState;
    bill.composition = _state.composition;
    bill.items = placed(bill.items, bill.interState());
    setState(std::move(bill));
}

QFuture<CheckoutResult> CartNotifier::checkout()
{
    return deliver(_checkout->checkout(_state, this, _onRecorded), this, [this](const CheckoutResult &result) {
        if (result.recorded()) {
            if (_afterSale)
                _afterSale();
            clearCart();
        }
        return result;
    });
}

void CartNotifier::setState(CartState state)
{
    _state = std::move(state);
    emit changed();
}

void CartNotifier::setRoundToRupee(bool on)
{
    if (_state.roundToRupee == on)
        return;
    CartState next = _state;
    next.roundToRupee = on;
    setState(std::move(next));
}
