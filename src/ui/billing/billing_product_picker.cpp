#include "ui/billing/billing_product_picker.h"

#include "core/providers/provider_container.h"
#include "services/state_providers.h"
#include "shop/products/products_table_model.h"
#include "ui/billing/billing_parts.h"
#include "ui/billing/billing_product_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum ProductBody { LoadingBody, ErrorBody, EmptyBody, ProductsBody };

// The keys of the counter, as the tooltips and the hint name them.
const char *const kShortcutHint =
    "F2 or / search  ·  ↑ ↓ ← → pick  ·  Enter add  ·  Esc clear search  ·  Ctrl+↑ ↓ line  ·  Ctrl+= / Ctrl+- "
    "quantity  ·  F8 type quantity  ·  Ctrl+Del remove  ·  F3 name  ·  F4 phone  ·  F5 buyer  ·  F6 Cash (again: cash "
    "received)  ·  F7 UPI  ·  "
    "F9 Card  ·  F11 credit  ·  F10 split  ·  F12 or "
    "Ctrl+P print  ·  Ctrl+R payment received";

using AppTheme::label;
using BillingParts::emptyState;

// The product view, with the margins around its items settable from the page.
class ProductView final : public QListView
{
public:
    using QListView::QListView;
    void setMargins(int horizontal, int vertical) { setViewportMargins(horizontal, vertical, horizontal, vertical); }
};

} // namespace

BillingProductPicker::BillingProductPicker(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _search(new QLineEdit(this))
    , _viewSwitch(new QToolButton(this))
    , _body(new QStackedWidget(this))
    , _error(new QWidget(this))
    , _view(new ProductView(this))
    , _model(new ProductsTableModel(this))
    , _delegate(new BillingProductDelegate(this))
{
    setObjectName(QStringLiteral("productArea"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#productArea { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 20, 24, 0);
    headerLayout->setSpacing(16);
    headerLayout->addWidget(label(tr("Point of Sale"), 18, QFont::Bold, AppTheme::onSurface, header));
    _search->setObjectName(QStringLiteral("billingSearch"));
    AppIcons::iconField(_search, AppIcon::Search, tr("Search products by name..."));
    _search->setToolTip(tr("Search products (F2 or /). ↑ ↓ ← → pick a product, Enter adds it, Esc clears"));
    _search->setMinimumHeight(40);
    _search->installEventFilter(this);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _model->setSearchQuery(text);
        render();
    });
    headerLayout->addWidget(_search, 1);
    _viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    _viewSwitch->setIconSize(QSize(24, 24));
    _viewSwitch->setCursor(Qt::PointingHandCursor);
    connect(_viewSwitch, &QToolButton::clicked, this, [this] { setGrid(!_grid); });
    headerLayout->addWidget(_viewSwitch);
    layout->addWidget(header);

    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    // The data-problem card every page shows when the shop's data cannot be read.
    _error->setObjectName(QStringLiteral("billingError"));
    auto *errorLayout = new QVBoxLayout(_error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    _body->addWidget(_error);
    _body->addWidget(emptyState(_body, AppIcon::Inventory, tr("No products found"), QStringLiteral("noProducts")));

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
    // The scroll bar shows only when there is something to scroll; the columns share the width
    // that is left with it, so its coming and going does not move the cards.
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _view->viewport()->installEventFilter(this);
    _view->setCursor(Qt::PointingHandCursor);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit productClicked(_model->productAt(index.row()));
    });
    _body->addWidget(_view);
    layout->addWidget(_body, 1);

    // A line may break between two keys, never inside one ("F4" away from "phone").
    QStringList keys = QString::fromUtf8(kShortcutHint).split(QStringLiteral("  ·  "));
    for (QString &key : keys) {
        key.replace(QLatin1Char(' '), QChar(0x00A0));
        // A word joiner after the signs a line may otherwise break after ("Ctrl+-").
        for (const QChar sign : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('+')})
            key.replace(sign, QString(sign) + QChar(0x2060));
    }
    auto *hint = label(keys.join(QStringLiteral("\u00A0\u00A0·  ")), 8, QFont::Normal, AppTheme::grey, this);
    hint->setObjectName(QStringLiteral("shortcutHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(24, 0, 24, 10);
    layout->addWidget(hint);

    setGrid(true);
    container.watch(productsProvider, this, [this] { render(); });
    render();
}

QString BillingProductPicker::productBody() const
{
    static const char *const names[] = {"loading", "error", "empty", "products"};
    return QString::fromLatin1(names[_body->currentIndex()]);
}

void BillingProductPicker::focusSearch()
{
    _search->setFocus();
    _search->selectAll();
}

void BillingProductPicker::render()
{
    const ProductsState &state = _container.read(productsProvider).state();
    if (state.isLoading()) {
        _body->setCurrentIndex(LoadingBody);
        return;
    }
    if (state.hasError()) {
        if (_shownError != state.error || !_error->findChild<QWidget *>(QStringLiteral("dataProblem"))) {
            while (QLayoutItem *item = _error->layout()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            _error->layout()->addWidget(DataProblem::card(_container, state.error, _error));
            static_cast<QVBoxLayout *>(_error->layout())->addStretch(1);
            _shownError = state.error;
        }
        _body->setCurrentIndex(ErrorBody);
        return;
    }
    if (!state.products.sharesWith(_model->products())) {
        // A list read again (another counter's sale changed a stock) keeps the product picked.
        const QModelIndex current = _view->currentIndex();
        const std::optional<qint64> picked =
            current.isValid() ? _model->productAt(current.row()).id : std::optional<qint64>();
        _model->setProducts(state.products);
        for (int row = 0; picked && row < _model->rowCount(); ++row) {
            if (_model->productAt(row).id == picked) {
                _view->setCurrentIndex(_model->index(row, 0));
                break;
            }
        }
    }
    _body->setCurrentIndex(_model->rowCount() == 0 ? EmptyBody : ProductsBody);
    if (_model->rowCount() > 0 && !_view->currentIndex().isValid() && !_search->text().isEmpty())
        _view->setCurrentIndex(_model->index(0, 0));
}

void BillingProductPicker::setGrid(bool grid)
{
    _grid = grid;
    _delegate->setGrid(grid);
    _viewSwitch->setIcon(AppIcons::icon(grid ? AppIcon::ListView : AppIcon::GridView, AppTheme::onSurfaceVariant));
    _viewSwitch->setToolTip(grid ? tr("Switch to List View") : tr("Switch to Grid View"));
    _viewSwitch->setAccessibleName(_viewSwitch->toolTip());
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

void BillingProductPicker::layoutGrid()
{
    if (!_grid)
        return;
    // Up to five columns whose cards are three wide by four high, 16 pixels apart, 24 around;
    // fewer (down to two) where five would make the cards too narrow for their parts.
    // QListView wraps a row once its next item would reach the last pixel, so keep two spare.
    QScrollBar *bar = _view->verticalScrollBar();
    const int room = _view->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width()) - 2;
    const int columns = qBound(2, room / BillingProductDelegate::kMinCellWidth, 5);
    _columns = columns;
    const int cellWidth = qMax(80, room / columns);
    const int cardWidth = cellWidth - BillingProductDelegate::kGap;
    const int cardHeight = qRound(cardWidth / 0.75);
    const QSize grid(cellWidth, cardHeight + BillingProductDelegate::kGap);
    if (_view->gridSize() == grid)
        return;
    _delegate->setCellSize(QSize(cardWidth, cardHeight));
    _view->setGridSize(grid);
}

bool BillingProductPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    if (watched == _search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // In the grid, plain Left and Right move the highlight along the cards while one is
            // highlighted; with Shift or Ctrl, or with no highlight, they edit the search text.
            if (_grid && _body->currentIndex() == ProductsBody && _view->currentIndex().isValid()
                && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
                moveAlong(key->key() == Qt::Key_Right ? 1 : -1);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterHighlighted();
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

void BillingProductPicker::moveHighlight(int step)
{
    const int rows = _model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex now = _view->currentIndex();
    int row = 0;
    if (!now.isValid()) {
        row = step > 0 ? 0 : rows - 1;
    } else if (_grid) {
        // Up and down move a whole row of the cards shown side by side (two to five, as the
        // width allows); where there is no such row, the highlight stays, and a shorter last
        // row takes its last card.
        const int perRow = _columns;
        const int targetRow = now.row() / perRow + step;
        if (targetRow < 0 || targetRow * perRow >= rows)
            return;
        row = qMin(targetRow * perRow + now.row() % perRow, rows - 1);
    } else {
        row = qBound(0, now.row() + step, rows - 1);
    }
    const QModelIndex next = _model->index(row, 0);
    _view->setCurrentIndex(next);
    _view->scrollTo(next);
}

void BillingProductPicker::moveAlong(int step)
{
    const int row = qBound(0, _view->currentIndex().row() + step, _model->rowCount() - 1);
    const QModelIndex next = _model->index(row, 0);
    _view->setCurrentIndex(next);
    _view->scrollTo(next);
}

void BillingProductPicker::enterHighlighted()
{
    QModelIndex index = _view->currentIndex();
    if (!index.isValid() && _model->rowCount() == 1)
        index = _model->index(0, 0);
    if (!index.isValid() || _body->currentIndex() != ProductsBody) {
        if (!index.isValid() && !_search->text().trimmed().isEmpty())
            emit textEntered(_search->text());
        return;
    }
    emit productEntered(_model->productAt(index.row()));
    _search->selectAll();
}
