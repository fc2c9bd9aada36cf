#pragma once

#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_model.h"

#include <functional>
#include <vector>

class AppDialog;
class ProviderContainer;
class QWidget;

// Goods taken back against an invoice: each line with what is left of it to return and a box
// for the quantity coming back, the refund mode (the invoice's by default) and a reason.
// "Record Return" records the credit note with the stock put back and says its number and the
// refund; what cannot be taken back is said in the dialog, and nothing is recorded.
namespace ReturnDialog {

// Opens over the overlay host of `from`; null when it has none. onRecorded, when given, hears
// the credit note once it is recorded and the dialog has closed.
AppDialog *open(QWidget *from, ProviderContainer &container, const Invoice &invoice,
                const std::vector<ReturnableLine> &lines, std::function<void(const CreditNote &note)> onRecorded = {});

} // namespace ReturnDialog
