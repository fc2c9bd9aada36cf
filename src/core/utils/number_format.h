#pragma once

#include <QString>

#include <limits>
#include <optional>
#include <vector>

// How the program shows numbers and reads the ones typed into forms.
namespace NumberFormat {

// Two decimals; an exact half of the last digit, judged on the double's exact value, goes
// away from zero (0.125 -> "0.13", 2.675 -> "2.67" because it lies just below the half).
QString fixed2(double value);

// The shortest decimal that reads back as the same double, always with a fractional part
// (18 -> "18.0", 0.1 + 0.2 -> "0.30000000000000004").
QString shortest(double value);
// An amount in lists: the shortest form of the amount rounded to the paisa as fixed2 rounds it,
// so a stored total carries no float noise (35.400000000000006 -> "35.4", 452.601 -> "452.6").
QString shortestPaisa(double value);
// An amount in whole paise, rounded as fixed2 rounds it (452.605 -> 45261 only when it is
// truly half a paisa or more).
qint64 toPaisa(double value);
// An amount already in paise rounded to whole paise once, an exact half away from zero; an
// amount a hair from a half (47.4999999 for 47.5, as binary fractions fall) counts as the half.
// Not finite: 0; beyond the range of qint64: its largest (or smallest) value.
qint64 roundPaisa(long double paise);
// Sums and differences of whole paise that stop at the largest (or smallest) amount qint64 holds
// instead of wrapping round, as roundPaisa does: a damaged stored figure gives a figure that is
// plainly too large, never one of the other sign.
inline qint64 addPaisa(qint64 a, qint64 b)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    if (b > 0 && a > largest - b)
        return largest;
    if (b < 0 && a < smallest - b)
        return smallest;
    return a + b;
}
inline qint64 subtractPaisa(qint64 a, qint64 b)
{
    if (b == std::numeric_limits<qint64>::min())
        return a >= 0 ? std::numeric_limits<qint64>::max() : a + std::numeric_limits<qint64>::max() + 1;
    return addPaisa(a, -b);
}
// Whole paise as rupees with two decimals: 45260 -> "452.60", -1 -> "-0.01".
QString paisaText(qint64 paisa);
// Whole paise for each amount, adding up to the target: each amount's paise rounded down, and
// the paise still wanted given one at a time to the amounts nearest to their next paisa (taken
// back from the furthest, should the target be below). An amount a hair below a whole paisa
// (1.35 is 134.999... paise) counts as that paisa.
std::vector<qint64> apportion(const std::vector<long double> &amounts, qint64 target);
// Whole rupees, an exact half away from zero ("3" for 2.5), no grouping.
QString whole(double value);

// Money as the program writes it everywhere, on screen and on paper: the rupee sign, Indian
// digit grouping and two decimals, rounded as fixed2 rounds (129900 -> "₹1,29,900.00",
// -22 -> "-₹22.00").
QString rupees(double value);
QString rupeesFromPaisa(qint64 paisa);
// Whole paise with Indian digit grouping and two decimals, no sign of the currency
// (12990000 -> "1,29,900.00"), for columns of figures under a heading that names it.
QString groupedPaisa(qint64 paisa);

// A number in a form, as the owner would type it: no needless zeros (28, 12.5, 0.25).
QString plain(double value);

// What a person types into a number field, read as they mean it: spaces, grouping commas
// ("1,299", "1,29,900.50"), a rupee sign or "Rs." before it and a per cent sign after it are
// taken. Nothing when the text is blank or is not one finite number; why then says what is
// wrong with it (empty for blank text).
std::optional<double> readTyped(const QString &text, QString *why = nullptr);

// A typed decimal number; text that is not a finite number reads as 0.
double parseDecimal(const QString &text);

// A typed whole number; anything else ("12.5", "abc", too large) reads as 0.
qint64 parseWhole(const QString &text);

} // namespace NumberFormat
