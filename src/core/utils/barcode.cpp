#include "core/utils/barcode.h"

#include <QObject>

namespace {

bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

namespace Barcode {

int checkDigit(const QString &digits)
{
    // From the right, weights 3, 1, 3, 1...: the same rule for EAN-13, EAN-8 and UPC-A.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(digits.size() - 1 - i).digitValue();
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

QString kind(const QString &code)
{
    if (!allDigits(code))
        return {};
    switch (code.size()) {
    case 13:
        return QStringLiteral("EAN-13");
    case 12:
        return QStringLiteral("UPC-A");
    case 8:
        return QStringLiteral("EAN-8");
    default:
        return {};
    }
}

QString problem(const QString &code)
{
    if (code.isEmpty())
        return {};
    for (QChar c : code) {
        if (!c.isPrint() || c.isSpace())
            return QObject::tr("A barcode holds no spaces or control characters.");
    }
    if (code.size() > 64)
        return QObject::tr("A barcode is at most 64 characters long.");
    const QString form = kind(code);
    if (!form.isEmpty() && checkDigit(code.left(code.size() - 1)) != code.back().digitValue())
        return QObject::tr("The barcode %1 is not a valid %2: its last digit should be %3. Check the digits.")
            .arg(code, form)
            .arg(checkDigit(code.left(code.size() - 1)));
    return {};
}

QString inStoreEan13(int prefixDigit, qint64 number)
{
    const QString body = QStringLiteral("2%1%2").arg(prefixDigit).arg(number, 10, 10, QLatin1Char('0'));
    return body + QString::number(checkDigit(body));
}

} // namespace Barcode
