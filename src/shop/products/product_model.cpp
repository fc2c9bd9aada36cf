#include "shop/products/product_model.h"

#include "core/utils/date_time_text.h"

namespace {

double requireDecimal(const Row &row, const QString &column)
{
    const SqlValue *value = row.find(column);
    if (const auto *d = value ? std::get_if<double>(value) : nullptr)
        return *d;
    throw RowError(QStringLiteral("Column \"%1\" holds %2 where a decimal number is expected")
                       .arg(column, value ? sqlValueKind(*value) : QStringLiteral("nothing")));
}

} // namespace

Product Product::fromMap(const Row &row)
{
    Product p;
    if (!row.isNull(QStringLiteral("id")))
        p.id = row.integer(QStringLiteral("id"));
    p.name = row.text(QStringLiteral("name"));
    p.hsnCode = row.isNull(QStringLiteral("hsn_code")) ? QString() : row.text(QStringLiteral("hsn_code"));
    p.purchasePrice = requireDecimal(row, QStringLiteral("purchase_price"));
    p.sellingPrice = requireDecimal(row, QStringLiteral("selling_price"));
    p.discountPercentage = row.isNull(QStringLiteral("discount_percentage"))
        ? 0.0
        : requireDecimal(row, QStringLiteral("discount_percentage"));
    p.gstPercentage = requireDecimal(row, QStringLiteral("gst_percentage"));
    p.stockQuantity = row.integer(QStringLiteral("stock_quantity"));
    p.barcode = row.textOr(QStringLiteral("barcode"));
    return p;
}

Product::Columns::Columns(RowCursor &statement)
    : id(statement.column(QStringLiteral("id")))
    , name(statement.column(QStringLiteral("name")))
    , hsnCode(statement.column(QStringLiteral("hsn_code")))
    , purchasePrice(statement.column(QStringLiteral("purchase_price")))
    , sellingPrice(statement.column(QStringLiteral("selling_price")))
    , discountPercentage(statement.column(QStringLiteral("discount_percentage")))
    , gstPercentage(statement.column(QStringLiteral("gst_percentage")))
    , stockQuantity(statement.column(QStringLiteral("stock_quantity")))
    , barcode(statement.column(QStringLiteral("barcode")))
{
}

Product Product::fromStatement(const RowCursor &s, const Columns &c)
{
    Product p;
    if (!s.isNull(c.id))
        p.id = s.integer(c.id);
    p.name = s.text(c.name);
    p.hsnCode = s.isNull(c.hsnCode) ? QString() : s.text(c.hsnCode);
    p.purchasePrice = s.decimal(c.purchasePrice);
    p.sellingPrice = s.decimal(c.sellingPrice);
    p.discountPercentage = s.isNull(c.discountPercentage) ? 0.0 : s.decimal(c.discountPercentage);
    p.gstPercentage = s.decimal(c.gstPercentage);
    p.stockQuantity = s.integer(c.stockQuantity);
    p.barcode = s.isNull(c.barcode) ? QString() : s.text(c.barcode);
    return p;
}

Row Product::toMap(const QDateTime &now) const
{
    return Row{
        {QStringLiteral("id"), id ? SqlValue(*id) : SqlValue()},
        {QStringLiteral("name"), name},
        {QStringLiteral("hsn_code"), hsnCode.isNull() ? QStringLiteral("") : hsnCode},
        {QStringLiteral("purchase_price"), purchasePrice},
        {QStringLiteral("selling_price"), sellingPrice},
        {QStringLiteral("discount_percentage"), discountPercentage},
        {QStringLiteral("gst_percentage"), gstPercentage},
        {QStringLiteral("stock_quantity"), stockQuantity},
        {QStringLiteral("created_at"), DateTimeText::format(now)},
        {QStringLiteral("barcode"), barcode.trimmed().isEmpty() ? SqlValue() : SqlValue(barcode.trimmed())},
    };
}
