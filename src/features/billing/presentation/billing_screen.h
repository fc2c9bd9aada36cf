#pragma once

#include "features/billing/domain/invoice_item.h"
#include "features/products/domain/product_model.h"

#include <QWidget>

#include <optional>

class BillingProductDelegate;
class ProductsTableModel;
class ProviderContainer;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The point of sale: the catalogue as a grid or a list on the left, the order on the right.
class BillingScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingScreen)

public:
    explicit BillingScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // What the product area shows: "loading", "error", "empty" or "products".
    QString productBody() const;
    bool isGridView() const { return _grid; }
    bool isBusy() const { return _busy; }
    QLineEdit *searchField() const { return _search; }
    QListView *productView() const { return _view; }
    ProductsTableModel *model() const { return _model; }
    QToolButton *viewSwitch() const { return _viewSwitch; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *phoneField() const { return _phone; }
    QPushButton *checkoutButton() const { return _checkout; }
    QWidget *orderPanel() const { return _panel; }
    // The product of the highlighted or current cart line, if any.
    std::optional<qint64> currentLine() const { return _currentLine; }

    // Runs the checkout button's action.
    void _handleCheckout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The counter's keys; true when the key was one of them.
    bool handleCounterKey(QKeyEvent *event, bool inField);
    void render();
    void renderProducts();
    void renderCart();
    void layoutGrid();
    void setGrid(bool grid);
    void addHighlighted();
    void moveHighlight(int step);
    void moveCurrentLine(int step);
    void changeCurrentLine(int step);
    void removeCurrentLine();
    // The catalogue's product for a cart line, a substitute when it has left the catalogue,
    // or nothing while the catalogue is loading or failed.
    std::optional<Product> productOfLine(const InvoiceItem &line) const;

    QWidget *_buildCartLine(const InvoiceItem &line, bool current);
    QLineEdit *_buildModernTextField(const QString &hint, bool isPhone);
    QWidget *_buildSummaryRow(const QString &label, const QString &amount, bool grand);
    QAbstractButton *_buildPaymentToggle(const QString &label);
    static QLabel *_buildImagePlaceholder(const QString &name, QWidget *parent);

    ProviderContainer &_container;
    QLineEdit *_search;
    QToolButton *_viewSwitch;
    QStackedWidget *_body;
    QLabel *_error;
    QListView *_view;
    ProductsTableModel *_model;
    BillingProductDelegate *_delegate;

    QWidget *_panel;
    QPushButton *_clear;
    QLineEdit *_name;
    QLineEdit *_phone;
    QStackedWidget *_cartBody;
    QWidget *_lines;
    QVBoxLayout *_linesLayout;
    QWidget *_totals;
    QVBoxLayout *_totalsLayout;
    QAbstractButton *_cash;
    QAbstractButton *_upi;
    QPushButton *_checkout;

    bool _grid = true;
    bool _busy = false;
    std::optional<qint64> _currentLine;
};
