#include "shop/billing/invoice_item.h"

#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <QObject>

#include <cmath>

InvoiceItem InvoiceItem::priced(const Product &product, double quantity)
{
    quantity = Units::held(quantity);
    // The order of operations is part of the contract: amounts must match to the last bit.
    const double unitDiscount = (product.discountPercentage / 100) * product.sellingPrice;
    const double taxable = (product.sellingPrice - unitDiscount) * double(quantity);
    const double gst = (taxable * product.gstPercentage) / 100;
    InvoiceItem item;
    item.productId = product.id.value_or(0);
    item.productName = product.name;
    item.hsnCode = product.hsnCode;
    item.quantity = quantity;
    item.price = product.sellingPrice;
    item.discount = unitDiscount;
    item.gstPercentage = product.gstPercentage;
    item.unit = product.unit;
    item.mrp = product.mrp;
    item.gstAmount = gst;
    item.total = taxable + gst;
    return item;
}

InvoiceItem InvoiceItem::printed(const Product &product, double quantity, qint64 amount)
{
    InvoiceItem item = priced(product, quantity);
    item.amount = amount;
    item.total = double(amount) / 100;
    item.gstAmount = double(LineFigures::of(item).gst()) / 100;
    return item;
}

InvoiceItem InvoiceItem::fromMap(const Row &row)
{
    InvoiceItem item;
    item.productId = row.isNull(QStringLiteral("product_id")) ? 0 : row.integer(QStringLiteral("product_id"));
    item.productName = row.textOr(QStringLiteral("product_name"));
    item.hsnCode = row.textOr(QStringLiteral("hsn_code"));
    item.gstPercentage = row.realOr(QStringLiteral("gst_percentage"), 0);
    item.quantity = Units::held(row.real(QStringLiteral("quantity")));
    item.unit = row.textOr(QStringLiteral("unit"), Units::kDefault);
    if (!row.isNull(QStringLiteral("mrp")))
        item.mrp = row.real(QStringLiteral("mrp"));
    item.price = row.real(QStringLiteral("price"));
    item.discount = row.realOr(QStringLiteral("discount"), 0);
    item.gstAmount = row.real(QStringLiteral("gst_amount"));
    item.total = row.real(QStringLiteral("total"));
    if (row.contains(QStringLiteral("amount")) && !row.isNull(QStringLiteral("amount"))) {
        const double amount = row.real(QStringLiteral("amount"));
        if (!std::isfinite(amount) || amount < 0 || amount > 1e13)
            throw RowError(QObject::tr("A line's printed amount of %1 cannot be an amount of money.").arg(amount));
        item.amount = NumberFormat::toPaisa(amount);
    }
    item.interState = row.contains(QStringLiteral("igst")) && !row.isNull(QStringLiteral("igst"));
    return item;
}

Row InvoiceItem::toMap(qint64 invoiceId) const
{
    return Row{
        {QStringLiteral("invoice_id"), invoiceId},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("price"), price},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("gst_amount"), gstAmount},
        {QStringLiteral("total"), total},
        {QStringLiteral("product_name"), productName},
        {QStringLiteral("hsn_code"), hsnCode.isNull() ? QStringLiteral("") : hsnCode},
        {QStringLiteral("gst_percentage"), gstPercentage},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("mrp"), mrp ? SqlValue(*mrp) : SqlValue()},
        {QStringLiteral("amount"), amount ? SqlValue(double(*amount) / 100) : SqlValue()},
        {QStringLiteral("igst"), interState ? SqlValue(double(LineFigures::of(*this).igst) / 100) : SqlValue()},
    };
}
