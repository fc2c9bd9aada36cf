#pragma once

#include "core/utils/shop_details.h"
#include "shop/billing/invoice_item.h"
#include "shop/products/product_model.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <optional>

struct CartState;
class ProviderContainer;
class QAbstractButton;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QVBoxLayout;

// The counter's right side: the current order with its customer, lines, totals, payment
// mode and the print button. One line is current (highlighted); the keys change it.
class BillingOrderPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingOrderPanel)

public:
    explicit BillingOrderPanel(ProviderContainer &container, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *phoneField() const { return _phone; }
    QPushButton *checkoutButton() const { return _checkout; }
    // The product of the highlighted or current cart line, if any.
    std::optional<qint64> currentLine() const { return _currentLine; }

    // Takes effect with the cart's next change (a line for it may be about to be added).
    void setCurrentLine(std::optional<qint64> productId);
    // To the line above (-1) or below (+1).
    void moveCurrentLine(int step);
    // One unit more (+1) or less (-1) on the current line.
    void changeCurrentLine(int step);
    // The keyboard in the current line's quantity, its figure selected for typing over.
    void typeCurrentQuantity();
    void removeCurrentLine();
    void clearCustomer();
    // The buyer's GSTIN, address and state for this bill (F6).
    void openBuyer();
    QPushButton *buyerButton() const { return _buyer; }
    // The bill paid in parts of several modes (F10).
    void openSplit();
    // The whole bill in one mode; UPI shows the shop's code for the amount, when it has a UPI ID.
    void chooseMode(const QString &mode);
    // The shop as its profile stands: its UPI ID and payee name make the UPI codes.
    void setShop(const ShopDetails &shop);
    // The field for the cash the customer hands over, shown while the bill is paid in cash.
    QLineEdit *cashReceivedField() const { return _received; }
    // While a checkout runs, the button shows a spinner and takes no clicks.
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // Reads the customer book again for the name field's suggestions: a customer picked by name
    // (or by phone, typed in the phone field) fills the bill's buyer.
    void reloadBook();
    QCompleter *bookCompleter() const { return _book; }

signals:
    void checkoutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // CLEAR: empties the order at once when it has one line; asks first when it has more.
    void askToClear();
    // The current line at a typed quantity, held to the stock (and said so).
    void setCurrentQuantity(double quantity);
    void render();
    // The cart lines and the totals under them.
    void renderLines(const CartState &cart);
    // Scrolls the lines so that the current one shows whole: a line just added or moved to.
    void showCurrentLine();
    // The payment's row: the cash received and the change, or the split's parts and balance.
    void renderPayment(const CartState &cart);
    // The UPI code for the bill's amount, or for a part of it paid by UPI, for the customer to scan.
    void showUpiCode(std::optional<qint64> part = std::nullopt);
    void centreSpinner();
    // The catalogue's product for a cart line, a substitute when it has left the catalogue,
    // or nothing while the catalogue is loading or failed.
    std::optional<Product> productOfLine(const InvoiceItem &line) const;
    // The product of the line the keyboard works on, as the catalogue has it; none without one.
    std::optional<Product> currentProduct() const;

    QLineEdit *_buildModernTextField(const QString &hint, bool isPhone);
    QWidget *_buildSummaryRow(const QString &label, const QString &amount, bool grand);
    QAbstractButton *_buildPaymentToggle(const QString &label);

    ProviderContainer &_container;
    QPointer<QWidget> _currentLineWidget; // shown whole as the layout places it
    QPushButton *_clear;
    QPushButton *_buyer;
    QLineEdit *_name;
    QLineEdit *_phone;
    QStackedWidget *_cartBody;
    QWidget *_lines;
    QVBoxLayout *_linesLayout;
    QWidget *_totals;
    QVBoxLayout *_totalsLayout;
    QAbstractButton *_cash;
    QAbstractButton *_upi;
    QAbstractButton *_card;
    QAbstractButton *_credit;
    QCompleter *_book = nullptr;
    QStandardItemModel *_bookModel = nullptr;
    QAbstractButton *_split;
    QWidget *_payRow;
    QLineEdit *_received;
    QLabel *_payNote;
    ShopDetails _shop;
    QPushButton *_checkout;
    bool _busy = false;
    std::optional<qint64> _currentLine;
    std::optional<QList<InvoiceItem>> _shownLines; // what the lines on screen were built from
    std::optional<qint64> _shownCurrentLine;
};
