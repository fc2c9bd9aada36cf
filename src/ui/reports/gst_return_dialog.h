#pragma once

#include "services/gst_return.h"

#include <QDate>
#include <QList>

class AppDialog;
class ProviderContainer;
class QWidget;

// "Export GSTR-1": the period to file (the months and quarters of the past year, last month
// first), then the folder (remembered) the return's files go to. The export runs on the
// database thread; the outcome is told at the bottom of the window.
namespace GstReturnDialog {

// The periods offered on the given day: the last twelve months, newest first, then the last
// four quarters.
QList<GstPeriod> periodsOn(const QDate &today);

AppDialog *create(ProviderContainer &container, QWidget *messageTarget);

} // namespace GstReturnDialog
