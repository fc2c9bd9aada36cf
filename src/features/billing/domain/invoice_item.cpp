#include "features/billing/domain/invoice_item.h"

Row InvoiceItem::toMap(qint64 invoiceId) const
{
    return Row{
        {QStringLiteral("invoice_id"), invoiceId}, {QStringLiteral("product_id"), productId},
        {QStringLiteral("quantity"), quantity},    {QStringLiteral("price"), price},
        {QStringLiteral("discount"), discount},    {QStringLiteral("gst_amount"), gstAmount},
        {QStringLiteral("total"), total},
    };
}
