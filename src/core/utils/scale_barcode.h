#pragma once

#include <QString>

#include <optional>
#include <vector>

// The EAN-13 codes a shop's weighing scale prints on a bag: a prefix (20 to 29), the item code
// the scale knows the product by, and either the weight or the price, then the check digit.
namespace ScaleBarcode {

struct Layout
{
    QString prefix; // "21"
    int itemDigits = 5;
    int valueDigits = 5;
    bool price = false; // the value is a price in paise; otherwise a weight in grams
    bool operator==(const Layout &other) const = default;
};

// 21 + item code + weight in grams, and 23 + item code + price in paise (5 digits each).
const std::vector<Layout> &defaults();
// What is wrong with a layout (a prefix that is not two digits from 20 to 29, digits that do
// not make the twelve before the check digit); empty when nothing is.
QString problem(const Layout &layout);

struct Read
{
    QString itemCode;
    qint64 value = 0; // grams, or paise
    bool price = false;
};

// The code read by the first layout whose prefix it starts with. Nothing for a code no layout
// takes (then it is an ordinary barcode); nothing with the reason in why for one a layout takes
// but whose check digit is wrong.
std::optional<Read> read(const QString &code, const std::vector<Layout> &layouts, QString *why);

// The code a scale would print for the item code and the value (grams, or paise) in the
// layout, with its check digit; nothing with the reason in why when the item code is not the
// layout's digits or the value does not fit its digits.
std::optional<QString> make(const Layout &layout, const QString &itemCode, qint64 value, QString *why);

} // namespace ScaleBarcode
