#include "features/billing/presentation/cart_provider.h"

#include "core/async/deliver.h"
#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/billing/data/billing_repository.h"
#include "features/products/presentation/products_provider.h"

#include <QDebug>
#include <QDir>

CartNotifier::CartNotifier(ProviderContainer &container, std::shared_ptr<BillingRepository> repository,
                           PrintingService printingService)
    : _container(container)
    , _repository(std::move(repository))
    , _printingService(std::move(printingService))
{
}

InvoiceItem CartNotifier::_calculateItem(const Product &product, qint64 quantity)
{
    // The order of operations is part of the contract: amounts must match to the last bit.
    const double unitDiscount = (product.discountPercentage / 100) * product.sellingPrice;
    const double taxable = (product.sellingPrice - unitDiscount) * double(quantity);
    const double gst = (taxable * product.gstPercentage) / 100;
    InvoiceItem item;
    item.productId = product.id.value_or(0);
    item.productName = product.name;
    item.quantity = quantity;
    item.price = product.sellingPrice;
    item.discount = unitDiscount;
    item.gstPercentage = product.gstPercentage;
    item.gstAmount = gst;
    item.total = taxable + gst;
    return item;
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

void CartNotifier::clearCart()
{
    setState(CartState{});
}

QFuture<CheckoutResult> CartNotifier::checkout()
{
    if (_state.items.isEmpty())
        return QtFuture::makeReadyFuture(CheckoutResult{});

    const Clock &clock = *_container.platform().clock;
    Invoice invoice;
    const qint64 numberMicros = clock.nowMicros();
    // Whole milliseconds, rounded down, whatever the sign.
    const qint64 millis = numberMicros >= 0 ? numberMicros / 1000 : -((-numberMicros + 999) / 1000);
    invoice.invoiceNumber = QStringLiteral("INV-") + QString::number(millis);
    invoice.customerName = _state.customerName.isNull() ? QString(QLatin1String("")) : _state.customerName;
    invoice.customerPhone = _state.customerPhone.isNull() ? QString(QLatin1String("")) : _state.customerPhone;
    invoice.subtotal = _state.subtotal();
    invoice.cgst = _state.totalGST() / 2;
    invoice.sgst = _state.totalGST() / 2;
    invoice.total = _state.grandTotal();
    invoice.paymentMode = _state.paymentMode;
    const qint64 createdMicros = clock.nowMicros();
    const qint64 createdMillis = createdMicros >= 0 ? createdMicros / 1000 : -((-createdMicros + 999) / 1000);
    invoice.createdAt = QDateTime::fromMSecsSinceEpoch(createdMillis);
    invoice.createdAtMicros = int(createdMicros - createdMillis * 1000);
    invoice.items = _state.items;

    const auto failed = [number = invoice.invoiceNumber](CheckoutResult::Status status) {
        const QString error = describeCurrentException();
        qWarning().noquote() << QStringLiteral("Checkout Error: ") + error;
        return CheckoutResult{status, number, error};
    };

    auto recorded = _container.databaseThread().submit(
        [repository = _repository, invoice] { return repository->createInvoice(invoice); });
    return deliver(recorded, this,
                   [this, invoice, failed](const QFuture<qint64> &done) -> QFuture<CheckoutResult> {
                       try {
                           done.result();
                       } catch (...) {
                           return QtFuture::makeReadyFuture(failed(CheckoutResult::Status::NotRecorded));
                       }
                       // The sale is in the database from here on, whatever the printer does:
                       // the cart empties either way, so it can never be recorded twice.
                       return deliver(_printingService.printInvoice(invoice), this,
                                      [this, invoice, failed](const QFuture<void> &printed) {
                                          CheckoutResult result{CheckoutResult::Status::Printed,
                                                                invoice.invoiceNumber, {}};
                                          try {
                                              QFuture<void>(printed).waitForFinished();
                                          } catch (...) {
                                              result = failed(CheckoutResult::Status::RecordedNotPrinted);
                                          }
                                          _container.invalidate(productsProvider);
                                          clearCart();
                                          return result;
                                      });
                   })
        .unwrap();
}

void CartNotifier::setState(CartState state)
{
    _state = std::move(state);
    emit changed();
}

const Provider<CartNotifier> cartProvider{"cartProvider", [](ProviderContainer &container) {
                                              PrintingService printing(
                                                  container.databaseThread(), container.database(),
                                                  *container.platform().printFacility,
                                                  QDir(container.platform().paths->assetsDir())
                                                      .filePath(QStringLiteral("fonts")),
                                                  [&container] { return container.window(); });
                                              return std::make_unique<CartNotifier>(
                                                  container, std::make_shared<BillingRepository>(container.database()),
                                                  std::move(printing));
                                          }};
