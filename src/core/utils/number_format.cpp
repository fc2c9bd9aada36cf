#include "core/utils/number_format.h"

#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace NumberFormat {

QString fixed2(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    // printf rounds the exact binary value, ties to even. A tie at the third decimal means
    // 200 * value is an odd integer, which for a binary fraction means 8 * value is odd.
    char buffer[400];
    // From 2^52 up every double is a whole number, so no tie can occur (and 8 * value could
    // overflow to infinity).
    const bool small = std::abs(value) < 0x1p52;
    const double eighths = std::ldexp(value, 3);
    QString text;
    if (small && std::floor(eighths) == eighths && std::fmod(eighths, 2.0) != 0.0) {
        // Exactly "d.dd5": drop the 5 and carry one into the digits before it.
        std::snprintf(buffer, sizeof buffer, "%.3f", std::abs(value));
        QByteArray digits(buffer);
        digits.chop(1);
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '.')
                continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        if (i < 0)
            digits.prepend('1');
        text = QString::fromLatin1(value < 0 ? QByteArray('-' + digits) : digits);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        text = QString::fromLatin1(buffer);
    }
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString whole(double value)
{
    const QString fixed = fixed2(std::round(value));
    return fixed.left(fixed.size() - 3);
}

QString shortest(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

qint64 toPaisa(double value)
{
    if (!std::isfinite(value))
        return 0;
    const QString text = fixed2(value);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = QString(text).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const qint64 paisa = digits.toLongLong();
    return negative ? -paisa : paisa;
}

qint64 roundPaisa(long double paise)
{
    if (!std::isfinite(paise))
        return 0;
    const long double magnitude = std::fabs(paise);
    long double whole = std::floor(magnitude);
    // The tolerance grows with the amount, as the float noise does.
    const long double hair = 1e-6L * std::max<long double>(1, magnitude * 1e-6L);
    if (magnitude - whole >= 0.5L - hair)
        whole += 1;
    // Beyond what a whole number of paise can hold: the largest there is, never a wrapped figure.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const qint64 rounded = whole >= static_cast<long double>(largest) ? largest : qint64(whole);
    return paise < 0 ? -rounded : rounded;
}

QString paisaText(qint64 paisa)
{
    const quint64 magnitude = paisa < 0 ? quint64(0) - quint64(paisa) : quint64(paisa);
    return QStringLiteral("%1%2.%3")
        .arg(paisa < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString shortestPaisa(double value)
{
    if (!std::isfinite(value))
        return shortest(value);
    return shortest(fixed2(value).toDouble());
}

QString groupedPaisa(qint64 paisa)
{
    const bool negative = paisa < 0;
    // The magnitude as unsigned, so the most negative value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(paisa) : quint64(paisa);
    const QString rupeesPart = QString::number(magnitude / 100);
    // The last three digits, then groups of two: 1,29,900.
    QString grouped;
    const qsizetype n = rupeesPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        grouped += rupeesPart[i];
        const qsizetype left = n - 1 - i;
        if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0)))
            grouped += QLatin1Char(',');
    }
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString(), grouped)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString rupeesFromPaisa(qint64 paisa)
{
    const QString figure = groupedPaisa(paisa);
    return figure.startsWith(QLatin1Char('-')) ? QStringLiteral("-₹") + figure.mid(1) : QStringLiteral("₹") + figure;
}

QString rupees(double value)
{
    return rupeesFromPaisa(toPaisa(value));
}

QString plain(double value)
{
    QString text = shortest(value);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

std::optional<double> readTyped(const QString &typed, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (why)
        why->clear();
    QString text = typed;
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2212))) {
        negative = true;
        text.remove(0, 1);
    }
    for (const QString &sign :
         {QStringLiteral("₹"), QStringLiteral("Rs."), QStringLiteral("Rs"), QStringLiteral("INR")}) {
        if (text.startsWith(sign, Qt::CaseInsensitive)) {
            text.remove(0, sign.size());
            break;
        }
    }
    if (!negative && text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    // Grouping commas stand between digits, before the decimal point.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString wholePart = point < 0 ? text : text.left(point);
    for (qsizetype i = 0; i < wholePart.size(); ++i) {
        if (wholePart[i] == QLatin1Char(',')
            && (i == 0 || i + 1 >= wholePart.size() || !wholePart[i - 1].isDigit() || !wholePart[i + 1].isDigit()))
            return refuse(QObject::tr("\"%1\" is not a number.").arg(typed.trimmed()));
    }
    text.remove(QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return refuse(QObject::tr("\"%1\" is not a number.").arg(typed.trimmed()));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return refuse(QObject::tr("\"%1\" is too large.").arg(typed.trimmed()));
    return negative ? -value : value;
}

double parseDecimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 parseWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

std::vector<qint64> apportion(const std::vector<long double> &values, qint64 target)
{
    std::vector<qint64> paise(values.size());
    std::vector<long double> remainder(values.size());
    qint64 sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // A value a hair below a whole paisa (1.35 is 134.999... paise) counts as that paisa.
        const long double scaled = std::round(values[i] * 100 * 1e6L) / 1e6L;
        paise[i] = qint64(std::floor(scaled));
        remainder[i] = scaled - std::floor(scaled);
        sum += paise[i];
    }
    if (values.empty())
        return paise;
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainder[a] > remainder[b]; });
    qint64 wanted = target - sum;
    for (size_t k = 0; wanted > 0; ++k, --wanted)
        ++paise[order[k % order.size()]];
    for (size_t k = 0; wanted < 0; ++k, ++wanted)
        --paise[order[order.size() - 1 - k % order.size()]];
    return paise;
}

} // namespace NumberFormat
