#pragma once

#include "core/utils/shop_details.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_model.h"

#include <functional>
#include <vector>

class QWidget;

// One stored invoice as a dialog over the page: who it was for, its lines and totals, and a
// print button that offers the reprint layouts (Ctrl+P).
namespace InvoiceDetailsDialog {

// What has come back against the invoice, and what its credit notes' print buttons call with
// the chosen layout.
struct Returns
{
    std::vector<CreditNote> notes;
    std::function<void(const CreditNote &note, const QString &layoutKey)> onPrint;
};

// Opens over the overlay host of `from`; a chosen layout goes to onPrint. With onReturn, a
// "Return Items" button (Ctrl+R) asks for it. The invoice's credit notes are listed under its
// totals, each with its refund and a print button, and "Returned: 1 of 3" says how many of its
// lines have had goods come back. Returns the dialog, or null when `from` has no host.
QWidget *open(QWidget *from, const Invoice &invoice, const ShopDetails &shop,
              std::function<void(const QString &layoutKey)> onPrint, std::function<void()> onReturn = {},
              const Returns &returns = {});

} // namespace InvoiceDetailsDialog
