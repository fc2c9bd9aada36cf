#include "core/utils/scale_barcode.h"

#include "core/utils/barcode.h"

#include <QObject>

#include <algorithm>

const std::vector<ScaleBarcode::Layout> &ScaleBarcode::defaults()
{
    static const std::vector<Layout> layouts{{QStringLiteral("21"), 5, 5, false}, {QStringLiteral("23"), 5, 5, true}};
    return layouts;
}

QString ScaleBarcode::problem(const Layout &layout)
{
    bool ok = false;
    const int prefix = layout.prefix.toInt(&ok);
    if (layout.prefix.size() != 2 || !ok || prefix < 20 || prefix > 29)
        return QObject::tr("A scale code's prefix is two digits from 20 to 29.");
    if (layout.itemDigits < 1 || layout.valueDigits < 1 || 2 + layout.itemDigits + layout.valueDigits != 12)
        return QObject::tr("The item code and the value make the 10 digits between the prefix and the check digit.");
    return {};
}

std::optional<ScaleBarcode::Read> ScaleBarcode::read(const QString &code, const std::vector<Layout> &layouts,
                                                     QString *why)
{
    if (code.size() != 13)
        return std::nullopt;
    for (const QChar c : code) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    for (const Layout &layout : layouts) {
        if (!problem(layout).isEmpty() || !code.startsWith(layout.prefix))
            continue;
        const int check = Barcode::checkDigit(code.left(12));
        if (check != code.at(12).digitValue()) {
            if (why)
                *why = QObject::tr("The scale's barcode %1 has a wrong check digit (%2 where %3 belongs): scan it "
                                   "again or type the weight.")
                           .arg(code)
                           .arg(code.at(12))
                           .arg(check);
            return std::nullopt;
        }
        Read read;
        read.itemCode = code.mid(2, layout.itemDigits);
        read.value = code.mid(2 + layout.itemDigits, layout.valueDigits).toLongLong();
        read.price = layout.price;
        return read;
    }
    return std::nullopt;
}

std::optional<QString> ScaleBarcode::make(const Layout &layout, const QString &itemCode, qint64 value, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (const QString wrong = problem(layout); !wrong.isEmpty())
        return refuse(wrong);
    const bool digits =
        std::all_of(itemCode.begin(), itemCode.end(), [](QChar c) { return c.isDigit() && c.unicode() <= '9'; });
    if (itemCode.size() != layout.itemDigits || !digits)
        return refuse(QObject::tr("The scale code %1 is not the %2 digits the scale's barcode holds.")
                          .arg(itemCode)
                          .arg(layout.itemDigits));
    const QString number = QString::number(value);
    if (value <= 0 || number.size() > layout.valueDigits)
        return refuse(layout.price
                          ? QObject::tr("A price of %1 paise does not fit the %2 digits of the scale's barcode.")
                                .arg(value)
                                .arg(layout.valueDigits)
                          : QObject::tr("A weight of %1 g does not fit the %2 digits of the scale's barcode.")
                                .arg(value)
                                .arg(layout.valueDigits));
    const QString twelve = layout.prefix + itemCode + number.rightJustified(layout.valueDigits, QLatin1Char('0'));
    return twelve + QString::number(Barcode::checkDigit(twelve));
}
