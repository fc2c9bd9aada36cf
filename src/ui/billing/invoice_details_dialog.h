#pragma once

#include "core/utils/shop_details.h"
#include "shop/billing/invoice_model.h"

#include <functional>

class QWidget;

// One stored invoice as a dialog over the page: who it was for, its lines and totals, and a
// print button that offers the reprint layouts (Ctrl+P).
namespace InvoiceDetailsDialog {

// Opens over the overlay host of `from`; a chosen layout goes to onPrint. With onReturn, a
// "Return Items" button (Ctrl+R) asks for it. Returns the dialog, or null when `from` has no
// host.
QWidget *open(QWidget *from, const Invoice &invoice, const ShopDetails &shop,
              std::function<void(const QString &layoutKey)> onPrint, std::function<void()> onReturn = {});

} // namespace InvoiceDetailsDialog
