#pragma once

#include <QString>

#include <functional>

class ProviderContainer;
class QObject;
struct ShopDetails;

// The shop's usual rounding of a bill's grand total to the nearest rupee, printed as "Round
// off". Off by default; one choice for every counter of the shop, kept in its profile; each
// bill stores what it was.
namespace BillRounding {

// Makes the next bills the way the shop's profile says, and returns that. A counter that chose
// rounding on its own before the choice was the shop's gives it to the shop, once.
bool follow(ProviderContainer &container, const ShopDetails &shop, QObject *context);
// Keeps the choice for every counter; once it is kept, this counter's next bill is made that
// way and `done` is told with no error; otherwise `done` gets the reason and nothing changes.
void set(ProviderContainer &container, bool on, QObject *context, std::function<void(const QString &error)> done);

} // namespace BillRounding
