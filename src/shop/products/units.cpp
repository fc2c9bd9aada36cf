#include "shop/products/units.h"

#include "core/utils/number_format.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>

namespace {

struct UnitInfo
{
    const char *code;
    const char *uqc;
    bool counted;
};

constexpr UnitInfo kUnits[] = {
    {"pcs", "NOS", true}, {"kg", "KGS", false}, {"g", "GMS", false},   {"l", "LTR", false},    {"ml", "MLT", false},
    {"m", "MTR", false},  {"box", "BOX", true}, {"pack", "PAC", true}, {"dozen", "DOZ", true}, {"pair", "PRS", true},
};

const UnitInfo *find(const QString &unit)
{
    for (const UnitInfo &info : kUnits) {
        if (unit == QLatin1String(info.code))
            return &info;
    }
    return nullptr;
}

// How many of `to` one of `from` is, for the units that convert; 0 for those that do not.
double factor(const QString &from, const QString &to)
{
    if (from == to)
        return 1;
    static const struct
    {
        const char *big, *small;
        double times;
    } kPairs[] = {{"kg", "g", 1000}, {"l", "ml", 1000}, {"m", "cm", 100}};
    for (const auto &pair : kPairs) {
        if (from == QLatin1String(pair.big) && to == QLatin1String(pair.small))
            return pair.times;
        if (from == QLatin1String(pair.small) && to == QLatin1String(pair.big))
            return 1 / pair.times;
    }
    return 0;
}

} // namespace

const QStringList &Units::codes()
{
    static const QStringList all = [] {
        QStringList list;
        for (const UnitInfo &info : kUnits)
            list << QString::fromLatin1(info.code);
        return list;
    }();
    return all;
}

bool Units::isKnown(const QString &unit)
{
    return find(unit) != nullptr;
}

bool Units::isCounted(const QString &unit)
{
    const UnitInfo *info = find(unit);
    return !info || info->counted;
}

QString Units::uqc(const QString &unit)
{
    const UnitInfo *info = find(unit);
    return QString::fromLatin1(info ? info->uqc : "NOS");
}

double Units::held(double quantity)
{
    // Beyond what thousandths can hold (or not a number), kept as it is for the checks to refuse.
    if (!std::isfinite(quantity) || std::fabs(quantity) * 1000 >= 9.0e15)
        return quantity;
    return double(thousandths(quantity)) / 1000;
}

qint64 Units::thousandths(double quantity)
{
    // A figure no quantity can be (a damaged value) saturates instead of overflowing: the
    // checks that refuse it then see it as out of range.
    constexpr double kMost = 9.0e15;
    if (std::isnan(quantity))
        return 0;
    if (quantity * 1000 >= kMost || quantity * 1000 <= -kMost)
        return qint64(quantity > 0 ? kMost : -kMost);
    // A hair from a thousandth (1.0049999 for 1.005, as binary fractions fall) counts as it.
    const long double scaled = static_cast<long double>(quantity) * 1000;
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-6L)
        return qint64(nearest);
    return qint64(std::llround(scaled));
}

QString Units::figure(double quantity, const QString &unit)
{
    const qint64 milli = thousandths(quantity);
    if (isCounted(unit) && milli % 1000 == 0)
        return QString::number(milli / 1000);
    const qint64 whole = std::llabs(milli) / 1000;
    return QStringLiteral("%1%2.%3")
        .arg(milli < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(std::llabs(milli) % 1000, 3, 10, QLatin1Char('0'));
}

QString Units::amount(double quantity, const QString &unit)
{
    return unit.isEmpty() || unit == kDefault ? figure(quantity, kDefault) : text(quantity, unit);
}

QString Units::text(double quantity, const QString &unit)
{
    return figure(quantity, unit) + QLatin1Char(' ') + (unit.isEmpty() ? kDefault : unit);
}

double Units::lowStockBelow(const QString &unit)
{
    return unit == QLatin1String("g") || unit == QLatin1String("ml") ? 500 : 5;
}

QString Units::stockText(double quantity, const QString &unit)
{
    if (unit.isEmpty() || unit == kDefault)
        return figure(quantity, kDefault) + QStringLiteral(" Units");
    return text(quantity, unit);
}

QString Units::problem(double quantity, const QString &unit)
{
    if (!std::isfinite(quantity))
        return QObject::tr("A quantity must be a number.");
    const qint64 milli = thousandths(quantity);
    if (std::fabs(quantity * 1000 - double(milli)) > 1e-6 * std::max(1.0, std::fabs(quantity)))
        return QObject::tr("A quantity is kept to three decimals (%1).").arg(figure(quantity, QStringLiteral("kg")));
    if (isCounted(unit) && milli % 1000 != 0)
        return QObject::tr("Quantities in %1 are whole: %2 is not.")
            .arg(unit.isEmpty() ? kDefault : unit, NumberFormat::plain(quantity));
    return {};
}

std::optional<double> Units::readTyped(const QString &typed, const QString &unit, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    static const QRegularExpression kQuantity(QStringLiteral("^\\s*([0-9]*[.,]?[0-9]*)\\s*([A-Za-z]*)\\s*$"));
    const auto match = kQuantity.match(typed);
    if (!match.hasMatch() || match.captured(1).isEmpty() || match.captured(1) == QLatin1String("."))
        return refuse(QObject::tr("Type a quantity such as 2, 1.25 or 750g."));
    bool ok = false;
    const double number = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return refuse(QObject::tr("Type a quantity such as 2, 1.25 or 750g."));
    const QString sellingUnit = unit.isEmpty() ? kDefault : unit;
    QString typedUnit = match.captured(2).toLower();
    if (typedUnit == QLatin1String("ltr") || typedUnit == QLatin1String("lt"))
        typedUnit = QStringLiteral("l");
    if (typedUnit == QLatin1String("gm") || typedUnit == QLatin1String("gms"))
        typedUnit = QStringLiteral("g");
    if (typedUnit == QLatin1String("pc") || typedUnit == QLatin1String("pcs"))
        typedUnit = QStringLiteral("pcs");
    const double times = typedUnit.isEmpty() ? 1 : factor(typedUnit, sellingUnit);
    if (times == 0)
        return refuse(QObject::tr("This item is sold in %1; %2 does not convert to it.").arg(sellingUnit, typedUnit));
    const double quantity = number * times;
    if (thousandths(quantity) <= 0)
        return refuse(QObject::tr("A quantity must be above zero."));
    if (const QString wrong = problem(held(quantity), sellingUnit); !wrong.isEmpty())
        return refuse(wrong);
    return held(quantity);
}
