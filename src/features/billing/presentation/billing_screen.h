#pragma once

#include <QWidget>

class BillingOrderPanel;
class BillingProductPicker;
class ProviderContainer;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Records the sale and prints it, then says how it went. One at a time.
    void _handleCheckout();
    // The counter's keys; true when the key was one of them.
    bool handleCounterKey(QKeyEvent *event, bool inField);

    ProviderContainer &_container;
    BillingProductPicker *_picker;
    BillingOrderPanel *_order;
};
