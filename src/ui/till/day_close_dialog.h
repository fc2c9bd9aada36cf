#pragma once

#include <QString>

#include <functional>

class AppDialog;
class ProviderContainer;
class QWidget;

// This counter's day: "Open Day" with its opening float, "Cash In/Out" with a reason, the
// running figures printed as an X report, and "Close Day" with the cash counted by denomination
// (or one total) against the cash expected, printing the Z report. Every counter's Z reports
// are kept below, to print again.
namespace DayCloseDialog {

AppDialog *create(ProviderContainer &container, QWidget *page);

} // namespace DayCloseDialog

// The float asked for before the first sale of a day, when the counter's last day was closed:
// "Open Day and Continue" opens it and calls onOpened.
namespace OpenDayDialog {

AppDialog *create(ProviderContainer &container, const QString &closedAt, std::function<void()> onOpened);

} // namespace OpenDayDialog
