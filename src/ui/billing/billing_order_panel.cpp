/*
 * Shows the cart as the order being billed: customer fields, lines, totals, payment modes and the
 * print button. The cart state held in the provider container is the one source. Fields, tiles and
 * line buttons write to it, its change calls render, and render copies it back into the widgets.
 * The panel itself keeps the current line, the busy flag, the shop's details and a copy of the
 * lines last drawn, which spares rebuilding them on each keystroke. Customer lookups run elsewhere
 * and come back through deliver, so their results are checked against the cart as it is by then.
 */
#include "ui/billing/billing_order_panel.h"

#include "core/async/deliver.h"
#include "core/providers/provider_container.h"
#include "core/utils/gstin.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/invoice_document.h"
#include "services/state_providers.h"
#include "services/upi_code.h"
#include "shop/products/units.h"
#include "ui/billing/billing_parts.h"
#include "ui/billing/billing_product_delegate.h"
#include "ui/billing/buyer_dialog.h"
#include "ui/billing/cart_line_widget.h"
#include "ui/billing/split_payment_dialog.h"
#include "ui/billing/upi_qr_dialog.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/progress_spinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using AppTheme::label;
using BillingParts::emptyState;
using BillingParts::kSelectedInk;

} // namespace

// Builds the widgets from the top down and connects them before it watches the cart, because
// render touches nearly all of them and must not run while one is still unset.
BillingOrderPanel::BillingOrderPanel(ProviderContainer &container, QWidget *parent)
    : QFrame(parent)
    , _container(container)
{
    setObjectName(QStringLiteral("orderPanel"));
    // The rule names the panel by its object name. A bare QFrame rule would also draw this border
    // on the frames inside, such as the dividers and the labels.
    setStyleSheet(QStringLiteral("QFrame#orderPanel { background: white; border-left: 1px solid #E0E0E0; }"));
    auto *panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("orderHeading"));
    // Has the style sheet's background painted behind a plain QWidget.
    heading->setAttribute(Qt::WA_StyledBackground);
    heading->setStyleSheet(QStringLiteral("QWidget#orderHeading { background: #E3F2FD; }"));
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(20, 6, 16, 6);
    auto *cartIcon = new QLabel(heading);
    cartIcon->setPixmap(AppIcons::pixmap(AppIcon::Cart, kSelectedInk, 22));
    headingLayout->addWidget(cartIcon);
    headingLayout->addWidget(label(tr("CURRENT ORDER"), 11, QFont::Bold, kSelectedInk, heading));
    headingLayout->addStretch(1);
    _clear = new QPushButton(tr("CLEAR"), heading);
    _clear->setObjectName(QStringLiteral("clearCart"));
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setToolTip(tr("Empty the order and the customer fields"));
    _clear->setStyleSheet(QStringLiteral(
        "QPushButton { color: #D32F2F; background: #FFEBEE; border: none; border-radius: 6px; padding: 4px 10px; "
        "font-weight: bold; } QPushButton:focus { border: 1px solid #D32F2F; }"));
    connect(_clear, &QPushButton::clicked, this, &BillingOrderPanel::askToClear);
    // Hidden, it keeps its room, so the heading does not grow when it shows.
    QSizePolicy clearPolicy = _clear->sizePolicy();
    clearPolicy.setRetainSizeWhenHidden(true);
    _clear->setSizePolicy(clearPolicy);
    // The buyer's GSTIN, address and state: a B2B invoice, another state's IGST, a large bill.
    _buyer = new QPushButton(tr("BUYER"), heading);
    _buyer->setObjectName(QStringLiteral("buyerDetails"));
    _buyer->setCursor(Qt::PointingHandCursor);
    _buyer->setToolTip(tr("The buyer's GSTIN, address and state (F5)"));
    _buyer->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1565C0; background: #E3F2FD; border: none; border-radius: 6px; padding: 4px 10px; "
        "font-weight: bold; } QPushButton:focus { border: 1px solid #1565C0; }"));
    connect(_buyer, &QPushButton::clicked, this, &BillingOrderPanel::openBuyer);
    // The layout follows the order of these calls, not of construction: BUYER stands to the left
    // of CLEAR although it was made after it.
    headingLayout->addWidget(_buyer);
    headingLayout->addWidget(_clear);
    panelLayout->addWidget(heading);

    auto *customer = new QWidget(this);
    auto *customerLayout = new QVBoxLayout(customer);
    customerLayout->setContentsMargins(16, 8, 16, 6);
    customerLayout->setSpacing(6);
    _name = _buildModernTextField(tr("Customer Name (Optional)"), false);
    _phone = _buildModernTextField(tr("Phone Number (Optional)"), true);
    customerLayout->addWidget(_name);
    customerLayout->addWidget(_phone);
    // textChanged also fires for text set by code, so a name picked from the book or a cleared
    // field reaches the cart by the same path as typing. updateCustomer takes both values, so each
    // handler passes the other one on from the cart.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        CartNotifier &cart = _container.read(cartProvider);
        cart.updateCustomer(text, cart.state().customerPhone);
    });
    connect(_phone, &QLineEdit::textChanged, this, [this](const QString &text) {
        CartNotifier &cart = _container.read(cartProvider);
        cart.updateCustomer(cart.state().customerName, text);
    });
    // A phone the customer book knows fills the buyer's name and details, when none is typed yet.
    connect(_phone, &QLineEdit::textEdited, this, [this](const QString &text) {
        // This hangs on textEdited, which fires for typing and not for setText: a phone filled in
        // from the book starts no second lookup. Nine characters ask nothing; the tenth asks, and
        // so does each later edit while the name is blank.
        const QString phone = text.trimmed();
        if (phone.size() < 10 || !_name->text().trimmed().isEmpty())
            return;
        deliver(_container.read(dataServiceProvider).findCustomer(QString(), phone), this,
                [this, phone](const QFuture<std::optional<Customer>> &done) {
                    std::optional<Customer> found;
                    try {
                        // result() rethrows what the job threw, so it has to be called inside the
                        // try.
                        found = done.result();
                    } catch (...) {
                        return; // the book could not be read: the cashier types the name
                    }
                    // The cart is read again here instead of being captured with the request:
                    // while the lookup ran the cashier may have typed on or begun another bill,
                    // and the answer for an earlier phone must then be dropped.
                    CartNotifier &cart = _container.read(cartProvider);
                    // Only for the bill and phone it was asked for, and a name still not typed.
                    if (!found || cart.state().customerPhone.trimmed() != phone
                        || !cart.state().customerName.trimmed().isEmpty())
                        return;
                    // Only the cart is written. The name field follows when render finds it
                    // different from the cart's name.
                    cart.updateCustomer(found->name, cart.state().customerPhone);
                    // A GSTIN or a state already in the cart counts as buyer's details given for
                    // this bill, and the book does not replace them.
                    if (cart.state().customerGstin.isEmpty() && cart.state().customerState.isEmpty())
                        cart.updateBuyer(found->gstin, found->address, found->state);
                });
    });
    // The customer book's names as the cashier types one: picked, the bill takes the customer's
    // name, phone and details. Names only are matched, from their start, so a scanner's digits
    // typed into the name never pick one.
    _bookModel = new QStandardItemModel(this);
    _book = new QCompleter(_bookModel, this);
    // Matching uses the plain name kept under UserRole, while the popup shows the item's display
    // text with the phone and any balance owed. The completer also puts the UserRole text into the
    // field, so the longer text never lands in the name.
    _book->setCompletionRole(Qt::UserRole);
    _book->setCaseSensitivity(Qt::CaseInsensitive);
    _book->setFilterMode(Qt::MatchStartsWith);
    _book->setCompletionMode(QCompleter::PopupCompletion);
    _name->setCompleter(_book);
    connect(_book, QOverload<const QModelIndex &>::of(&QCompleter::activated), this, [this](const QModelIndex &index) {
        const QString name = index.data(Qt::UserRole).toString();
        const QString phone = index.data(Qt::UserRole + 1).toString();
        CartNotifier &cart = _container.read(cartProvider);
        // The cart gets name and phone together first, so the handlers that fire as the fields are
        // filled below find the other value already right.
        cart.updateCustomer(name, phone);
        if (cart.state().customerGstin.isEmpty() && cart.state().customerState.isEmpty())
            cart.updateBuyer(index.data(Qt::UserRole + 2).toString(), index.data(Qt::UserRole + 3).toString(),
                             index.data(Qt::UserRole + 4).toString());
        _name->setText(name);
        // Needed here because render copies only the name back from the cart; without this line
        // the field would keep the old phone while the bill had the new one.
        _phone->setText(phone);
    });
    panelLayout->addWidget(customer);

    _cartBody = new QStackedWidget(this);
    // The page order matters: render picks page 0 for an empty cart and page 1, the scroll area
    // added below, for one with lines.
    _cartBody->addWidget(emptyState(_cartBody, AppIcon::Basket, tr("Cart is empty"), QStringLiteral("emptyCart")));
    auto *scroll = new QScrollArea(_cartBody);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the lines take the width of the view and grow in height, so only the vertical bar is
    // ever needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes through the lines' buttons instead
    _lines = new QWidget(scroll);
    _lines->setObjectName(QStringLiteral("lines"));
    _linesLayout = new QVBoxLayout(_lines);
    _linesLayout->setContentsMargins(8, 2, 8, 2);
    _linesLayout->setSpacing(0);
    scroll->setWidget(_lines);
    // Lines added or taken away, or a window of another height: the current line stays in sight.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BillingOrderPanel::showCurrentLine);
    _cartBody->addWidget(scroll);
    // The lines give way first in a short window: they scroll, and the rest keeps its size.
    _cartBody->setMinimumHeight(48);
    // The one stretch in the panel's layout: spare height goes to the lines, and the heading,
    // totals and buttons stay as tall as they need.
    panelLayout->addWidget(_cartBody, 1);

    _totals = new QFrame(this);
    _totals->setObjectName(QStringLiteral("totals"));
    _totals->setStyleSheet(QStringLiteral("QFrame#totals { background: #FAFAFA; border-top: 1px solid #E0E0E0; }"));
    // Left empty here: renderLines fills it, and empties it again before each refill.
    _totalsLayout = new QVBoxLayout(_totals);
    _totalsLayout->setContentsMargins(20, 4, 20, 4);
    _totalsLayout->setSpacing(2);
    panelLayout->addWidget(_totals);

    auto *actions = new QWidget(this);
    auto *actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(16, 6, 16, 6);
    actionsLayout->setSpacing(8);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    // A tile's text is the payment mode itself, not a translated caption. Render marks the tile
    // whose text equals the cart's mode, so a changed text would leave that mode unmarked.
    _cash = _buildPaymentToggle(Payments::kCash);
    _upi = _buildPaymentToggle(Payments::kUpi);
    _card = _buildPaymentToggle(Payments::kCard);
    _credit = _buildPaymentToggle(Payments::kCredit);
    _split = _buildPaymentToggle(Payments::kSplit);
    for (QAbstractButton *tile : {_cash, _upi, _card, _credit, _split})
        modes->addWidget(tile);
    actionsLayout->addLayout(modes);

    _checkout = new QPushButton(AppIcons::icon(AppIcon::Print, Qt::white, 22), tr("PRINT INVOICE"), actions);
    _checkout->setObjectName(QStringLiteral("printInvoice"));
    _checkout->setFixedHeight(60);
    _checkout->setIconSize(QSize(22, 22));
    _checkout->setCursor(Qt::PointingHandCursor);
    _checkout->setToolTip(tr("Record the sale and print the invoice (F12 or Ctrl+P)"));
    _checkout->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1976D2; color: white; border: none; border-radius: 10px; font-size: 13pt; "
        "font-weight: bold; padding: 0 18px; min-height: 60px; max-height: 60px; } QPushButton:disabled { background: "
        "#B0BEC5; } "
        "QPushButton:focus { border: 2px solid #0D47A1; }"));
    // A child of the button but in no layout, so centreSpinner has to place it. It is found again
    // by its object name.
    auto *spinner = new ProgressSpinner(_checkout);
    spinner->setObjectName(QStringLiteral("checkoutSpinner"));
    spinner->hide();
    // A click only passes the wish on; no sale is recorded here. Render disables the button for an
    // empty cart or a busy panel, so neither can send the request by a click.
    connect(_checkout, &QPushButton::clicked, this, &BillingOrderPanel::checkoutRequested);
    // Beside the print button, so the cart keeps its lines: the cash handed over and the change,
    // or the split's parts and what is left to pay.
    _payRow = new QWidget(actions);
    _payRow->setObjectName(QStringLiteral("paymentRow"));
    auto *payLayout = new QVBoxLayout(_payRow);
    payLayout->setContentsMargins(0, 0, 0, 0);
    payLayout->setSpacing(2);
    _received = new QLineEdit(_payRow);
    _received->setObjectName(QStringLiteral("cashReceived"));
    AppIcons::iconField(_received, AppIcon::Rupee, tr("Cash received"));
    _received->setAccessibleName(tr("Cash received"));
    _received->setToolTip(tr("The cash the customer hands over, for the change (F6 again)"));
    _received->setMinimumHeight(30);
    // textEdited keeps this to the cashier's typing: the amounts render writes into the field do
    // not come back here.
    connect(_received, &QLineEdit::textEdited, this, [this](const QString &text) {
        QString why;
        const std::optional<qint64> paisa = Payments::readAmount(text, &why);
        // An amount with a reason against it is stored as none, so the cart does not go on holding
        // the last readable one while the field shows something else.
        _container.read(cartProvider).setCashTendered(why.isEmpty() ? paisa : std::nullopt);
        render(); // an amount that cannot be read changes no state, but its reason shows
    });
    payLayout->addWidget(_received);
    _payNote = label(QString(), 9, QFont::DemiBold, AppTheme::onSurface, _payRow);
    _payNote->setObjectName(QStringLiteral("paymentNote"));
    _payNote->setWordWrap(true);
    payLayout->addWidget(_payNote, 1);
    // The fixed width leaves the rest of the row to the print button, whatever the note says. A
    // long note wraps, and is also given as the tooltip.
    _payRow->setFixedWidth(160);
    auto *payAndPrint = new QHBoxLayout;
    payAndPrint->setSpacing(8);
    payAndPrint->addWidget(_payRow);
    payAndPrint->addWidget(_checkout, 1);
    actionsLayout->addLayout(payAndPrint);
    panelLayout->addWidget(actions);

    container.watch(cartProvider, this, [this] { render(); });
    // The first drawing, so the panel shows a cart that already holds lines without waiting for a
    // change.
    render();
}

void BillingOrderPanel::setCurrentLine(std::optional<qint64> productId)
{
    _currentLine = productId; // shown with the cart's next change
}

// With no overlay host to show the question on, the order is cleared without asking, however many
// lines it has.
void BillingOrderPanel::askToClear()
{
    // The fields are cleared by hand as well as the cart, since render would bring only the name
    // into step and leave the phone standing.
    const auto clear = [this] {
        _container.read(cartProvider).clearCart();
        _name->clear();
        _phone->clear();
    };
    const qsizetype lines = _container.read(cartProvider).state().items.size();
    OverlayHost *host = OverlayHost::of(this);
    // One line is quickly keyed again; more are asked about first.
    if (lines <= 1 || !host) {
        clear();
        return;
    }
    const AppDialog::Confirmation question = AppDialog::confirmation(
        400, QStringLiteral("clearDialog"), AppIcon::Warning, AppTheme::danger, tr("Clear the order?"),
        tr("Its %1 lines and the customer's details go. This cannot be undone.").arg(lines), AppTheme::onSurfaceVariant,
        tr("Clear Order"), QStringLiteral("confirmClear"), true);
    // The dialog is the connection's context, so the connection ends with it. The lambda holds its
    // own copy of clear, because the local one is gone by the time the button is pressed.
    connect(question.confirm, &QPushButton::clicked, question.dialog, [dialog = question.dialog, clear] {
        clear();
        dialog->dismiss();
    });
    host->showDialog(question.dialog, true);
    question.cancel->setFocus(); // the safe choice: the bill stays
}

// The dialog is given the container rather than values to hand back: what it changes in the cart
// shows on the BUYER button and in the name field through render.
void BillingOrderPanel::openBuyer()
{
    if (OverlayHost *host = OverlayHost::of(this)) {
        AppDialog *dialog = BuyerDialog::create(_container);
        host->showDialog(dialog, false);
        // Focus is set after the dialog is shown, so the cashier can type the GSTIN at once.
        dialog->findChild<QLineEdit *>(QStringLiteral("buyerGstin"))->setFocus();
    }
}

// Clearing the fields sets off their textChanged handlers, and these empty the customer's name and
// phone in the cart too. The order's lines are not touched.
void BillingOrderPanel::clearCustomer()
{
    _name->clear();
    _phone->clear();
}

// The busy flag is not part of the cart, so no cart change would redraw it: render is called by
// hand. The lines are unchanged and are not rebuilt for it.
void BillingOrderPanel::setBusy(bool busy)
{
    _busy = busy;
    render();
}

// A new panel width changes the button's width, and nothing but this call moves the spinner with
// it.
void BillingOrderPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    centreSpinner();
}

// Half of the room left over goes on each side: in a button 220 by 60, a spinner 24 by 24 is put
// at 98, 18.
void BillingOrderPanel::centreSpinner()
{
    auto *spinner = _checkout->findChild<ProgressSpinner *>(QStringLiteral("checkoutSpinner"));
    spinner->move((_checkout->width() - spinner->width()) / 2, (_checkout->height() - spinner->height()) / 2);
}

// Brings every part into step with the cart and may be called at any time. The current line is
// settled first, because the rebuild below marks it. Setting the name field here sends the same
// name back to the cart through textChanged; with the two equal, the next pass leaves the field
// alone, and so the round ends.
void BillingOrderPanel::render()
{
    const CartState &cart = _container.read(cartProvider).state();
    const bool hasLines = !cart.items.isEmpty();
    _clear->setVisible(hasLines);

    // A current line whose product has left the cart gives way to the last line. With 7, 9 and 12
    // in the cart and 9 current, removing 9 makes 12 current; removing the last product leaves
    // none.
    if (_currentLine) {
        const bool present = std::any_of(cart.items.begin(), cart.items.end(),
                                         [this](const InvoiceItem &i) { return i.productId == *_currentLine; });
        if (!present)
            _currentLine.reset();
    }
    if (!_currentLine && hasLines)
        _currentLine = cart.items.back().productId;

    // The lines and totals are built again only when the lines (or the current one) change:
    // a keystroke in the customer fields or a payment mode changes none of them.
    if (!_shownLines || cart.items != *_shownLines || _currentLine != _shownCurrentLine) {
        // Until the first build _shownLines holds nothing, which forces one even for an empty
        // cart, so the totals are there from the start.
        renderLines(cart);
        // Kept as a value, so the next render has the drawn lines to compare with after the cart
        // has moved on.
        _shownLines = cart.items;
        _shownCurrentLine = _currentLine;
    }
    _cartBody->setCurrentIndex(hasLines ? 1 : 0);

    // The buyer button says when the bill has a buyer's details, and which.
    const bool hasBuyer = !cart.customerGstin.isEmpty() || !cart.customerState.isEmpty();
    // An address alone does not mark the button: the GSTIN or the state does, the same pair that
    // keeps the book from filling in details.
    _buyer->setText(hasBuyer ? tr("BUYER ✓") : tr("BUYER"));
    QStringList buyer{tr("The buyer's GSTIN, address and state (F5)")};
    if (!cart.customerGstin.isEmpty())
        buyer << tr("GSTIN: ") + cart.customerGstin;
    if (!cart.customerState.isEmpty())
        buyer << tr("Place of supply: ") + Gstin::placeOfSupply(cart.customerState);
    _buyer->setToolTip(buyer.join(QLatin1Char('\n')));
    // The name the buyer's details gave shows in its field.
    if (_name->text() != cart.customerName)
        _name->setText(cart.customerName);

    for (QAbstractButton *tile : {_cash, _upi, _card, _credit, _split}) {
        // The mark follows the cart, not the click. That is how a tile pressed without its mode
        // being taken loses its mark again.
        tile->setChecked(cart.paymentMode == tile->text());
        tile->update();
    }
    renderPayment(cart);

    // Disabling while busy is what keeps a second press from asking for the same sale twice.
    _checkout->setEnabled(hasLines && !_busy);
    auto *spinner = _checkout->findChild<ProgressSpinner *>(QStringLiteral("checkoutSpinner"));
    spinner->setVisible(_busy);
    centreSpinner();
    // Text and icon make way for the spinner, which sits in the middle of the button, and come
    // back when the work is done.
    _checkout->setText(_busy ? QString() : tr("PRINT INVOICE"));
    _checkout->setIcon(_busy ? QIcon() : AppIcons::icon(AppIcon::Print, Qt::white, 22));
}

// Throws away and rebuilds the line widgets, the tab order and the totals. It costs more than the
// rest of render, and it takes the focus from any box inside a line, so render calls it only for
// changed lines or another current line.
void BillingOrderPanel::renderLines(const CartState &cart)
{
    // takeAt hands the item to the caller, and deleting the item does not delete its widget, so
    // both go here. The stretch has no widget; deleting null does nothing.
    while (QLayoutItem *item = _linesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(_lines);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
            _linesLayout->addWidget(divider);
        }
        // The callbacks below run long after this loop, so they hold the product's id by value. An
        // index or a reference to the item could mean another line by then.
        const qint64 productId = cart.items[i].productId;
        QWidget *line = CartLineWidget::build(
            cart.items[i], productId == _currentLine, _lines,
            [this, productId](int step) {
                // changeCurrentLine works on the current line, so the line whose button was
                // pressed has to become current first.
                _currentLine = productId;
                changeCurrentLine(step);
            },
            [this, productId](double quantity) {
                // After the box's own event: the new state rebuilds the lines, the box too.
                QMetaObject::invokeMethod(
                    this,
                    [this, productId, quantity] {
                        // Set inside the queued call, next to its use, so another line made
                        // current in the meantime does not receive this quantity. Run directly,
                        // the rebuild would delete the box while it is still handling its own
                        // event.
                        _currentLine = productId;
                        setCurrentQuantity(quantity);
                    },
                    Qt::QueuedConnection);
            });
        _linesLayout->addWidget(line);
        if (productId == _currentLine) {
            // The line has no place yet, so scrolling to it now would use a wrong position. The
            // filter waits for the layout to move or size it, and eventFilter scrolls then.
            _currentLineWidget = line;
            line->installEventFilter(this);
        }
    }
    // Keeps a few lines together at the top instead of spread over the height.
    _linesLayout->addStretch(1);
    // Tab follows the panel down: the customer fields, each line's buttons, the payment modes.
    QWidget *previous = _phone;
    // Children come in the order they were made, which is the cart's order. Two lines give phone,
    // minus, quantity and plus of the first, the same three of the second, then cash. With no
    // lines the phone leads straight to cash.
    for (QWidget *line : _lines->findChildren<QWidget *>(QStringLiteral("cartLine"), Qt::FindDirectChildrenOnly)) {
        for (const char *name : {"minus", "lineQuantity", "plus"}) {
            // A line without one of these controls is bridged: the chain goes on from the last one
            // found.
            if (auto *stop = line->findChild<QWidget *>(QString::fromLatin1(name))) {
                QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
    }
    // The fixed part is tied again at each rebuild, because new widgets join the end of the
    // window's focus chain, after these.
    QWidget::setTabOrder(previous, _cash);
    QWidget::setTabOrder(_cash, _upi);
    QWidget::setTabOrder(_upi, _card);
    QWidget::setTabOrder(_card, _credit);
    QWidget::setTabOrder(_credit, _split);
    QWidget::setTabOrder(_split, _received);
    QWidget::setTabOrder(_received, _checkout);
    // CLEAR comes last, after PRINT INVOICE: never the next stop on the way to the customer.
    QWidget::setTabOrder(_checkout, _clear);

    // Emptied as the lines were: the discount, round-off and savings rows come and go with the
    // figures, so the rows are made afresh instead of being updated.
    while (QLayoutItem *item = _totalsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The figures the bill will print, as a reader adds them: the discount when there is one,
    // and the rounding to the rupee when the shop rounds its bills.
    const InvoiceFigures f = cart.figures();
    const auto rupees = [](qint64 paisa) { return NumberFormat::rupeesFromPaisa(paisa); };
    _totalsLayout->addWidget(_buildSummaryRow(tr("Subtotal"), rupees(f.subtotal), false));
    if (f.discount != 0)
        _totalsLayout->addWidget(_buildSummaryRow(tr("Discount"), QStringLiteral("-") + rupees(f.discount), false));
    // A sale to another state pays IGST; a bill of supply none.
    _totalsLayout->addWidget(_buildSummaryRow(cart.composition        ? tr("No Tax (Composition)")
                                                  : cart.interState() ? tr("IGST")
                                                                      : tr("Total Tax"),
                                              rupees(f.gst()), false));
    // Tested against zero and not for being above it, because the rounding may go either way; the
    // text carries the sign.
    if (f.roundOff != 0)
        _totalsLayout->addWidget(_buildSummaryRow(tr("Round off"), InvoiceDocument::roundOffText(f.roundOff), false));
    auto *divider = new QFrame(_totals);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    _totalsLayout->addWidget(divider);
    _totalsLayout->addWidget(_buildSummaryRow(tr("GRAND TOTAL"), rupees(f.grand()), true));
    if (f.saved > 0) {
        auto *saved =
            AppTheme::label(InvoiceDocument::savedText(f.saved), 9, QFont::DemiBold, AppTheme::success, _totals);
        saved->setObjectName(QStringLiteral("savedOnMrp"));
        saved->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _totalsLayout->addWidget(saved);
    }
}

// Scrolls by no more than it takes to bring the line into view, and not at all when it is there
// already, so repeated calls from the scroll bar and the event filter do no harm.
void BillingOrderPanel::showCurrentLine()
{
    auto *scroll = _cartBody->findChild<QScrollArea *>(QStringLiteral("cartLines"));
    if (_currentLineWidget && scroll)
        scroll->ensureWidgetVisible(_currentLineWidget, 0, 0);
}

bool BillingOrderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The current line is shown whole once the layout gives it its place.
    if (watched == _currentLineWidget && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        showCurrentLine();
    // The event is watched, not consumed: the line still gets its move or resize.
    return QFrame::eventFilter(watched, event);
}

// Settles the space beside the print button. Cash shows the field and a note, UPI and split a note
// alone, and card and credit hide the row. It runs on each render, so it starts from an empty note
// in the plain colour and nothing of the last mode stays behind.
void BillingOrderPanel::renderPayment(const CartState &cart)
{
    const bool cash = cart.paymentMode == Payments::kCash;
    const bool split = cart.paymentMode == Payments::kSplit;
    // A cashier typing the cash received who picks another mode goes on to print.
    if (!cash && _received->hasFocus())
        _checkout->setFocus(Qt::OtherFocusReason);
    // The same test of the shop's UPI id as in showUpiCode, so the hint is left out where F7 would
    // have no code to show.
    const bool upiCode = cart.paymentMode == Payments::kUpi && UpiCode::problem(_shop.upiId).isEmpty();
    _payRow->setVisible((cash || split || upiCode) && !cart.items.isEmpty());
    _received->setVisible(cash);
    const qint64 grand = cart.figures().grand();
    QString note;
    QColor colour = AppTheme::onSurface;
    if (cash) {
        // The field follows the cart (emptied with it), except for what cannot be read yet.
        QString why;
        // Amounts are compared, not texts: a field that already reads as the cart's amount keeps
        // the spelling the cashier gave it, and the cursor stays where it is.
        const std::optional<qint64> typed = Payments::readAmount(_received->text(), &why);
        if (why.isEmpty() && typed != cart.cashTendered)
            _received->setText(cart.cashTendered ? NumberFormat::paisaText(*cart.cashTendered) : QString());
        if (!why.isEmpty()) {
            note = why;
            colour = AppTheme::danger;
        } else if (cart.cashTendered && *cart.cashTendered < grand) {
            // Amounts are in paise. For a bill of 43700, a tender of 40000 is 3700 short, shown as
            // ₹37; 50000 falls to the next case and gives ₹63 change. The exact amount is not
            // short and shows a change of nothing.
            note = tr("%1 short of the bill").arg(NumberFormat::rupeesFromPaisa(grand - *cart.cashTendered));
            colour = AppTheme::danger;
        } else if (cart.cashTendered) {
            note = tr("Change: %1").arg(NumberFormat::rupeesFromPaisa(*cart.cashTendered - grand));
            colour = AppTheme::success;
        }
    } else if (upiCode) {
        note = tr("F7: the UPI code for the customer to scan");
    } else if (split) {
        // The parts are checked against the bill as it stands now, which may have changed since
        // they were entered. Parts of 60000 and 40000 on a bill of 105000 paise show a balance of
        // ₹50; on a bill of 95000 they are ₹50 too much.
        const qint64 paid = Payments::paid(cart.parts);
        note = Payments::describe(cart.parts);
        if (paid != grand) {
            note += QLatin1Char('\n')
                + (paid < grand ? tr("Balance to pay: %1").arg(NumberFormat::rupeesFromPaisa(grand - paid))
                                : tr("%1 more than the bill").arg(NumberFormat::rupeesFromPaisa(paid - grand)))
                + tr(" (F10 to change)");
            colour = AppTheme::danger;
        } else if (const qint64 change = Payments::change(cart.parts); change > 0) {
            // Change is mentioned only when the parts add up to the bill; until then the
            // difference matters more and takes its place.
            note += tr(" · Change: %1").arg(NumberFormat::rupeesFromPaisa(change));
        }
    }
    _payNote->setText(note);
    _payNote->setToolTip(note);
    _payNote->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

// The shop's UPI id decides whether the UPI note is shown, so the payment row is drawn again at
// once.
void BillingOrderPanel::setShop(const ShopDetails &shop)
{
    _shop = shop;
    render();
}

// Asks for the whole customer book and refills the name completer when the answer arrives. Until
// then, and if the read fails, the entries of the last load stay in use.
void BillingOrderPanel::reloadBook()
{
    deliver(_container.read(dataServiceProvider).loadCustomers(), this,
            [this](const QFuture<std::vector<CustomerAccount>> &done) {
                std::vector<CustomerAccount> accounts;
                try {
                    accounts = done.result();
                } catch (...) {
                    return; // the book could not be read: names are typed in full
                }
                // Cleared only once the new accounts are in hand, which is what keeps the old list
                // through a failure.
                _bookModel->clear();
                for (const CustomerAccount &account : accounts) {
                    const Customer &c = account.customer;
                    // For the popup only. A balance of 25000 paise adds "owes ₹250" after the
                    // phone; a balance of zero or below adds nothing.
                    QString shown = c.name + QStringLiteral(" · ") + c.phone;
                    if (account.balance > 0)
                        shown += tr(" · owes %1").arg(NumberFormat::rupeesFromPaisa(account.balance));
                    auto *item = new QStandardItem(shown);
                    // These roles are a contract with the completer's activated handler: name,
                    // phone, GSTIN, address and state at UserRole to UserRole + 4. Change the
                    // order in both places or the bill takes the wrong details.
                    item->setData(c.name, Qt::UserRole);
                    item->setData(c.phone, Qt::UserRole + 1);
                    item->setData(c.gstin, Qt::UserRole + 2);
                    item->setData(c.address, Qt::UserRole + 3);
                    item->setData(c.state, Qt::UserRole + 4);
                    // The model owns the item from here and deletes it at the next clear.
                    _bookModel->appendRow(item);
                }
            });
}

// The mode is put in the cart before the code is shown, so UPI stays chosen even when no code can
// be made. A split does not come this way from its tile, which opens the dialog for the parts
// instead.
void BillingOrderPanel::chooseMode(const QString &mode)
{
    _container.read(cartProvider).updatePaymentMode(mode);
    if (mode == Payments::kUpi)
        showUpiCode();
}

// Shows the code for the part given, or for the whole bill when there is none. An empty cart, no
// overlay host or a problem with the shop's UPI id ends it without a message.
void BillingOrderPanel::showUpiCode(std::optional<qint64> part)
{
    const CartState &cart = _container.read(cartProvider).state();
    OverlayHost *host = OverlayHost::of(this);
    if (cart.items.isEmpty() || !host || !UpiCode::problem(_shop.upiId).isEmpty())
        return;
    // In a split of 60000 in cash and 40000 by UPI, the part makes the code ask for 40000 paise
    // and not for the bill's 100000.
    const qint64 amount = part.value_or(cart.figures().grand());
    // A payee name of nothing but spaces counts as none, and the shop's own name is used.
    const QString payee = _shop.upiName.trimmed().isEmpty() ? _shop.name : _shop.upiName;
    // The invoice's number is taken only as the sale is recorded (another counter may take the
    // next one first), so the code on screen carries the amount and the payee; the printed
    // bill's code carries its number too.
    QString why;
    AppDialog *dialog = UpiQrDialog::create(UpiCode::link(_shop.upiId, payee, amount, QString()), amount,
                                            _shop.upiId.trimmed(), payee, &why);
    // No dialog means no code could be made from these values; the reason has been put in why, and
    // the cashier sees it for six seconds.
    if (!dialog) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(QStringLiteral("❌ ") + why, AppTheme::danger, 6000);
        return;
    }
    host->showDialog(dialog, true);
    dialog->findChild<QPushButton *>(QStringLiteral("upiDone"))->setFocus();
}

// Does not set the mode itself: the dialog has the container and the callback receives the parts.
// With an empty cart there is nothing to divide, so it does not open.
void BillingOrderPanel::openSplit()
{
    if (_container.read(cartProvider).state().items.isEmpty())
        return;
    // Focus comes back to the tile: the cash field it may be in goes when the parts are taken.
    if (_received->hasFocus())
        _split->setFocus(Qt::OtherFocusReason);
    if (OverlayHost *host = OverlayHost::of(this)) {
        // The UPI part's own code follows, for the customer to scan.
        AppDialog *dialog = SplitPaymentDialog::create(_container, [this](const QList<Payment> &parts) {
            // Cash, card and credit parts need nothing more here; a UPI part brings up a code for
            // its own amount.
            for (const Payment &part : parts)
                if (part.mode == Payments::kUpi)
                    showUpiCode(part.amount);
        });
        host->showDialog(dialog, false);
        dialog->findChild<QLineEdit *>(QStringLiteral("splitCash"))->setFocus();
    }
}

// Makes either customer field; the flag picks the object name, icon and tooltip. The caller puts
// it in the layout and connects it.
QLineEdit *BillingOrderPanel::_buildModernTextField(const QString &hint, bool isPhone)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(isPhone ? QStringLiteral("customerPhone") : QStringLiteral("customerName"));
    AppIcons::iconField(field, isPhone ? AppIcon::Phone : AppIcon::Person, hint);
    field->setMinimumHeight(34);
    field->setToolTip(isPhone ? tr("Customer's phone (F4)") : tr("Customer's name (F3)"));
    // A hint for on-screen keyboards only: it does not stop letters typed on a real one.
    if (isPhone)
        field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    return field;
}

// The row carries its caption as object name and its figure the name "amount", so one row's figure
// can be found among several. The caption is translated, and so is that name. The caller adds the
// row to the layout.
QWidget *BillingOrderPanel::_buildSummaryRow(const QString &text, const QString &amount, bool grand)
{
    auto *row = new QWidget(_totals);
    row->setObjectName(text);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(text, grand ? 12 : 10, grand ? QFont::Bold : QFont::Normal,
                            grand ? AppTheme::onSurface : AppTheme::grey, row));
    layout->addStretch(1);
    auto *value = label(amount, grand ? 17 : 10, grand ? QFont::Bold : QFont::Medium,
                        grand ? AppTheme::primary : AppTheme::onSurface, row);
    value->setObjectName(QStringLiteral("amount"));
    layout->addWidget(value);
    return row;
}

// The text does three jobs: caption, payment mode and choice of icon and tooltip. A mode other
// than the four tested gets the wallet icon and the split's tooltip, so a new mode needs its own
// case in both.
QAbstractButton *BillingOrderPanel::_buildPaymentToggle(const QString &text)
{
    const AppIcon icon = text == Payments::kCash ? AppIcon::Banknote
        : text == Payments::kUpi                 ? AppIcon::QrCode
        : text == Payments::kCard                ? AppIcon::Card
        : text == Payments::kCredit              ? AppIcon::Person
                                                 : AppIcon::Wallet;
    auto *tile = new BillingParts::PaymentTile(text, icon, this);
    tile->setToolTip(text == Payments::kCash         ? tr("Paid in cash (F6)")
                         : text == Payments::kUpi    ? tr("Paid by UPI (F7)")
                         : text == Payments::kCard   ? tr("Paid by card (F9)")
                         : text == Payments::kCredit ? tr("On credit, owed by a customer in the book (F11)")
                                                     : tr("Paid in parts: cash, UPI, card and credit (F10)"));
    connect(tile, &QAbstractButton::clicked, this, [this, text] {
        if (text == Payments::kSplit)
            openSplit();
        else
            chooseMode(text);
        render(); // a click on the marked tile must not unmark it
    });
    return tile;
}

// Moves the mark by step and stops at either end instead of going round: in three lines, one step
// down from the last stays on the last. With no line marked, the count starts from the last.
void BillingOrderPanel::moveCurrentLine(int step)
{
    const CartState &cart = _container.read(cartProvider).state();
    if (cart.items.isEmpty())
        return;
    qsizetype at = cart.items.size() - 1;
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        if (cart.items[i].productId == _currentLine)
            at = i;
    }
    at = qBound<qsizetype>(0, at + step, cart.items.size() - 1);
    _currentLine = cart.items[at].productId;
    // The current line is the panel's own and no cart change announces it. Render sees that it
    // differs from the one shown, and rebuilds.
    render();
}

// Gives nothing when no line is current or the products are not loaded yet, and the callers then
// leave the cart as it is.
std::optional<Product> BillingOrderPanel::currentProduct() const
{
    for (const InvoiceItem &line : _container.read(cartProvider).state().items) {
        if (line.productId == _currentLine)
            return productOfLine(line);
    }
    return std::nullopt;
}

// Puts the cursor in the current line's quantity box. The line is found by the product id kept as
// a property on its widget, since the widgets are replaced at each rebuild.
void BillingOrderPanel::typeCurrentQuantity()
{
    if (!_currentLine)
        return;
    for (QWidget *line : _lines->findChildren<QWidget *>(QStringLiteral("cartLine"), Qt::FindDirectChildrenOnly)) {
        if (line->property("productId").toLongLong() != *_currentLine)
            continue;
        if (auto *box = line->findChild<QLineEdit *>(QStringLiteral("lineQuantity"))) {
            box->setFocus(Qt::ShortcutFocusReason);
            // With the old quantity selected, the first digit typed replaces it.
            box->selectAll();
        }
        return;
    }
}

// Only the sign of step counts: anything above zero adds once, anything else takes away once, so a
// step of 5 is not five pieces.
void BillingOrderPanel::changeCurrentLine(int step)
{
    const std::optional<Product> product = currentProduct();
    if (!product)
        return;
    // A measured line is not stepped by a whole kilogram: its quantity is typed.
    if (!Units::isCounted(product->unit))
        return typeCurrentQuantity();
    CartNotifier &cart = _container.read(cartProvider);
    if (step > 0)
        BillingParts::addToCart(this, cart, *product);
    else
        cart.decreaseProduct(*product);
}

// The cart decides what quantity it takes. Only its answer that the stock is used up is reported
// here, with a beep and, where there is a messenger, the amount in stock in the product's unit.
void BillingOrderPanel::setCurrentQuantity(double quantity)
{
    const std::optional<Product> product = currentProduct();
    if (!product)
        return;
    if (_container.read(cartProvider).setQuantity(*product, quantity) == CartNotifier::Added::AllInStockTaken) {
        QApplication::beep();
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(tr("⚠️ Only %1 of \"%2\" in stock: the order holds them all.")
                                   .arg(Units::amount(product->stockQuantity, product->unit), product->name),
                               BillingParts::kWarning, 4000);
    }
}

// The mark is not moved here: the cart's change brings render, which finds the product gone and
// marks the last line.
void BillingOrderPanel::removeCurrentLine()
{
    if (_currentLine)
        _container.read(cartProvider).removeProduct(*_currentLine);
}

// Looks the line's product up in the loaded catalogue, so a change of quantity works with the
// stock known now and not with what the line was made from.
std::optional<Product> BillingOrderPanel::productOfLine(const InvoiceItem &line) const
{
    const ProductsState &state = _container.read(productsProvider).state();
    if (!state.hasData())
        return std::nullopt;
    for (const Product &p : state.products) {
        if (p.id == line.productId)
            return p;
    }
    // The product has left the catalogue: carry on with what the line knows.
    Product substitute;
    // Name, price, tax rate, unit and MRP are taken from the line, so changing its quantity keeps
    // the terms it was added on.
    substitute.id = line.productId;
    substitute.name = line.productName;
    substitute.hsnCode = QString(QLatin1String(""));
    substitute.sellingPrice = line.price;
    substitute.gstPercentage = line.gstPercentage;
    substitute.unit = line.unit;
    substitute.mrp = line.mrp;
    substitute.stockQuantity = 9999;
    return substitute;
}
