#pragma once

#include "core/theme/app_icons.h"

#include <QColor>
#include <QString>

class QWidget;

// What the counter's product picker and order panel share.
namespace BillingParts {

inline const QColor kWarning{0xEF, 0x6C, 0x00};
inline const QColor kSelectedFill{0xE3, 0xF2, 0xFD};
inline const QColor kSelectedInk{0x0D, 0x47, 0xA1};

// "₹" and the amount with two decimals.
QString twoDecimals(double value);
// "₹" and the whole rupees.
QString wholeRupees(double value);
// A large grey icon over a short text, centred: what an empty list shows.
QWidget *emptyState(QWidget *parent, AppIcon icon, const QString &text, const QString &name);

} // namespace BillingParts
