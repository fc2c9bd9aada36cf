#pragma once

#include "shop/products/product_model.h"
#include "ui/theme/app_icons.h"

#include <QFuture>
#include <QWidget>

#include <optional>

class ProductsTableDelegate;
class ProductsTableModel;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

// The "Stock" page: the catalogue with its counters, search, and the product dialogs.
class ProductsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsScreen)

public:
    explicit ProductsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return _search; }
    QTableView *table() const { return _table; }
    ProductsTableModel *model() const { return _model; }
    // The list area's current view: "loading", "error", "empty" or "table".
    QString listView() const;
    // The cause on the data-problem card, while the catalogue cannot be read.
    QLabel *errorLabel() const;
    QWidget *badgeRow() const { return _badges; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Opens the product dialog: for the given product, or for a new one.
    // The product form: for the product given, or a new one (with a scanned code in it).
    void _showProductDialog(const std::optional<Product> &product, const QString &barcode = {});
    // A code scanned on the page: its product selected, or the offer to add one with it.
    void _findScanned(const QString &code);
    // Opens the delete confirmation for a product id.
    void _confirmDelete(qint64 id);
    // Shelf labels for the products shown that have a barcode, on the paper chosen.
    void _showLabelsDialog();
    // The selected product's weighed-bag label.
    void _showBagLabelDialog();
    // The product another page asked to have opened, once the page is shown and has its list.
    void _openAskedProduct();
    void render();
    void renderList();
    void fitColumns();
    QWidget *_buildStatBadge(const QString &label, const QString &value, const QColor &color, AppIcon icon);
    void reportFailure(const QFuture<qint64> &operation, const QString &action);

    ProviderContainer &_container;
    QString _searchQuery;
    QString _typedCode; // digits typed into the table, a scan until Enter
    static constexpr int kShortestScan = 6;
    QLineEdit *_search;
    QWidget *_badges;
    QHBoxLayout *_badgeLayout;
    QStackedWidget *_list;
    QWidget *_error;
    QString _shownError;
    QTableView *_table;
    ProductsTableModel *_model;
    ProductsTableDelegate *_delegate;
    int _hsnDigits = 4; // the fewest an HSN code may have, from the shop's profile
};
