#pragma once

#include <QString>

class Preferences;

// The name this counter's drawer goes by: its days, X and Z reports are its own. On the shop
// server every counter keeps its own; the computer's name until the owner gives another.
namespace CounterName {

// The kept name, else the computer's name, else "Counter"; "Counter" without preferences.
QString of(const Preferences *preferences);
// Keeps a name (trimmed); an empty one goes back to the computer's name.
void keep(Preferences *preferences, const QString &name);

} // namespace CounterName
