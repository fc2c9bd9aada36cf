#pragma once

#include <QString>

#include <functional>

class ProviderContainer;
class QWidget;

// The one state a page shows while the shop's data cannot be read (a damaged or foreign file,
// one from a newer version): what is wrong, the data file's path, and what to do. "Open
// Settings" leads to where a backup is restored.
namespace DataProblem {

// Without openSettings (on the Settings page itself) the card has no button.
QWidget *card(const QString &error, const QString &dataFile, std::function<void()> openSettings, QWidget *parent);
// The card for the program's own data (its file, or the shop server it works on), its button
// leading to the Settings page unless it is shown there.
QWidget *card(ProviderContainer &container, const QString &error, QWidget *parent, bool onSettings = false);

} // namespace DataProblem
