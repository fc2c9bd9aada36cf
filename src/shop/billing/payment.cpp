#include "shop/billing/payment.h"

#include "core/database/database.h"
#include "core/utils/number_format.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Payments", text);
}

} // namespace

namespace Payments {

const QStringList &modes()
{
    static const QStringList all{kCash, kUpi, kCard};
    return all;
}

qint64 change(const QList<Payment> &parts)
{
    qint64 sum = 0;
    for (const Payment &part : parts)
        sum += part.change();
    return sum;
}

qint64 paid(const QList<Payment> &parts)
{
    qint64 sum = 0;
    for (const Payment &part : parts)
        sum += part.amount;
    return sum;
}

QString problem(const QList<Payment> &parts, qint64 grand)
{
    if (parts.isEmpty())
        return tr("No payment is given for the bill.");
    for (const Payment &part : parts) {
        if (!modes().contains(part.mode) && part.mode != kCredit)
            return tr("\"%1\" is not a payment mode: pay in Cash, UPI, Card or on Credit.").arg(part.mode);
        if (part.amount <= 0 && grand > 0)
            return tr("The %1 part is %2: each part must be above ₹0.00.")
                .arg(part.mode, NumberFormat::rupeesFromPaisa(part.amount));
        if (part.tendered && part.mode != kCash)
            return tr("Only cash gives change: the %1 part cannot be handed over in excess.").arg(part.mode);
        if (part.tendered && *part.tendered < part.amount)
            return tr("Cash received %1 is less than the cash part %2.")
                .arg(NumberFormat::rupeesFromPaisa(*part.tendered), NumberFormat::rupeesFromPaisa(part.amount));
    }
    const qint64 sum = paid(parts);
    if (sum < grand)
        return tr("The parts come to %1: %2 of the bill's %3 is still to pay.")
            .arg(NumberFormat::rupeesFromPaisa(sum), NumberFormat::rupeesFromPaisa(grand - sum),
                 NumberFormat::rupeesFromPaisa(grand));
    if (sum > grand)
        return tr("The parts come to %1, %2 more than the bill's %3: change is given only from cash received.")
            .arg(NumberFormat::rupeesFromPaisa(sum), NumberFormat::rupeesFromPaisa(sum - grand),
                 NumberFormat::rupeesFromPaisa(grand));
    return {};
}

QString modeOf(const QList<Payment> &parts)
{
    if (parts.isEmpty())
        return kCash;
    for (const Payment &part : parts) {
        if (part.mode != parts.front().mode)
            return kSplit;
    }
    return parts.front().mode;
}

QList<Payment> ofInvoice(Database &db, qint64 invoiceId, const QString &mode, double total)
{
    QList<Payment> parts;
    for (const Row &row :
         db.query(QStringLiteral("SELECT mode, amount, tendered FROM payments WHERE invoice_id = ? ORDER BY id"),
                  {invoiceId})) {
        Payment part;
        part.mode = row.text(QStringLiteral("mode"));
        part.amount = NumberFormat::toPaisa(row.real(QStringLiteral("amount")));
        if (!row.isNull(QStringLiteral("tendered")))
            part.tendered = NumberFormat::toPaisa(row.real(QStringLiteral("tendered")));
        parts.append(part);
    }
    if (parts.isEmpty())
        parts.append(Payment{mode, NumberFormat::toPaisa(total), std::nullopt});
    return parts;
}

void record(Database &db, qint64 invoiceId, const QList<Payment> &parts)
{
    for (const Payment &part : parts)
        db.insert(
            QStringLiteral("payments"),
            Row{{QStringLiteral("invoice_id"), invoiceId},
                {QStringLiteral("mode"), part.mode},
                {QStringLiteral("amount"), double(part.amount) / 100},
                {QStringLiteral("tendered"), part.tendered ? SqlValue(double(*part.tendered) / 100) : SqlValue()}});
}

std::optional<qint64> readAmount(const QString &typed, QString *why)
{
    QString reason;
    const std::optional<double> value = NumberFormat::readTyped(typed, &reason);
    const auto refuse = [why](const QString &text) -> std::optional<qint64> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (!value)
        return refuse(reason);
    if (*value < 0)
        return refuse(tr("An amount cannot be below ₹0.00."));
    if (*value > 1e11)
        return refuse(tr("%1 is more than any bill: type the amount in rupees.").arg(typed.trimmed()));
    const qint64 paisa = NumberFormat::toPaisa(*value);
    if (std::abs(double(paisa) - *value * 100) > 1e-6 * std::max(1.0, *value))
        return refuse(tr("%1 has a fraction of a paisa: type at most two decimals.").arg(typed.trimmed()));
    if (why)
        why->clear();
    return paisa;
}

QString describe(const QList<Payment> &parts)
{
    QStringList texts;
    for (const Payment &part : parts)
        texts << part.mode + QLatin1Char(' ') + NumberFormat::rupeesFromPaisa(part.amount);
    return texts.join(QStringLiteral(" + "));
}

} // namespace Payments
