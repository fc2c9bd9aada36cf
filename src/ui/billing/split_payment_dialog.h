#pragma once

#include "shop/billing/payment.h"

#include <QList>

#include <functional>

class AppDialog;
class ProviderContainer;

// The bill on the counter paid in parts: an amount in cash (with what was handed over, for the
// change), by UPI and by card. The balance still to pay shows as the parts are typed; "Use these
// Parts" puts them on the cart only when they come to the bill exactly.
namespace SplitPaymentDialog {

// onUsed is called with the parts once they are on the cart and the dialog is closed.
AppDialog *create(ProviderContainer &container, std::function<void(const QList<Payment> &)> onUsed = {});

} // namespace SplitPaymentDialog
