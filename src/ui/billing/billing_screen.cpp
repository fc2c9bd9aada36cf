#include "ui/billing/billing_screen.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/barcode.h"
#include "core/utils/number_format.h"
#include "core/utils/scale_barcode.h"
#include "services/bill_rounding.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/day_report.h"
#include "services/scale_layouts.h"
#include "services/shop_events.h"
#include "services/state_providers.h"
#include "shop/billing/buyer.h"
#include "shop/billing/invoice_series.h"
#include "shop/products/units.h"
#include "ui/billing/billing_order_panel.h"
#include "ui/billing/billing_parts.h"
#include "ui/billing/billing_product_picker.h"
#include "ui/billing/return_dialog.h"
#include "ui/billing/scan_reader.h"
#include "ui/customers/customer_dialogs.h"
#include "ui/theme/app_theme.h"
#include "ui/till/day_close_dialog.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

BillingScreen::BillingScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _picker(new BillingProductPicker(container, this))
    , _order(new BillingOrderPanel(container, this))
    , _scanner(new ScanReader(
          this, [clock = container.platform().clock] { return clock->nowMicros() / 1000; },
          [this](const QString &code) { return isCode(code); }, this))
{
    setObjectName(QStringLiteral("billingPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_picker, 65);
    layout->addWidget(_order, 35);

    // A product clicked or entered is the current line, in sight for its keys.
    const auto add = [this](const Product &product) {
        _order->setCurrentLine(product.id);
        BillingParts::addToCart(this, _container.read(cartProvider), product);
    };
    connect(_picker, &BillingProductPicker::productClicked, this, add);
    connect(_picker, &BillingProductPicker::productEntered, this, add);
    // An invoice's number typed where products are looked for starts a return against it.
    connect(_picker, &BillingProductPicker::textEntered, this, [this](const QString &text) {
        if (InvoiceSeries::looksLikeNumber(text)) {
            _picker->searchField()->clear();
            startReturn(text);
        }
    });
    connect(_order, &BillingOrderPanel::checkoutRequested, this, &BillingScreen::_handleCheckout);
    connect(&_container.read(shopEventsProvider), &ShopEvents::dayClosed, this, [this] { _dayKnownOpen = false; });
    // The counter's keys work from the text fields too (Ctrl+Delete there removes the line).
    // Installed after the picker's own filter, so they are seen first.
    for (QLineEdit *field : {_picker->searchField(), _order->nameField(), _order->phoneField()})
        field->installEventFilter(this);

    connect(_scanner, &ScanReader::scanned, this, &BillingScreen::addScanned);
    // Scans kept while the catalogue was read again go in once it is back.
    container.watch(productsProvider, this, [this] { addWaitingScans(); });
}

bool BillingScreen::isCode(const QString &code) const
{
    // A product's code, or one of the product-code forms (EAN-13, EAN-8, UPC-A) not in the
    // catalogue, which is said; other quick text followed by Enter stays typing.
    if (!Barcode::kind(code).isEmpty() || InvoiceSeries::looksLikeNumber(code))
        return true;
    for (const Product &product : _container.read(productsProvider).state().products) {
        if (product.barcode == code)
            return true;
    }
    return false;
}

void BillingScreen::addScanned(const QString &code)
{
    const ProductsState &products = _container.read(productsProvider).state();
    if (_order->isBusy() || !products.hasData()) {
        _waitingScans << code;
        return;
    }
    Messenger *messenger = Messenger::of(this);
    const Product *found = nullptr;
    for (const Product &product : products.products) {
        if (product.barcode == code) {
            found = &product;
            break;
        }
    }
    // A bill's own number, scanned: goods come back against it.
    if (!found && InvoiceSeries::looksLikeNumber(code))
        return startReturn(code);
    if (!found) {
        // A weighing scale's code: its item code names the product, the rest the weight or price.
        QString why;
        if (const auto scaled = ScaleBarcode::read(code, ScaleLayouts::read(_container.platform().preferences), &why)) {
            addWeighed(code, *scaled);
            return;
        }
        QApplication::beep();
        // At once: the cashier looks up after each scan.
        if (messenger)
            messenger->showNow(why.isEmpty() ? tr("❌ No product has the barcode %1.").arg(code)
                                             : QStringLiteral("❌ ") + why,
                               AppTheme::danger, 4000);
        return;
    }
    _order->setCurrentLine(found->id);
    BillingParts::addToCart(this, _container.read(cartProvider), *found);
}

void BillingScreen::addWeighed(const QString &code, const ScaleBarcode::Read &scaled)
{
    Messenger *messenger = Messenger::of(this);
    const auto refuse = [messenger](const QString &why) {
        QApplication::beep();
        if (messenger)
            messenger->showNow(QStringLiteral("❌ ") + why, AppTheme::danger, 4000);
    };
    const Product *found = nullptr;
    for (const Product &product : _container.read(productsProvider).state().products) {
        if (product.scaleCode == scaled.itemCode) {
            found = &product;
            break;
        }
    }
    if (!found)
        return refuse(tr("No product has the scale code %1 (from the barcode %2): give it to the product under "
                         "Stock.")
                          .arg(scaled.itemCode, code));
    QString why;
    const std::optional<double> quantity = found->scaledQuantity(scaled, &why);
    if (!quantity)
        return refuse(why);
    _order->setCurrentLine(found->id);
    if (_container.read(cartProvider)
                .addWeighed(*found, *quantity, scaled.price ? std::optional<qint64>(scaled.value) : std::nullopt)
            == CartNotifier::Added::OutOfStock
        && messenger)
        messenger->showNow(tr("⚠️ Only %1 of \"%2\" in stock: the weighed %3 was added anyway.")
                               .arg(Units::amount(found->stockQuantity, found->unit), found->name,
                                    Units::text(*quantity, found->unit)),
                           BillingParts::kWarning, 4000);
}

void BillingScreen::startReturn(const QString &invoiceNumber)
{
    const QString number = InvoiceSeries::typedNumber(invoiceNumber);
    deliver(
        _container.read(dataServiceProvider).findForReturn(number), this,
        [this, number](const QFuture<DataService::ReturnStart> &done) {
            Messenger *messenger = Messenger::of(this);
            try {
                const DataService::ReturnStart start = done.result();
                if (!start.invoice) {
                    QApplication::beep();
                    if (messenger)
                        messenger->showNow(tr("❌ No invoice has the number %1.").arg(number), AppTheme::danger, 4000);
                    return;
                }
                ReturnDialog::open(this, _container, *start.invoice, start.lines);
            } catch (...) {
                if (messenger)
                    messenger->showNow(tr("❌ Could not read invoice %1: %2").arg(number, describeCurrentException()),
                                       AppTheme::danger, 6000);
            }
        });
}

void BillingScreen::addWaitingScans()
{
    if (_order->isBusy() || !_container.read(productsProvider).state().hasData())
        return;
    for (const QString &code : std::exchange(_waitingScans, {}))
        addScanned(code);
}

bool BillingScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)
        && handleCounterKey(static_cast<QKeyEvent *>(event), true))
        return true;
    return QWidget::eventFilter(watched, event);
}

void BillingScreen::keyPressEvent(QKeyEvent *event)
{
    if (!handleCounterKey(event, false))
        QWidget::keyPressEvent(event);
}

bool BillingScreen::handleCounterKey(QKeyEvent *event, bool inField)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool typing = inField || qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    CartNotifier &cart = _container.read(cartProvider);
    switch (event->key()) {
    case Qt::Key_F2:
        _picker->focusSearch();
        return true;
    case Qt::Key_Slash:
        if (!typing) {
            _picker->focusSearch();
            return true;
        }
        break;
    case Qt::Key_F3:
        _order->nameField()->setFocus();
        return true;
    case Qt::Key_F4:
        _order->phoneField()->setFocus();
        return true;
    case Qt::Key_F5:
        _order->openBuyer();
        return true;
    case Qt::Key_F6:
        // Again on a cash bill: the cash handed over is typed, for the change.
        if (cart.state().paymentMode == Payments::kCash && !cart.state().items.isEmpty()) {
            _order->cashReceivedField()->setFocus(Qt::ShortcutFocusReason);
            _order->cashReceivedField()->selectAll();
        } else {
            cart.updatePaymentMode(Payments::kCash);
        }
        return true;
    case Qt::Key_F7:
        _order->chooseMode(Payments::kUpi); // again: the code shows again
        return true;
    case Qt::Key_F9:
        cart.updatePaymentMode(Payments::kCard);
        return true;
    case Qt::Key_F10:
        _order->openSplit();
        return true;
    case Qt::Key_F11:
        cart.updatePaymentMode(Payments::kCredit);
        return true;
    case Qt::Key_F8:
        _order->typeCurrentQuantity();
        return true;
    case Qt::Key_F12:
        _handleCheckout();
        return true;
    case Qt::Key_P:
        if (ctrl) {
            _handleCheckout();
            return true;
        }
        break;
    case Qt::Key_R:
        if (ctrl) {
            receivePayment();
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            _order->moveCurrentLine(event->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (ctrl) {
            _order->changeCurrentLine(+1);
            return true;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            _order->changeCurrentLine(-1);
            return true;
        }
        break;
    case Qt::Key_Delete:
        if (ctrl) {
            _order->removeCurrentLine();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void BillingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _scanner->setActive(true);
    _order->reloadBook();
    // What the checkout says shows beside the order panel and above the key hint, never on them.
    if (Messenger *messenger = Messenger::of(this)) {
        messenger->keepClear(_order);
        if (auto *hint = _picker->findChild<QWidget *>(QStringLiteral("shortcutHint")))
            messenger->keepClear(hint);
    }
    // The shop's state, scheme and rounding make the bill: read again each time the page shows,
    // so a profile saved in Settings, here or at another counter, holds for the next bill.
    deliver(_container.read(dataServiceProvider).loadShopDetails(), this, [this](const QFuture<ShopDetails> &done) {
        ShopDetails shop;
        try {
            shop = done.result();
        } catch (...) {
            return; // the profile cannot be read: the bill stays as priced
        }
        _order->setShop(shop);
        BillRounding::follow(_container, shop, this);
        const ProductsState &catalogue = _container.read(productsProvider).state();
        _container.read(cartProvider)
            .setShop(shop.stateCode(), shop.composition, [&catalogue](qint64 id) -> std::optional<Product> {
                for (const Product &product : catalogue.products) {
                    if (product.id == id)
                        return product;
                }
                return std::nullopt;
            });
    });
    // The counter starts in the search field, so the page's keys work at once.
    if (!isAncestorOf(QApplication::focusWidget()))
        _picker->searchField()->setFocus();
}

void BillingScreen::receivePayment()
{
    const CartState &bill = _container.read(cartProvider).state();
    if (bill.customerPhone.trimmed().isEmpty() && bill.customerGstin.trimmed().isEmpty()) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(tr("⚠️ Type the customer's phone (F4) to receive a payment from them."),
                               BillingParts::kWarning, 5000);
        _order->phoneField()->setFocus();
        return;
    }
    const QString phone = bill.customerPhone.trimmed();
    deliver(_container.read(dataServiceProvider).findAccount(bill.customerGstin, phone), this,
            [this, phone](const QFuture<std::optional<CustomerAccount>> &done) {
                std::optional<CustomerAccount> account;
                try {
                    account = done.result();
                } catch (...) {
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showNow(tr("❌ Could not read the customer book: %1").arg(describeCurrentException()),
                                           AppTheme::danger, 6000);
                    return;
                }
                OverlayHost *host = OverlayHost::of(this);
                if (!account) {
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showNow(tr("⚠️ No customer in the book has the phone %1.").arg(phone),
                                           BillingParts::kWarning, 5000);
                    return;
                }
                if (!host)
                    return;
                AppDialog *dialog = ReceivePaymentDialog::create(_container, *account, this,
                                                                 [this](const Receipt &) { _order->reloadBook(); });
                host->showDialog(dialog, false);
                dialog->findChild<QLineEdit *>(QStringLiteral("paymentAmount"))->setFocus();
            });
}

void BillingScreen::_handleCheckout()
{
    CartNotifier &cart = _container.read(cartProvider);
    if (_order->isBusy() || cart.state().items.isEmpty())
        return;
    // The buyer's details the bill must carry come first: nothing is recorded without them.
    if (const QString why = Buyer::problem(cart.state()); !why.isEmpty()) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(QStringLiteral("⚠️ ") + why, BillingParts::kWarning, 6000);
        _order->openBuyer();
        return;
    }
    // Nor without its payment: parts that cover the bill, cash enough for it.
    if (const QString why = cart.state().paymentProblem(); !why.isEmpty()) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(QStringLiteral("⚠️ ") + why, BillingParts::kWarning, 6000);
        if (cart.state().paymentMode == Payments::kSplit) {
            _order->openSplit();
        } else if (cart.state().paymentMode == Payments::kCash) {
            _order->cashReceivedField()->setFocus(Qt::OtherFocusReason);
            _order->cashReceivedField()->selectAll();
        }
        return;
    }
    // On credit: to a customer the book knows by phone (or adds), within their limit or with
    // the cashier's word that it may go over.
    qint64 onCredit = 0;
    for (const Payment &part : cart.state().payments())
        if (part.mode == Payments::kCredit)
            onCredit += part.amount;
    if (onCredit > 0 && !_creditChecked) {
        const CartState &bill = cart.state();
        if (bill.customerName.trimmed().isEmpty() || bill.customerPhone.trimmed().isEmpty()) {
            if (Messenger *messenger = Messenger::of(this))
                messenger->showNow(
                    tr("⚠️ A bill on credit needs the customer's name and phone (F3, F4): the customer "
                       "book keeps what they owe under them."),
                    BillingParts::kWarning, 6000);
            (bill.customerName.trimmed().isEmpty() ? _order->nameField() : _order->phoneField())->setFocus();
            return;
        }
        _order->setBusy(true);
        deliver(_container.read(dataServiceProvider).findAccount(bill.customerGstin, bill.customerPhone), this,
                [this, onCredit](const QFuture<std::optional<CustomerAccount>> &done) {
                    _order->setBusy(false);
                    std::optional<CustomerAccount> account;
                    try {
                        account = done.result();
                    } catch (...) {
                        // Not known: the sale says what the data says.
                    }
                    OverlayHost *host = OverlayHost::of(this);
                    if (account && account->overLimitWith(onCredit) && host) {
                        const AppDialog::Confirmation ask = AppDialog::confirmation(
                            460, QStringLiteral("overLimit"), AppIcon::Warning, AppTheme::warning,
                            tr("Over the Credit Limit"),
                            tr("%1 owes %2 with a credit limit of %3. This bill puts %4 more on credit: %5 would "
                               "be due.")
                                .arg(account->customer.name, NumberFormat::rupeesFromPaisa(account->balance),
                                     NumberFormat::rupeesFromPaisa(*account->creditLimit),
                                     NumberFormat::rupeesFromPaisa(onCredit),
                                     NumberFormat::rupeesFromPaisa(account->balance + onCredit)),
                            AppTheme::onSurface, tr("Sell on Credit Anyway"), QStringLiteral("sellOverLimit"), true);
                        connect(ask.confirm, &QPushButton::clicked, this, [this, dialog = ask.dialog] {
                            dialog->dismiss();
                            _creditChecked = true;
                            _handleCheckout();
                        });
                        connect(ask.cancel, &QPushButton::clicked, ask.dialog, &AppDialog::dismiss);
                        host->showDialog(ask.dialog, false);
                        ask.cancel->setFocus();
                        return;
                    }
                    _creditChecked = true;
                    _handleCheckout();
                });
        return;
    }
    // The first sale after the counter's day was closed opens the next day: its float first.
    if (!_dayKnownOpen) {
        _order->setBusy(true);
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(tr("Processing Invoice..."), QColor(0x32, 0x32, 0x32), 1000);
        const QString counter = CounterName::of(_container.platform().preferences);
        deliver(_container.read(dataServiceProvider).loadDay(counter), this,
                [this](const QFuture<std::optional<Day>> &done) {
                    _order->setBusy(false);
                    std::optional<Day> day;
                    try {
                        day = done.result();
                    } catch (...) {
                        // Not known: the sale goes on, and says what the data says.
                    }
                    OverlayHost *host = OverlayHost::of(this);
                    if (day && day->closed() && host) {
                        AppDialog *dialog =
                            OpenDayDialog::create(_container, DayReport::timeText(*day->closedAt), [this] {
                                _dayKnownOpen = true;
                                _handleCheckout();
                            });
                        host->showDialog(dialog, false);
                        dialog->findChild<QLineEdit *>(QStringLiteral("openingFloat"))->setFocus();
                        return;
                    }
                    _dayKnownOpen = true;
                    _handleCheckout();
                });
        return;
    }
    _creditChecked = false; // the next bill is checked again
    _order->setBusy(true);
    Messenger *messenger = Messenger::of(this);
    // Each outcome is said at once, in place of older ones: none waits behind another.
    if (messenger)
        messenger->showNow(tr("Processing Invoice..."), QColor(0x32, 0x32, 0x32), 1000);
    deliver(cart.checkout(), this, [this](const QFuture<CheckoutResult> &done) {
        const auto show = [messenger = Messenger::of(this)](const QString &text, const QColor &colour, int ms,
                                                            Messenger::Placement placement =
                                                                Messenger::Placement::Floating) {
            if (messenger)
                messenger->showNow(text, colour, ms, placement);
        };
        try {
            const CheckoutResult result = done.result();
            switch (result.status) {
            case CheckoutResult::Status::Printed:
                _order->clearCustomer();
                // Only a job that went to a printer is called printed.
                switch (result.printed.kind) {
                case PrintOutcome::Kind::Sent:
                    show(tr("✅ Invoice Printed Successfully!"), AppTheme::success, 4000);
                    break;
                case PrintOutcome::Kind::SavedToFile:
                    show(tr("✅ Invoice %1 saved to %2")
                             .arg(result.invoiceNumber, QDir::toNativeSeparators(result.printed.file)),
                         AppTheme::success, 8000);
                    break;
                case PrintOutcome::Kind::Cancelled:
                    show(tr("⚠️ Invoice %1 was saved, not printed: reprint it from Invoices.")
                             .arg(result.invoiceNumber),
                         BillingParts::kWarning, 8000);
                    break;
                }
                break;
            case CheckoutResult::Status::RecordedNotPrinted:
                // The sale is saved and the cart is empty: say so, so nobody records it again.
                _order->clearCustomer();
                show(tr("⚠️ Invoice %1 was saved, but printing failed: %2 Reprint it from Invoices.")
                         .arg(result.invoiceNumber, AppError::asSentence(result.error)),
                     BillingParts::kWarning, 8000);
                break;
            case CheckoutResult::Status::NotKnown:
                // Neither "saved" nor "failed": the cashier checks before billing it again.
                show(QStringLiteral("⚠️ ") + AppError::asSentence(result.error), BillingParts::kWarning,
                     Messenger::kUntilDismissed);
                break;
            case CheckoutResult::Status::NotRecorded:
                // The cause goes with it, in words a shop understands.
                // It stays until the cashier does something: the cart not emptying is no sign.
                show(tr("❌ Failed to create invoice.") + QLatin1Char(' ') + AppError::inPlainWords(result.error),
                     AppTheme::danger, Messenger::kUntilDismissed);
                break;
            }
        } catch (...) {
            show(tr("Error: ") + describeCurrentException(), AppTheme::danger, 4000, Messenger::Placement::AtEdge);
        }
        _order->setBusy(false);
        // A recorded sale leaves the counter ready for the next one, however it was made (a
        // click on PRINT INVOICE, a print dialog cancelled): in the search field. A failed one
        // leaves focus where the cashier was, with the bill.
        const OverlayHost *host = OverlayHost::of(this);
        if (_container.read(cartProvider).state().items.isEmpty() && isVisible() && (!host || host->count() == 0))
            _picker->focusSearch();
        addWaitingScans();
    });
}

void BillingScreen::hideEvent(QHideEvent *event)
{
    _scanner->setActive(false);
    QWidget::hideEvent(event);
}
