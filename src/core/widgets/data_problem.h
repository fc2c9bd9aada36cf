#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one state a page shows while the shop's data cannot be read (a damaged or foreign file,
// one from a newer version): what is wrong, the data file's path, and what to do. "Open
// Settings" leads to where a backup is restored.
namespace DataProblem {

QWidget *card(const QString &error, const QString &dataFile, std::function<void()> openSettings, QWidget *parent);

} // namespace DataProblem
