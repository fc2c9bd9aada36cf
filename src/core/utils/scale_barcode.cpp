#include "core/utils/scale_barcode.h"

#include "core/utils/barcode.h"

#include <QObject>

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
