#pragma once

#include "shop/billing/invoice_item.h"

#include <functional>

class QWidget;

// One line of the order at the counter: the product's initial, its name (giving way with "…")
// and unit price, the quantity between − and +, and the line's amount, never cut.
namespace CartLineWidget {

// current: the line the keyboard's + and − work on. onStep is called with -1 or +1 by the
// buttons; onQuantity with a quantity typed into the box (Enter, or on leaving it).
QWidget *build(const InvoiceItem &line, bool current, QWidget *parent, std::function<void(int)> onStep,
               std::function<void(double)> onQuantity);

} // namespace CartLineWidget
