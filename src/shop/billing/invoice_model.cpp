#include "shop/billing/invoice_model.h"

#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"

#include <algorithm>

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
        {QStringLiteral("customer_gstin"), optional(customerGstin)},
        {QStringLiteral("customer_address"), optional(customerAddress)},
        {QStringLiteral("customer_state"), customerState.isEmpty() ? SqlValue() : SqlValue(customerState)},
        {QStringLiteral("place_of_supply"), placeOfSupply.isEmpty() ? SqlValue() : SqlValue(placeOfSupply)},
        {QStringLiteral("igst"), igst},
        {QStringLiteral("bill_of_supply"), qint64(billOfSupply ? 1 : 0)},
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
    // Bills made before the buyer and the place of supply were kept have none of these.
    invoice.customerGstin = optionalText(row, QStringLiteral("customer_gstin"));
    invoice.customerAddress = optionalText(row, QStringLiteral("customer_address"));
    invoice.customerState = optionalText(row, QStringLiteral("customer_state")).value_or(QString());
    invoice.placeOfSupply = optionalText(row, QStringLiteral("place_of_supply")).value_or(QString());
    invoice.igst = row.contains(QStringLiteral("igst")) ? row.realOr(QStringLiteral("igst"), 0) : 0;
    invoice.billOfSupply = row.contains(QStringLiteral("bill_of_supply"))
        && !row.isNull(QStringLiteral("bill_of_supply")) && row.integer(QStringLiteral("bill_of_supply")) != 0;
    return invoice;
}

bool Invoice::interState() const
{
    return igst != 0
        || std::any_of(items.begin(), items.end(), [](const InvoiceItem &item) { return item.interState; });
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
    const qint64 off = NumberFormat::subtractPaisa(stored, f.lines);
    if (off != 0 && stored % 100 == 0 && off > -100 && off < 100 && off == InvoiceFigures::rupeeRoundOff(f.lines))
        f.roundOff = off;
    return f;
}

void Invoice::setFigures(const InvoiceFigures &figures)
{
    subtotal = double(figures.subtotal) / 100;
    cgst = double(figures.cgst) / 100;
    sgst = double(figures.sgst) / 100;
    igst = double(figures.igst) / 100;
    total = double(figures.grand()) / 100;
}
