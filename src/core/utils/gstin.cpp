#include "core/utils/gstin.h"

#include <QRegularExpression>

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The check character: each of the first fourteen characters' place in the alphabet, weighted
// 1 and 2 by turns, with each product's two base-36 digits added.
QChar checkCharacter(const QString &first14)
{
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        const int value = int(QByteArray(kAlphabet).indexOf(char(first14[i].toLatin1())));
        const int product = value * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    return QLatin1Char(kAlphabet[(36 - sum % 36) % 36]);
}

QString normalised(const QString &gstin)
{
    return gstin.trimmed().toUpper();
}

} // namespace

namespace Gstin {

QString problem(const QString &gstin)
{
    const QString g = normalised(gstin);
    if (g.isEmpty())
        return QStringLiteral("The shop profile has no GSTIN.");
    if (g.size() != 15)
        return QStringLiteral("A GSTIN has 15 characters; \"%1\" has %2.").arg(g).arg(g.size());
    static const QRegularExpression shape(QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][0-9A-Z]Z[0-9A-Z]$"));
    if (!shape.match(g).hasMatch())
        return QStringLiteral("\"%1\" is not shaped like a GSTIN (state code, PAN, entity number, Z, check "
                              "character).")
            .arg(g);
    if (stateName(g.left(2).toInt()).isEmpty())
        return QStringLiteral("\"%1\" does not begin with a state code from 01 to 38.").arg(g);
    if (checkCharacter(g) != g[14])
        return QStringLiteral("The last character of \"%1\" does not match the rest: check the number for a typing "
                              "mistake.")
            .arg(g);
    return {};
}

QString stateName(int code)
{
    static const char *const names[] = {
        "Jammu & Kashmir",
        "Himachal Pradesh",
        "Punjab",
        "Chandigarh",
        "Uttarakhand",
        "Haryana",
        "Delhi",
        "Rajasthan",
        "Uttar Pradesh",
        "Bihar",
        "Sikkim",
        "Arunachal Pradesh",
        "Nagaland",
        "Manipur",
        "Mizoram",
        "Tripura",
        "Meghalaya",
        "Assam",
        "West Bengal",
        "Jharkhand",
        "Odisha",
        "Chhattisgarh",
        "Madhya Pradesh",
        "Gujarat",
        "Daman & Diu",
        "Dadra & Nagar Haveli & Daman & Diu",
        "Maharashtra",
        "Andhra Pradesh (Before Division)",
        "Karnataka",
        "Goa",
        "Lakshadweep",
        "Kerala",
        "Tamil Nadu",
        "Puducherry",
        "Andaman & Nicobar Islands",
        "Telangana",
        "Andhra Pradesh",
        "Ladakh",
    };
    if (code < 1 || code > int(std::size(names)))
        return {};
    return QString::fromLatin1(names[code - 1]);
}

QString stateCode(const QString &gstin)
{
    return problem(gstin).isEmpty() ? normalised(gstin).left(2) : QString();
}

QString placeOfSupply(const QString &gstin)
{
    const QString code = normalised(gstin).left(2);
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (code.size() != 2 || !digit(code[0]) || !digit(code[1]) || stateName(code.toInt()).isEmpty())
        return {};
    return code + QLatin1Char('-') + stateName(code.toInt());
}

} // namespace Gstin
