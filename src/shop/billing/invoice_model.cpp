#include "shop/billing/invoice_model.h"

#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"

namespace {
SqlValue optional(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue();
}
} // namespace

Row Invoice::toMap() const
{
    return Row{
        {QStringLiteral("id"), id ? SqlValue(*id) : SqlValue()},
        {QStringLiteral("invoice_number"), invoiceNumber},
        {QStringLiteral("customer_id"), customerId ? SqlValue(*customerId) : SqlValue()},
        {QStringLiteral("customer_name"), optional(customerName)},
        {QStringLiteral("customer_phone"), optional(customerPhone)},
        {QStringLiteral("subtotal"), subtotal},
        {QStringLiteral("cgst"), cgst},
        {QStringLiteral("sgst"), sgst},
        {QStringLiteral("total"), total},
        {QStringLiteral("payment_mode"), paymentMode},
        {QStringLiteral("created_at"), createdAtText()},
    };
}

namespace {
std::optional<QString> optionalText(const Row &row, const QString &column)
{
    const SqlValue *value = row.find(column);
    if (value && std::holds_alternative<QString>(*value))
        return std::get<QString>(*value);
    return std::nullopt;
}
} // namespace

Invoice Invoice::fromMap(const Row &row)
{
    Invoice invoice;
    if (!row.isNull(QStringLiteral("id")))
        invoice.id = row.integer(QStringLiteral("id"));
    invoice.invoiceNumber = row.textOr(QStringLiteral("invoice_number"));
    if (!row.isNull(QStringLiteral("customer_id")))
        invoice.customerId = row.integer(QStringLiteral("customer_id"));
    invoice.customerName = optionalText(row, QStringLiteral("customer_name"));
    invoice.customerPhone = optionalText(row, QStringLiteral("customer_phone"));
    invoice.subtotal = row.real(QStringLiteral("subtotal"));
    invoice.cgst = row.real(QStringLiteral("cgst"));
    invoice.sgst = row.real(QStringLiteral("sgst"));
    invoice.total = row.real(QStringLiteral("total"));
    invoice.paymentMode = row.textOr(QStringLiteral("payment_mode"));
    invoice.createdAt = DateTimeText::parse(row.textOr(QStringLiteral("created_at")));
    return invoice;
}

QString Invoice::createdAtText() const
{
    QString text = DateTimeText::format(createdAt);
    if (createdAtMicros != 0)
        text += QStringLiteral("%1").arg(createdAtMicros, 3, 10, QLatin1Char('0'));
    return text;
}

InvoiceFigures Invoice::figures() const
{
    InvoiceFigures f = InvoiceFigures::of(items);
    const qint64 stored = NumberFormat::toPaisa(total);
    const qint64 off = stored - f.lines;
    if (off != 0 && stored % 100 == 0 && off > -100 && off < 100 && off == InvoiceFigures::rupeeRoundOff(f.lines))
        f.roundOff = off;
    return f;
}

void Invoice::setFigures(const InvoiceFigures &figures)
{
    subtotal = double(figures.subtotal) / 100;
    cgst = double(figures.cgst) / 100;
    sgst = double(figures.sgst) / 100;
    total = double(figures.grand()) / 100;
}
