#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The units a product is sold in, and quantities in them: whole for what is counted (pcs,
// box, pack, dozen, pair), to the thousandth for what is measured (kg, g, l, ml, m).
namespace Units {

inline const QString kDefault = QStringLiteral("pcs");

// Every unit's code, in the order the product form lists them.
const QStringList &codes();
bool isKnown(const QString &unit);
// Counted units take whole quantities only; an unknown unit counts as pieces.
bool isCounted(const QString &unit);
// The unit quantity code of the GST return (pcs NOS, kg KGS, l LTR, ...); NOS for an unknown one.
QString uqc(const QString &unit);

// A quantity held to the thousandth, an exact half away from zero (0.3335 -> 0.334).
double held(double quantity);
// Thousandths, exact: 1.25 -> 1250.
qint64 thousandths(double quantity);

// A quantity as lines, bills and reports show it: "2 pcs", "1.250 kg", "0.750 l".
QString text(double quantity, const QString &unit);
// In a sentence: "4" of pieces, "1.250 kg" of anything else.
QString amount(double quantity, const QString &unit);
// The figure alone: "2" for a counted unit, "1.250" for a measured one.
QString figure(double quantity, const QString &unit);

// Stock below this is low: 5 of a counted unit or of kg, l and m; 500 of g and ml.
double lowStockBelow(const QString &unit);
// Stock as the catalogue lists it: "4 Units" for pieces, "1.250 kg" for the others.
QString stockText(double quantity, const QString &unit);

// What is wrong with a quantity of the unit (a fraction of a counted unit, more thousandths
// than are kept), said for the cashier; empty when nothing is.
QString problem(double quantity, const QString &unit);

// A quantity typed for a line of the unit: "1.25" is 1.25 of the unit; "750g" or "750 g" for
// a line sold in kg is 0.750 kg (g and kg, ml and l, cm and m convert); "2" is two. Nothing,
// with the reason in why, for text that is not a quantity, a unit that does not convert, a
// quantity not above zero, or a fraction of a counted unit.
std::optional<double> readTyped(const QString &typed, const QString &unit, QString *why = nullptr);

} // namespace Units
