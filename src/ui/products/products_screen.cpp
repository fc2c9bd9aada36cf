#include "ui/products/products_screen.h"

#include "core/navigation/navigation_provider.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "core/utils/barcode.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_table_model.h"
#include "ui/products/product_dialog.h"
#include "ui/products/products_table_delegate.h"
#include "ui/products/shelf_labels_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/progress_spinner.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

enum ListPage { LoadingPage, ErrorPage, EmptyPage, TablePage };

using AppTheme::label;

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#card { background: white; border: 1px solid #E6E6E6; border-radius: 12px; }"));
    return frame;
}

} // namespace

ProductsScreen::ProductsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _search(new QLineEdit(this))
    , _badges(new QWidget(this))
    , _badgeLayout(new QHBoxLayout(_badges))
    , _list(new QStackedWidget(this))
    , _error(new QWidget(this))
    , _table(new QTableView(this))
    , _model(new ProductsTableModel(this))
    , _delegate(new ProductsTableDelegate(this))
{
    QVBoxLayout *layout = PageScaffold::fixedPage(this);
    // Header: title on the left, search and actions on the right.
    QHBoxLayout *header =
        PageScaffold::header(this, tr("Inventory Management"), tr("Manage your products, pricing, and stock levels"));

    _search->setObjectName(QStringLiteral("productSearch"));
    // The search gives up width before the page's title does.
    AppIcons::iconField(_search, AppIcon::Search, tr("Search products..."));
    // Wide enough for its placeholder whole, beside the icon and the clear button.
    _search->setMinimumWidth(_search->fontMetrics().horizontalAdvance(_search->placeholderText()) + 64);
    _search->setMaximumWidth(360);
    _search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _search->setClearButtonEnabled(true);
    _search->setToolTip(tr("Search products (Ctrl+F or /)"));
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _searchQuery = text;
        _model->setSearchQuery(_searchQuery);
        renderList();
    });
    header->addWidget(_search);

    // The header's icon buttons: named for screen readers as their tooltips read.
    const auto iconButton = [this, header](const char *name, AppIcon icon, const QString &tip, const QString &spoken) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(AppIcons::icon(icon, AppTheme::primary));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAccessibleName(spoken);
        button->setCursor(Qt::PointingHandCursor);
        header->addWidget(button);
        return button;
    };
    connect(iconButton("refreshInventory", AppIcon::Refresh, tr("Refresh Inventory (F5)"), tr("Refresh Inventory")),
            &QToolButton::clicked, this, [this] { _container.read(productsProvider).loadProducts(); });
    connect(iconButton("printLabels", AppIcon::Barcode, tr("Print Shelf Labels"), tr("Print Shelf Labels")),
            &QToolButton::clicked, this, &ProductsScreen::_showLabelsDialog);
    connect(iconButton("bagLabel", AppIcon::Basket, tr("Weighed Bag Label for the selected product (Ctrl+L)"),
                       tr("Weighed Bag Label")),
            &QToolButton::clicked, this, &ProductsScreen::_showBagLabelDialog);

    auto *add = new QPushButton(AppIcons::icon(AppIcon::Add, Qt::white, 18), tr("New Product"), this);
    add->setObjectName(QStringLiteral("newProduct"));
    add->setToolTip(tr("New Product (Ctrl+N)"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { _showProductDialog(std::nullopt); });
    header->addWidget(add);
    layout->addLayout(header);

    _badgeLayout->setContentsMargins(0, 0, 0, 0);
    _badgeLayout->setSpacing(16);
    layout->addWidget(_badges);

    // The list area: loading, error, empty, or the table.
    auto *loading = new QWidget(_list);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _list->addWidget(loading);

    // The data-problem card every page shows when the shop's data cannot be read.
    _error->setObjectName(QStringLiteral("productsError"));
    auto *errorLayout = new QVBoxLayout(_error);
    errorLayout->setContentsMargins(0, 8, 0, 0);
    errorLayout->addStretch(1);
    _list->addWidget(_error);

    auto *empty = new QWidget(_list);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(AppIcons::pixmap(AppIcon::Inventory, QColor(0xBD, 0xBD, 0xBD), 80));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(label(tr("No products found"), 13, QFont::Medium, AppTheme::grey, empty), 0,
                           Qt::AlignCenter);
    emptyLayout->addStretch(1);
    _list->addWidget(empty);

    QFrame *tableCard = card(_list);
    auto *tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    _table->setObjectName(QStringLiteral("productsTable"));
    _table->setModel(_model);
    _table->setItemDelegate(_delegate);
    _table->setShowGrid(false);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setFocusPolicy(Qt::StrongFocus);
    _table->setTabKeyNavigation(false);
    _table->installEventFilter(this);
    _table->setToolTip(tr("↑ ↓ Page Up/Down Home End move · Enter edits · Delete deletes"));
    _table->setMouseTracking(true);
    _table->setWordWrap(false);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->verticalHeader()->setDefaultSectionSize(65);
    QHeaderView *columns = _table->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionResizeMode(ProductsTableModel::Name, QHeaderView::Stretch);
    fitColumns();
    _table->viewport()->installEventFilter(this);
    connect(_delegate, &ProductsTableDelegate::hoveredRowChanged, _table->viewport(), qOverload<>(&QWidget::update));
    connect(_delegate, &ProductsTableDelegate::editRequested, this,
            [this](int row) { _showProductDialog(_model->productAt(row)); });
    connect(_delegate, &ProductsTableDelegate::deleteRequested, this, [this](int row) {
        if (const auto id = _model->productAt(row).id)
            _confirmDelete(*id);
    });
    tableLayout->addWidget(_table);
    _list->addWidget(tableCard);
    layout->addWidget(_list, 1);

    const auto shortcut = [this](const QKeySequence &keys, auto action) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { _showProductDialog(std::nullopt); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        _search->setFocus();
        _search->selectAll();
    });
    shortcut(QKeySequence(Qt::Key_F5), [this] { _container.read(productsProvider).loadProducts(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { _showBagLabelDialog(); });

    container.watch(productsProvider, this, [this] {
        render();
        _openAskedProduct();
    });
    connect(&container.read(navigationProvider), &NavigationNotifier::productAsked, this,
            &ProductsScreen::_openAskedProduct);
    render();
}

void ProductsScreen::keyPressEvent(QKeyEvent *event)
{
    const bool typing = qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    if (event->key() == Qt::Key_Slash && !typing) {
        _search->setFocus();
        _search->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProductsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The table takes the keys, unless a form opened over the page already has them.
    const OverlayHost *host = OverlayHost::of(this);
    if (!isAncestorOf(QApplication::focusWidget()) && !(host && host->count() > 0))
        _table->setFocus();
    // The shop's turnover band, for the HSN codes the form takes; as it stands each time.
    deliver(_container.read(dataServiceProvider).loadShopDetails(), this, [this](const QFuture<ShopDetails> &done) {
        try {
            _hsnDigits = done.result().turnoverAbove5Cr ? 6 : 4;
        } catch (...) {
            // The save still checks the code against the profile as stored.
        }
    });
    // After the page switch has placed the keyboard on the page, not before.
    QMetaObject::invokeMethod(this, &ProductsScreen::_openAskedProduct, Qt::QueuedConnection);
}

void ProductsScreen::_openAskedProduct()
{
    NavigationNotifier &navigation = _container.read(navigationProvider);
    const std::optional<qint64> id = navigation.askedProduct();
    const ProductsState &state = _container.read(productsProvider).state();
    if (!id || !isVisible() || state.isLoading())
        return;
    navigation.clearProductAsked();
    const auto found =
        std::find_if(state.products.begin(), state.products.end(), [id](const Product &p) { return p.id == id; });
    if (found == state.products.end()) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showMessage(tr("❌ That product is no longer in the catalogue."), AppTheme::danger);
        return;
    }
    _showProductDialog(*found);
    if (auto *hsn = window()->findChild<QLineEdit *>(tr("HSN Code (Optional)")))
        hsn->setFocus();
}

bool ProductsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = _table->currentIndex();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A scanner types its code's digits and Enter: the code finds its product, whatever
        // row was selected, instead of opening that row.
        const QString typed = key->text();
        if (typed.size() == 1 && typed.front().isDigit()
            && (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0) {
            _typedCode += typed;
            return true;
        }
        if (enter && _typedCode.size() >= kShortestScan) {
            const QString code = std::exchange(_typedCode, QString());
            _findScanned(code);
            return true;
        }
        _typedCode.clear();
        if (current.isValid() && enter) {
            _showProductDialog(_model->productAt(current.row()));
            return true;
        }
        // Home and End go to the first and last product (the table alone would change column).
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && _model->rowCount() > 0) {
            const QModelIndex to = _model->index(key->key() == Qt::Key_Home ? 0 : _model->rowCount() - 1, 0);
            _table->setCurrentIndex(to);
            _table->scrollTo(to);
            return true;
        }
        if (key->key() == Qt::Key_Slash) {
            _search->setFocus();
            _search->selectAll();
            return true;
        }
        if (current.isValid() && key->key() == Qt::Key_Delete) {
            if (const auto id = _model->productAt(current.row()).id)
                _confirmDelete(*id);
            return true;
        }
    }
    if (watched == _table->viewport() && event->type() == QEvent::Leave)
        _delegate->setHoveredRow(-1);
    if (watched == _table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void ProductsScreen::fitColumns()
{
    // The columns after the name at their widths, narrowed alike where the table is too narrow
    // for them and a 180 px name: every column, the actions too, stays in view.
    const int widths[] = {0, 150, 115, 100, 115, 130, 110};
    int others = 0;
    for (int c = ProductsTableModel::HsnCode; c < ProductsTableModel::ColumnCount; ++c)
        others += widths[c];
    const int room = _table->viewport()->width() - 180;
    const double scale = room > 0 && room < others ? double(room) / others : 1.0;
    QHeaderView *columns = _table->horizontalHeader();
    for (int c = ProductsTableModel::HsnCode; c < ProductsTableModel::ColumnCount; ++c)
        columns->resizeSection(c, qMax(84, int(widths[c] * scale)));
    // A thirteen-digit barcode is never cut: its column is at least as wide as one.
    const int codeWidth =
        QFontMetrics(ProductsTableModel::codeFont()).horizontalAdvance(QString(13, QLatin1Char('0'))) + 40;
    if (columns->sectionSize(ProductsTableModel::HsnCode) < codeWidth)
        columns->resizeSection(ProductsTableModel::HsnCode, codeWidth);
    // Nor is a stock chip, "Out of stock (-1.250)" the widest the page shows.
    const int stockWidth =
        ProductsTableDelegate::pillCellWidth(ProductsTableModel::tr("Out of stock (%1)").arg(QStringLiteral("-1.250")));
    if (columns->sectionSize(ProductsTableModel::InStock) < stockWidth)
        columns->resizeSection(ProductsTableModel::InStock, stockWidth);
}

QString ProductsScreen::listView() const
{
    static const char *const names[] = {"loading", "error", "empty", "table"};
    return QString::fromLatin1(names[_list->currentIndex()]);
}

void ProductsScreen::render()
{
    const ProductsState &state = _container.read(productsProvider).state();

    while (QLayoutItem *item = _badgeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (state.hasData()) {
        // Keep the user's place in the list across the reload that follows every change.
        const int scroll = _table->verticalScrollBar()->value();
        const QModelIndex current = _table->currentIndex();
        const std::optional<qint64> selected =
            current.isValid() ? _model->productAt(current.row()).id : std::optional<qint64>();
        _model->setProducts(state.products);
        if (selected) {
            for (int row = 0; row < _model->rowCount(); ++row) {
                if (_model->productAt(row).id == selected) {
                    _table->selectionModel()->setCurrentIndex(
                        _model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    break;
                }
            }
        }
        _table->doItemsLayout();
        _table->verticalScrollBar()->setValue(scroll);
        const int low = _model->lowStockCount();
        _badgeLayout->addWidget(_buildStatBadge(tr("Total Products"), QString::number(_model->totalCount()),
                                                QColor(0x19, 0x76, 0xD2), AppIcon::Inventory));
        _badgeLayout->addWidget(_buildStatBadge(tr("Low Stock Items"), QString::number(low),
                                                low == 0 ? AppTheme::success : AppTheme::danger, AppIcon::Warning));
        _badgeLayout->addStretch(1);
    } else if (state.hasError()) {
        _model->setProducts({});
    }
    _badges->setVisible(state.hasData());

    if (state.isLoading())
        _list->setCurrentIndex(LoadingPage);
    else if (state.hasError()) {
        if (_shownError != state.error || !_error->findChild<QWidget *>(QStringLiteral("dataProblem"))) {
            delete _error->findChild<QWidget *>(QStringLiteral("dataProblem"));
            static_cast<QVBoxLayout *>(_error->layout())
                ->insertWidget(0, DataProblem::card(_container, state.error, _error));
            _shownError = state.error;
        }
        _list->setCurrentIndex(ErrorPage);
    } else {
        renderList();
    }
}

void ProductsScreen::renderList()
{
    if (!_container.read(productsProvider).state().hasData())
        return;
    _list->setCurrentIndex(_model->rowCount() == 0 ? EmptyPage : TablePage);
}

QWidget *ProductsScreen::_buildStatBadge(const QString &label, const QString &value, const QColor &color, AppIcon icon)
{
    QFrame *badge = card(_badges);
    badge->setProperty("badgeLabel", label);
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(16, 12, 24, 12);
    layout->setSpacing(14);
    QLabel *iconLabel = AppIcons::tile(icon, color, 44, 24, 10, badge);
    iconLabel->setObjectName(QStringLiteral("badgeIcon"));
    iconLabel->setProperty("iconColor", color.name());
    layout->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(::label(label, 9, QFont::Medium, AppTheme::grey, badge));
    QLabel *number = ::label(value, 16, QFont::Bold, AppTheme::onSurface, badge);
    number->setObjectName(QStringLiteral("badgeValue"));
    texts->addWidget(number);
    layout->addLayout(texts);
    return badge;
}

void ProductsScreen::_showProductDialog(const std::optional<Product> &product, const QString &barcode)
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    AppDialog *dialog = ProductDialog::create(
        product,
        [this, product](const Product &edited) {
            ProductsNotifier &notifier = _container.read(productsProvider);
            if (product)
                reportFailure(notifier.editProduct(*product, edited), tr("update the product"));
            else
                reportFailure(notifier.addProduct(edited), tr("save the product"));
        },
        [this](const Product &edited) {
            // Caught here, the form stays open with what was typed; the table's own rule is the
            // last word for a catalogue that changed meanwhile.
            if (edited.barcode.isEmpty())
                return QString();
            for (const Product &other : _container.read(productsProvider).state().products) {
                if (other.barcode == edited.barcode && other.id != edited.id)
                    return tr("The barcode %1 already belongs to \"%2\".").arg(edited.barcode, other.name);
            }
            return QString();
        },
        [this] {
            // The next of the shop's own codes: one past the highest "20" code in the catalogue.
            qint64 highest = 0;
            for (const Product &other : _container.read(productsProvider).state().products) {
                if (other.barcode.size() == 13 && other.barcode.startsWith(QStringLiteral("20"))
                    && Barcode::problem(other.barcode).isEmpty())
                    highest = std::max(highest, other.barcode.mid(2, 10).toLongLong());
            }
            return Barcode::inStoreEan13(0, highest + 1);
        },
        _hsnDigits);
    host->showDialog(dialog, false);
    // When the form goes, saved or not, the Stock page's keys work again: focus on the table
    // (not on the rail or the button a mouse user's last click left it on).
    connect(host, &OverlayHost::dismissed, dialog, [this, dialog](QWidget *gone) {
        if (gone == dialog && isVisible())
            _table->setFocus();
    });
    if (!barcode.isEmpty())
        dialog->findChild<QLineEdit *>(tr("Barcode (Optional)"))->setText(barcode);
    dialog->findChild<QLineEdit *>(tr("Product Name"))->setFocus();
}

void ProductsScreen::_findScanned(const QString &code)
{
    const ProductsState &state = _container.read(productsProvider).state();
    const auto found = std::find_if(state.products.begin(), state.products.end(),
                                    [&code](const Product &p) { return p.barcode == code; });
    if (found != state.products.end()) {
        // A search that hides it gives way.
        const auto rowOf = [this](qint64 id) {
            for (int r = 0; r < _model->rowCount(); ++r)
                if (_model->productAt(r).id == id)
                    return r;
            return -1;
        };
        int row = rowOf(found->id.value_or(0));
        if (row < 0 && !_search->text().isEmpty()) {
            _search->clear();
            row = rowOf(found->id.value_or(0));
        }
        if (row >= 0) {
            const QModelIndex index = _model->index(row, 0);
            _table->setCurrentIndex(index);
            _table->scrollTo(index);
            _table->setFocus();
            return;
        }
    }
    // Not in the catalogue: the product can be added with that code.
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    const AppDialog::Confirmation question =
        AppDialog::confirmation(420, QStringLiteral("unknownCodeDialog"), AppIcon::Inventory, AppTheme::primary,
                                tr("No product has the code %1").arg(code), tr("Add a product with this code?"),
                                AppTheme::onSurfaceVariant, tr("Add Product"), QStringLiteral("addScanned"), false);
    connect(question.confirm, &QPushButton::clicked, question.dialog, [this, dialog = question.dialog, code] {
        dialog->dismiss();
        _showProductDialog(std::nullopt, code);
    });
    host->showDialog(question.dialog, true);
    question.confirm->setFocus();
}

void ProductsScreen::_showLabelsDialog()
{
    // The products shown (the search narrows them) that have a code.
    std::vector<Product> coded;
    for (int row = 0; row < _model->rowCount(); ++row) {
        if (!_model->productAt(row).barcode.isEmpty())
            coded.push_back(_model->productAt(row));
    }
    showShelfLabelsDialog(this, _container, std::move(coded));
}

void ProductsScreen::_showBagLabelDialog()
{
    const QModelIndex current = _table->currentIndex();
    if (!current.isValid() || current.row() >= _model->rowCount()) {
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(
                tr("Select a product sold by weight in the list first, then Weighed Bag Label (Ctrl+L)."),
                AppTheme::warning, 5000);
        return;
    }
    showBagLabelDialog(this, _container, _model->productAt(current.row()));
}

void ProductsScreen::_confirmDelete(qint64 id)
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    const auto nameOf = [this](qint64 productId) {
        for (const Product &product : _container.read(productsProvider).state().products) {
            if (product.id == productId)
                return product.name;
        }
        return tr("this product");
    };
    const AppDialog::Confirmation question = AppDialog::confirmation(
        400, QStringLiteral("deleteDialog"), AppIcon::Warning, AppTheme::danger, tr("Delete %1?").arg(nameOf(id)),
        tr("This product and its stock leave the catalogue. This cannot be undone."), AppTheme::onSurfaceVariant,
        tr("Yes, Delete"), QStringLiteral("confirmDelete"), true);
    AppDialog *dialog = question.dialog;
    QPushButton *cancel = question.cancel;
    QPushButton *confirm = question.confirm;
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, id] {
        reportFailure(_container.read(productsProvider).deleteProduct(id), tr("delete the product"));
        dialog->dismiss();
    });
    host->showDialog(dialog, true);
    cancel->setFocus(); // the safe choice
}

void ProductsScreen::reportFailure(const QFuture<qint64> &operation, const QString &action)
{
    // The dialog has closed by the time this fails, so say so at the bottom of the window.
    deliver(operation, this, [this, action](const QFuture<qint64> &done) {
        QString message;
        try {
            done.result();
            return;
        } catch (const ProductInUseError &e) {
            message = QStringLiteral("❌ ") + e.message();
        } catch (const BarcodeTakenError &e) {
            message = tr("❌ Could not %1: %2").arg(action, e.message());
        } catch (...) {
            message = tr("❌ Could not %1: %2").arg(action, describeCurrentException());
        }
        if (Messenger *messenger = Messenger::of(this))
            messenger->showMessage(message, AppTheme::danger);
    });
}

QLabel *ProductsScreen::errorLabel() const
{
    return _error->findChild<QLabel *>(QStringLiteral("problemCause"));
}
