#pragma once

#include <QString>

// Product barcodes as a scanner reads them: EAN-13, EAN-8 and UPC-A carry a check digit that
// is verified; any other printable code (Code 128, a shop's own) is taken as it is.
namespace Barcode {

// What is wrong with the code (already trimmed), in words fit to show; empty when it is
// acceptable, and for an empty code (a product without one).
QString problem(const QString &code);
// The check digit that completes the digits of an EAN-13 (12 given), EAN-8 (7) or UPC-A (11).
int checkDigit(const QString &digitsWithoutCheck);
// "EAN-13", "EAN-8", "UPC-A" for a code of that form (digits only, of that length), else empty.
QString kind(const QString &code);

// An in-store EAN-13 for loose goods: "2" then `prefixDigit` (0 to 9, so 20 to 29: the range
// kept for codes a shop gives itself), the number as ten digits, and the check digit.
QString inStoreEan13(int prefixDigit, qint64 number);

} // namespace Barcode
