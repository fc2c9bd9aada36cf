#include "features/billing/presentation/billing_screen.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"
#include "core/widgets/messenger.h"
#include "core/widgets/progress_spinner.h"
#include "features/billing/presentation/billing_product_delegate.h"
#include "features/billing/presentation/cart_provider.h"
#include "features/products/presentation/products_provider.h"
#include "features/products/presentation/products_table_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum ProductBody { LoadingBody, ErrorBody, EmptyBody, ProductsBody };

const QColor kWarning{0xEF, 0x6C, 0x00};
const QColor kSelectedFill{0xE3, 0xF2, 0xFD};
const QColor kSelectedInk{0x0D, 0x47, 0xA1};

// The keys of the counter, as the tooltips and the hint name them.
const char *const kShortcutHint =
    "F2 or / search  ·  ↑ ↓ pick  ·  Enter add  ·  Esc clear search  ·  Ctrl+↑ ↓ line  ·  Ctrl+= / Ctrl+- "
    "quantity  ·  Ctrl+Del remove  ·  F3 name  ·  F4 phone  ·  F6 Cash  ·  F7 UPI  ·  F12 or Ctrl+P print";

using AppTheme::label;

QString twoDecimals(double value)
{
    return QStringLiteral("₹") + NumberFormat::fixed2(value);
}

QString wholeRupees(double value)
{
    return QStringLiteral("₹") + NumberFormat::whole(value);
}

QWidget *centred(QWidget *parent, AppIcon icon, const QString &text, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto *image = new QLabel(box);
    image->setPixmap(AppIcons::pixmap(icon, QColor(0xBD, 0xBD, 0xBD), 72));
    layout->addWidget(image, 0, Qt::AlignCenter);
    layout->addWidget(label(text, 12, QFont::Medium, AppTheme::grey, box), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return box;
}

// The product view, with the margins around its items settable from the page.
class ProductView final : public QListView
{
public:
    using QListView::QListView;
    void setMargins(int horizontal, int vertical) { setViewportMargins(horizontal, vertical, horizontal, vertical); }
};

// One payment mode: icon over label, marked when it is the cart's mode.
class PaymentTile final : public QAbstractButton
{
public:
    PaymentTile(const QString &text, AppIcon icon, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(icon)
    {
        setText(text);
        setObjectName(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(64);
    }
    QSize sizeHint() const override { return {120, 64}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        const qreal border = on ? 2 : 1;
        p.setPen(QPen(on ? AppTheme::seed : QColor(0xE0, 0xE0, 0xE0), border));
        p.setBrush(on ? kSelectedFill : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::primary, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
        }
        const QColor ink = on ? kSelectedInk : AppTheme::grey;
        p.drawPixmap(QPointF(width() / 2.0 - 12, 10), AppIcons::pixmap(_icon, ink, 24));
        p.setPen(ink);
        p.setFont(AppTheme::font(10, on ? QFont::Bold : QFont::Medium));
        p.drawText(QRectF(0, 36, width(), 22), Qt::AlignCenter, text());
    }

private:
    AppIcon _icon;
};

} // namespace

BillingScreen::BillingScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _search(new QLineEdit(this))
    , _viewSwitch(new QToolButton(this))
    , _body(new QStackedWidget(this))
    , _error(new QLabel(this))
    , _view(new ProductView(this))
    , _model(new ProductsTableModel(this))
    , _delegate(new BillingProductDelegate(this))
    , _panel(new QFrame(this))
{
    setObjectName(QStringLiteral("billingPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Product area.
    auto *products = new QWidget(this);
    products->setObjectName(QStringLiteral("productArea"));
    products->setAttribute(Qt::WA_StyledBackground);
    products->setStyleSheet(QStringLiteral("QWidget#productArea { background: #F5F5F5; }"));
    auto *productsLayout = new QVBoxLayout(products);
    productsLayout->setContentsMargins(0, 0, 0, 0);
    productsLayout->setSpacing(0);

    auto *header = new QWidget(products);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 20, 24, 0);
    headerLayout->setSpacing(16);
    headerLayout->addWidget(label(tr("Point of Sale"), 18, QFont::Bold, AppTheme::onSurface, header));
    _search->setObjectName(QStringLiteral("billingSearch"));
    _search->setPlaceholderText(tr("Search products by name..."));
    _search->addAction(AppIcons::icon(AppIcon::Search, AppTheme::grey), QLineEdit::LeadingPosition);
    _search->setToolTip(tr("Search products (F2 or /). ↑ ↓ pick a product, Enter adds it, Esc clears"));
    _search->setMinimumHeight(40);
    _search->installEventFilter(this);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _model->setSearchQuery(text);
        renderProducts();
    });
    headerLayout->addWidget(_search, 1);
    _viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    _viewSwitch->setIconSize(QSize(24, 24));
    _viewSwitch->setCursor(Qt::PointingHandCursor);
    connect(_viewSwitch, &QToolButton::clicked, this, [this] { setGrid(!_grid); });
    headerLayout->addWidget(_viewSwitch);
    productsLayout->addWidget(header);

    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    _error->setObjectName(QStringLiteral("billingError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    _body->addWidget(_error);
    _body->addWidget(centred(_body, AppIcon::Inventory, tr("No products found"), QStringLiteral("noProducts")));

    _view->setObjectName(QStringLiteral("billingProducts"));
    _view->setModel(_model);
    _view->setItemDelegate(_delegate);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _view->setUniformItemSizes(true);
    _view->setMovement(QListView::Static);
    _view->setResizeMode(QListView::Adjust);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setFocusPolicy(Qt::NoFocus); // typing stays in the search field
    _view->setMouseTracking(true);
    _view->viewport()->setAttribute(Qt::WA_Hover);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->verticalScrollBar()->setSingleStep(24);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that comes and goes would change the width the five columns share.
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _view->viewport()->installEventFilter(this);
    _view->setCursor(Qt::PointingHandCursor);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            _container.read(cartProvider).addProduct(_model->productAt(index.row()));
    });
    _body->addWidget(_view);
    productsLayout->addWidget(_body, 1);

    auto *hint = label(QString::fromUtf8(kShortcutHint), 8, QFont::Normal, AppTheme::grey, products);
    hint->setObjectName(QStringLiteral("shortcutHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(24, 0, 24, 10);
    productsLayout->addWidget(hint);
    layout->addWidget(products, 65);

    // Order panel.
    _panel->setObjectName(QStringLiteral("orderPanel"));
    _panel->setStyleSheet(QStringLiteral("QFrame#orderPanel { background: white; border-left: 1px solid #E0E0E0; }"));
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    auto *heading = new QWidget(_panel);
    heading->setObjectName(QStringLiteral("orderHeading"));
    heading->setAttribute(Qt::WA_StyledBackground);
    heading->setStyleSheet(QStringLiteral("QWidget#orderHeading { background: #E3F2FD; }"));
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(20, 14, 16, 14);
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
    connect(_clear, &QPushButton::clicked, this, [this] {
        _container.read(cartProvider).clearCart();
        _name->clear();
        _phone->clear();
    });
    headingLayout->addWidget(_clear);
    panelLayout->addWidget(heading);

    auto *customer = new QWidget(_panel);
    auto *customerLayout = new QVBoxLayout(customer);
    customerLayout->setContentsMargins(16, 14, 16, 10);
    customerLayout->setSpacing(8);
    _name = _buildModernTextField(tr("Customer Name (Optional)"), false);
    _phone = _buildModernTextField(tr("Phone Number (Optional)"), true);
    _name->installEventFilter(this);
    _phone->installEventFilter(this);
    customerLayout->addWidget(_name);
    customerLayout->addWidget(_phone);
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        CartNotifier &cart = _container.read(cartProvider);
        cart.updateCustomer(text, cart.state().customerPhone);
    });
    connect(_phone, &QLineEdit::textChanged, this, [this](const QString &text) {
        CartNotifier &cart = _container.read(cartProvider);
        cart.updateCustomer(cart.state().customerName, text);
    });
    panelLayout->addWidget(customer);

    _cartBody = new QStackedWidget(_panel);
    _cartBody->addWidget(centred(_cartBody, AppIcon::Basket, tr("Cart is empty"), QStringLiteral("emptyCart")));
    auto *scroll = new QScrollArea(_cartBody);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lines = new QWidget(scroll);
    _lines->setObjectName(QStringLiteral("lines"));
    _linesLayout = new QVBoxLayout(_lines);
    _linesLayout->setContentsMargins(12, 4, 12, 4);
    _linesLayout->setSpacing(0);
    scroll->setWidget(_lines);
    _cartBody->addWidget(scroll);
    panelLayout->addWidget(_cartBody, 1);

    _totals = new QFrame(_panel);
    _totals->setObjectName(QStringLiteral("totals"));
    _totals->setStyleSheet(QStringLiteral("QFrame#totals { background: #FAFAFA; border-top: 1px solid #E0E0E0; }"));
    _totalsLayout = new QVBoxLayout(_totals);
    _totalsLayout->setContentsMargins(20, 12, 20, 12);
    _totalsLayout->setSpacing(6);
    panelLayout->addWidget(_totals);

    auto *actions = new QWidget(_panel);
    auto *actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(16, 10, 16, 16);
    actionsLayout->setSpacing(12);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(12);
    _cash = _buildPaymentToggle(QStringLiteral("Cash"));
    _upi = _buildPaymentToggle(QStringLiteral("UPI"));
    modes->addWidget(_cash);
    modes->addWidget(_upi);
    actionsLayout->addLayout(modes);

    _checkout = new QPushButton(AppIcons::icon(AppIcon::Print, Qt::white, 22), tr("PRINT INVOICE"), actions);
    _checkout->setObjectName(QStringLiteral("printInvoice"));
    _checkout->setFixedHeight(60);
    _checkout->setIconSize(QSize(22, 22));
    _checkout->setCursor(Qt::PointingHandCursor);
    _checkout->setToolTip(tr("Record the sale and print the invoice (F12 or Ctrl+P)"));
    _checkout->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1976D2; color: white; border: none; border-radius: 10px; font-size: 13pt; "
        "font-weight: bold; } QPushButton:disabled { background: #B0BEC5; } "
        "QPushButton:focus { border: 2px solid #0D47A1; }"));
    auto *spinner = new ProgressSpinner(_checkout);
    spinner->setObjectName(QStringLiteral("checkoutSpinner"));
    spinner->hide();
    connect(_checkout, &QPushButton::clicked, this, [this] { _handleCheckout(); });
    actionsLayout->addWidget(_checkout);
    panelLayout->addWidget(actions);
    layout->addWidget(_panel, 35);

    setGrid(true);
    container.watch(productsProvider, this, [this] { renderProducts(); });
    container.watch(cartProvider, this, [this] { renderCart(); });
    render();
}

QString BillingScreen::productBody() const
{
    static const char *const names[] = {"loading", "error", "empty", "products"};
    return QString::fromLatin1(names[_body->currentIndex()]);
}

void BillingScreen::render()
{
    renderProducts();
    renderCart();
}

void BillingScreen::renderProducts()
{
    const ProductsState &state = _container.read(productsProvider).state();
    if (state.isLoading()) {
        _body->setCurrentIndex(LoadingBody);
        return;
    }
    if (state.hasError()) {
        _error->setText(tr("Error: ") + state.error);
        _body->setCurrentIndex(ErrorBody);
        return;
    }
    if (!state.products.sharesWith(_model->products()))
        _model->setProducts(state.products);
    _body->setCurrentIndex(_model->rowCount() == 0 ? EmptyBody : ProductsBody);
    if (_model->rowCount() > 0 && !_view->currentIndex().isValid() && !_search->text().isEmpty())
        _view->setCurrentIndex(_model->index(0, 0));
}

void BillingScreen::renderCart()
{
    const CartState &cart = _container.read(cartProvider).state();
    const bool hasLines = !cart.items.isEmpty();
    _clear->setVisible(hasLines);

    if (_currentLine) {
        const bool present = std::any_of(cart.items.begin(), cart.items.end(),
                                         [this](const InvoiceItem &i) { return i.productId == *_currentLine; });
        if (!present)
            _currentLine.reset();
    }
    if (!_currentLine && hasLines)
        _currentLine = cart.items.back().productId;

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
        _linesLayout->addWidget(_buildCartLine(cart.items[i], cart.items[i].productId == _currentLine));
    }
    _linesLayout->addStretch(1);
    _cartBody->setCurrentIndex(hasLines ? 1 : 0);

    while (QLayoutItem *item = _totalsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _totalsLayout->addWidget(_buildSummaryRow(tr("Subtotal"), twoDecimals(cart.subtotal()), false));
    _totalsLayout->addWidget(_buildSummaryRow(tr("Total Tax"), twoDecimals(cart.totalGST()), false));
    auto *divider = new QFrame(_totals);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    _totalsLayout->addWidget(divider);
    _totalsLayout->addWidget(_buildSummaryRow(tr("GRAND TOTAL"), twoDecimals(cart.grandTotal()), true));

    _cash->setChecked(cart.paymentMode == QStringLiteral("Cash"));
    _upi->setChecked(cart.paymentMode == QStringLiteral("UPI"));
    _cash->update();
    _upi->update();

    _checkout->setEnabled(hasLines && !_busy);
    auto *spinner = _checkout->findChild<ProgressSpinner *>(QStringLiteral("checkoutSpinner"));
    spinner->setVisible(_busy);
    spinner->move((_checkout->width() - spinner->width()) / 2, (_checkout->height() - spinner->height()) / 2);
    _checkout->setText(_busy ? QString() : tr("PRINT INVOICE"));
    _checkout->setIcon(_busy ? QIcon() : AppIcons::icon(AppIcon::Print, Qt::white, 22));
}

QLabel *BillingScreen::_buildImagePlaceholder(const QString &name, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("initialBadge"));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(48, 48) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    BillingProductDelegate::paintInitial(p, QRectF(0, 0, 48, 48), name);
    p.end();
    badge->setPixmap(pixmap);
    badge->setFixedSize(48, 48);
    badge->setProperty("initial", name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    return badge;
}

QWidget *BillingScreen::_buildCartLine(const InvoiceItem &line, bool current)
{
    auto *row = new QWidget(_lines);
    row->setObjectName(QStringLiteral("cartLine"));
    row->setProperty("productId", line.productId);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(current ? QStringLiteral("QWidget#cartLine { background: #E3F2FD; border-radius: 8px; }")
                               : QStringLiteral("QWidget#cartLine { background: transparent; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    layout->addWidget(_buildImagePlaceholder(line.productName, row));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = label(line.productName, 10, QFont::Bold, AppTheme::onSurface, row);
    name->setObjectName(QStringLiteral("lineName"));
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *price = label(twoDecimals(line.price), 9, QFont::Normal, AppTheme::grey, row);
    price->setObjectName(QStringLiteral("linePrice"));
    texts->addWidget(name);
    texts->addWidget(price);
    layout->addLayout(texts, 1);

    auto *quantityBox = new QFrame(row);
    quantityBox->setObjectName(QStringLiteral("quantityBox"));
    quantityBox->setStyleSheet(
        QStringLiteral("QFrame#quantityBox { border: 1px solid #E0E0E0; border-radius: 8px; background: white; }"));
    auto *qty = new QHBoxLayout(quantityBox);
    qty->setContentsMargins(2, 2, 2, 2);
    qty->setSpacing(2);
    const auto button = [quantityBox](AppIcon icon, const QString &objectName, const QString &tip) {
        auto *b = new QToolButton(quantityBox);
        b->setObjectName(objectName);
        b->setIcon(AppIcons::icon(icon, AppTheme::primary, 16));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(tip);
        return b;
    };
    QToolButton *minus = button(AppIcon::Remove, QStringLiteral("minus"), tr("One less (Ctrl+-)"));
    QToolButton *plus = button(AppIcon::Add, QStringLiteral("plus"), tr("One more (Ctrl+=)"));
    auto *count = label(QString::number(line.quantity), 10, QFont::Bold, AppTheme::onSurface, quantityBox);
    count->setObjectName(QStringLiteral("lineQuantity"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(28);
    qty->addWidget(minus);
    qty->addWidget(count);
    qty->addWidget(plus);
    layout->addWidget(quantityBox);
    const qint64 productId = line.productId;
    connect(minus, &QToolButton::clicked, this, [this, productId] {
        _currentLine = productId;
        changeCurrentLine(-1);
    });
    connect(plus, &QToolButton::clicked, this, [this, productId] {
        _currentLine = productId;
        changeCurrentLine(+1);
    });

    auto *total = label(wholeRupees(line.total), 10, QFont::Bold, AppTheme::onSurface, row);
    total->setObjectName(QStringLiteral("lineTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setFixedWidth(70);
    layout->addWidget(total);
    return row;
}

QLineEdit *BillingScreen::_buildModernTextField(const QString &hint, bool isPhone)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(isPhone ? QStringLiteral("customerPhone") : QStringLiteral("customerName"));
    field->setPlaceholderText(hint);
    field->addAction(AppIcons::icon(isPhone ? AppIcon::Phone : AppIcon::Person, AppTheme::grey),
                     QLineEdit::LeadingPosition);
    field->setMinimumHeight(40);
    field->setToolTip(isPhone ? tr("Customer's phone (F4)") : tr("Customer's name (F3)"));
    if (isPhone)
        field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    return field;
}

QWidget *BillingScreen::_buildSummaryRow(const QString &text, const QString &amount, bool grand)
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

QAbstractButton *BillingScreen::_buildPaymentToggle(const QString &text)
{
    const bool cash = text == QStringLiteral("Cash");
    auto *tile = new PaymentTile(text, cash ? AppIcon::Banknote : AppIcon::QrCode, this);
    tile->setToolTip(cash ? tr("Paid in cash (F6)") : tr("Paid by UPI (F7)"));
    connect(tile, &QAbstractButton::clicked, this, [this, text] {
        _container.read(cartProvider).updatePaymentMode(text);
        renderCart(); // a click on the marked tile must not unmark it
    });
    return tile;
}

void BillingScreen::setGrid(bool grid)
{
    _grid = grid;
    _delegate->setGrid(grid);
    _viewSwitch->setIcon(AppIcons::icon(grid ? AppIcon::ListView : AppIcon::GridView, AppTheme::onSurfaceVariant));
    _viewSwitch->setToolTip(grid ? tr("Switch to List View") : tr("Switch to Grid View"));
    if (grid) {
        _view->setViewMode(QListView::IconMode);
        _view->setFlow(QListView::LeftToRight);
        _view->setWrapping(true);
        _view->setSpacing(0);
        // Each cell carries half a gap on every side: 16 + 8 gives the 24 pixels around.
        static_cast<ProductView *>(_view)->setMargins(BillingProductDelegate::kGap, BillingProductDelegate::kGap);
        layoutGrid();
    } else {
        _view->setViewMode(QListView::ListMode);
        _view->setFlow(QListView::TopToBottom);
        _view->setWrapping(false);
        _view->setGridSize(QSize());
        _view->setSpacing(0);
        static_cast<ProductView *>(_view)->setMargins(24, 24 - BillingProductDelegate::kListGap / 2);
    }
    _view->doItemsLayout();
}

void BillingScreen::layoutGrid()
{
    if (!_grid)
        return;
    // Five columns whose cards are three wide by four high, 16 pixels apart, 24 around.
    // QListView wraps a row once its next item would reach the last pixel, so keep two spare.
    const int cellWidth = qMax(80, (_view->viewport()->width() - 2) / 5);
    const int cardWidth = cellWidth - BillingProductDelegate::kGap;
    const int cardHeight = qRound(cardWidth / 0.75);
    const QSize grid(cellWidth, cardHeight + BillingProductDelegate::kGap);
    if (_view->gridSize() == grid)
        return;
    _delegate->setCellSize(QSize(cardWidth, cardHeight));
    _view->setGridSize(grid);
}

bool BillingScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    // The counter's keys work from the text fields too (Ctrl+Delete there removes the line).
    if ((watched == _name || watched == _phone || watched == _search) && event->type() == QEvent::KeyPress
        && handleCounterKey(static_cast<QKeyEvent *>(event), true))
        return true;
    if (watched == _search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            addHighlighted();
            return true;
        case Qt::Key_Escape:
            if (!_search->text().isEmpty()) {
                _search->clear();
                return true;
            }
            break;
        default:
            break;
        }
    }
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
        _search->setFocus();
        _search->selectAll();
        return true;
    case Qt::Key_Slash:
        if (!typing) {
            _search->setFocus();
            _search->selectAll();
            return true;
        }
        break;
    case Qt::Key_F3:
        _name->setFocus();
        return true;
    case Qt::Key_F4:
        _phone->setFocus();
        return true;
    case Qt::Key_F6:
        cart.updatePaymentMode(QStringLiteral("Cash"));
        return true;
    case Qt::Key_F7:
        cart.updatePaymentMode(QStringLiteral("UPI"));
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
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            moveCurrentLine(event->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (ctrl) {
            changeCurrentLine(+1);
            return true;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            changeCurrentLine(-1);
            return true;
        }
        break;
    case Qt::Key_Delete:
        if (ctrl) {
            removeCurrentLine();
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
    // The counter starts in the search field, so the page's keys work at once.
    if (!isAncestorOf(QApplication::focusWidget()))
        _search->setFocus();
}

void BillingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    renderCart(); // keeps the busy spinner centred in the button
}

void BillingScreen::moveHighlight(int step)
{
    const int rows = _model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex now = _view->currentIndex();
    int row = now.isValid() ? now.row() : (step > 0 ? -1 : rows);
    // In the grid, up and down move a whole row of five.
    const int stride = _grid ? 5 : 1;
    row = now.isValid() ? qBound(0, row + step * stride, rows - 1) : qBound(0, row + step, rows - 1);
    const QModelIndex next = _model->index(row, 0);
    _view->setCurrentIndex(next);
    _view->scrollTo(next);
}

void BillingScreen::addHighlighted()
{
    QModelIndex index = _view->currentIndex();
    if (!index.isValid() && _model->rowCount() == 1)
        index = _model->index(0, 0);
    if (!index.isValid() || _body->currentIndex() != ProductsBody)
        return;
    const Product product = _model->productAt(index.row());
    _currentLine = product.id;
    _container.read(cartProvider).addProduct(product);
    _search->selectAll();
}

void BillingScreen::moveCurrentLine(int step)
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
    renderCart();
}

void BillingScreen::changeCurrentLine(int step)
{
    CartNotifier &cart = _container.read(cartProvider);
    for (const InvoiceItem &line : cart.state().items) {
        if (line.productId != _currentLine)
            continue;
        const std::optional<Product> product = productOfLine(line);
        if (!product)
            return;
        if (step > 0)
            cart.addProduct(*product);
        else
            cart.decreaseProduct(*product);
        return;
    }
}

void BillingScreen::removeCurrentLine()
{
    if (_currentLine)
        _container.read(cartProvider).removeProduct(*_currentLine);
}

std::optional<Product> BillingScreen::productOfLine(const InvoiceItem &line) const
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
    substitute.id = line.productId;
    substitute.name = line.productName;
    substitute.hsnCode = QString(QLatin1String(""));
    substitute.sellingPrice = line.price;
    substitute.gstPercentage = line.gstPercentage;
    substitute.stockQuantity = 9999;
    return substitute;
}

void BillingScreen::_handleCheckout()
{
    CartNotifier &cart = _container.read(cartProvider);
    if (_busy || cart.state().items.isEmpty())
        return;
    _busy = true;
    renderCart();
    Messenger *messenger = Messenger::of(this);
    if (messenger) {
        messenger->hideCurrent();
        messenger->showMessage(tr("Processing Invoice..."), QColor(0x32, 0x32, 0x32), 1000);
    }
    deliver(cart.checkout(), this, [this](const QFuture<CheckoutResult> &done) {
        const auto show = [messenger = Messenger::of(this)](const QString &text, const QColor &colour, int ms,
                                                            Messenger::Placement placement =
                                                                Messenger::Placement::Floating) {
            if (messenger)
                messenger->showMessage(text, colour, ms, placement);
        };
        try {
            const CheckoutResult result = done.result();
            switch (result.status) {
            case CheckoutResult::Status::Printed:
                _name->clear();
                _phone->clear();
                show(tr("✅ Invoice Printed Successfully!"), AppTheme::success, 4000);
                break;
            case CheckoutResult::Status::RecordedNotPrinted:
                // The sale is saved and the cart is empty: say so, so nobody records it again.
                _name->clear();
                _phone->clear();
                show(tr("⚠️ Invoice %1 was saved, but printing failed: %2. Reprint it from Invoices.")
                         .arg(result.invoiceNumber, result.error),
                     kWarning, 8000);
                break;
            case CheckoutResult::Status::NotRecorded:
                show(tr("❌ Failed to create invoice."), AppTheme::danger, 4000);
                break;
            }
        } catch (...) {
            show(tr("Error: ") + describeCurrentException(), AppTheme::danger, 4000, Messenger::Placement::AtEdge);
        }
        _busy = false;
        renderCart();
    });
}
