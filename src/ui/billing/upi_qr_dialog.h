#pragma once

#include <QString>

class AppDialog;

// The UPI code for the bill's amount, large, for the customer to scan at the counter: the
// amount and where it goes beside it. Closed with Enter or Esc once the customer has paid.
namespace UpiQrDialog {

// Nothing when the link cannot be drawn (the reason is then in `why`).
AppDialog *create(const QString &link, qint64 paisa, const QString &upiId, const QString &payee, QString *why);

} // namespace UpiQrDialog
