#pragma once

#include "core/utils/scale_barcode.h"

#include <QStringList>
#include <QWidget>

class BillingOrderPanel;
class BillingProductPicker;
class ProviderContainer;
class ScanReader;

// The point of sale: the product picker on the left, the order on the right, and the
// counter's keys, which work wherever the focus is on the page.
class BillingScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingScreen)

public:
    explicit BillingScreen(ProviderContainer &container, QWidget *parent = nullptr);

    BillingProductPicker *picker() const { return _picker; }
    BillingOrderPanel *order() const { return _order; }
    ScanReader *scanner() const { return _scanner; }

    // A scanned code: its product joins the order as a click on it would add it; a weighing
    // scale's code adds its weight to the product's line. While a sale is being recorded, or
    // the catalogue read again, the code waits for the next cart.
    void addScanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Records the sale and prints it, then says how it went. One at a time.
    void _handleCheckout();
    // A payment from the bill's customer (found in the book by phone) against what they owe,
    // with its receipt (Ctrl+R).
    void receivePayment();
    // The counter's keys; true when the key was one of them.
    bool handleCounterKey(QKeyEvent *event, bool inField);
    void addWaitingScans();
    void addWeighed(const QString &code, const ScaleBarcode::Read &scaled);
    bool isCode(const QString &code) const;
    // Finds the invoice with the number and opens its return; says so when there is none.
    void startReturn(const QString &invoiceNumber);

    ProviderContainer &_container;
    BillingProductPicker *_picker;
    BillingOrderPanel *_order;
    ScanReader *_scanner;
    QStringList _waitingScans;
    // Whether this counter's day is known to be open (or to open with the next sale): until the
    // day is closed again, a sale needs no look at it.
    bool _creditChecked = false; // this bill's credit was checked against the customer's limit
    bool _dayKnownOpen = false;
};
