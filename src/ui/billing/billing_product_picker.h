#pragma once

#include "shop/products/product_model.h"

#include <QWidget>

class BillingProductDelegate;
class ProductsTableModel;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

// The counter's left side: the catalogue as a grid of cards or a list, searched by name.
// Up and Down in the search field move the highlight, Enter takes the highlighted product
// (or the only one found), Escape clears the search.
class BillingProductPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingProductPicker)

public:
    explicit BillingProductPicker(ProviderContainer &container, QWidget *parent = nullptr);

    // What the product area shows: "loading", "error", "empty" or "products".
    QString productBody() const;
    bool isGridView() const { return _grid; }
    QLineEdit *searchField() const { return _search; }
    QListView *productView() const { return _view; }
    // The cards side by side in the grid, as last laid out.
    int columns() const { return _columns; }
    ProductsTableModel *model() const { return _model; }
    QToolButton *viewSwitch() const { return _viewSwitch; }

    // Puts the keyboard in the search field with its text selected.
    void focusSearch();

signals:
    void productClicked(const Product &product);
    // Enter in the search field, on the highlighted product.
    void productEntered(const Product &product);
    // Enter in the search field with no product to take: the text as typed.
    void textEntered(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void layoutGrid();
    void setGrid(bool grid);
    // Up and Down: by rows of cards in the grid, by lines in the list.
    void moveHighlight(int step);
    // Left and Right in the grid: to the card before or after.
    void moveAlong(int step);
    void enterHighlighted();

    ProviderContainer &_container;
    QLineEdit *_search;
    QToolButton *_viewSwitch;
    QStackedWidget *_body;
    QWidget *_error;
    QString _shownError;
    QListView *_view;
    ProductsTableModel *_model;
    BillingProductDelegate *_delegate;
    bool _grid = true;
    int _columns = 5;
};
