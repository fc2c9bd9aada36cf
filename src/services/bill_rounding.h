#pragma once

class Preferences;
class ProviderContainer;

// The shop's usual rounding of a bill's grand total to the nearest rupee, printed as "Round
// off". Off by default; kept in this counter's preferences; each bill stores what it was.
namespace BillRounding {

// Off without preferences to keep it in.
bool isOn(const Preferences *preferences);
// Keeps the choice and tells the cart at once, so the next bill is made the chosen way.
void set(ProviderContainer &container, bool on);

} // namespace BillRounding
