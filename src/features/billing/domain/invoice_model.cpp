#include "features/billing/domain/invoice_model.h"

#include "core/utils/date_time_text.h"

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

QString Invoice::createdAtText() const
{
    QString text = DateTimeText::format(createdAt);
    if (createdAtMicros != 0)
        text += QStringLiteral("%1").arg(createdAtMicros, 3, 10, QLatin1Char('0'));
    return text;
}
