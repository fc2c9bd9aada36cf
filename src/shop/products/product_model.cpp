#include "shop/products/product_model.h"

#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"

#include <QObject>

#include <cmath>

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

QString Product::valueProblem() const
{
    for (const QString &problem : {ProductRules::priceProblem(sellingPrice), ProductRules::gstProblem(gstPercentage),
                                   ProductRules::discountProblem(discountPercentage)}) {
        if (!problem.isEmpty())
            return problem;
    }
    if (!std::isfinite(purchasePrice) || purchasePrice < 0)
        return QObject::tr("The purchase price cannot be below zero.");
    return {};
}

const std::vector<double> &ProductRules::gstRates()
{
    static const std::vector<double> rates{0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28, 40};
    return rates;
}

QString ProductRules::gstRatesText()
{
    QStringList texts;
    for (double rate : gstRates())
        texts << NumberFormat::plain(rate);
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QObject::tr(" or ") + last;
}

QString ProductRules::priceProblem(double price)
{
    if (!std::isfinite(price) || price > kMaxPrice)
        return QObject::tr("A price can be at most %1.").arg(NumberFormat::rupees(kMaxPrice));
    if (price < 0)
        return QObject::tr("A price cannot be below zero.");
    // Rupees and paise, so quantity x price on a bill is what its row reads.
    const double paise = price * 100;
    if (std::fabs(paise - std::round(paise)) > 1e-6 * std::max(1.0, paise * 1e-9))
        return QObject::tr("A price is in rupees and paise: two decimals at most.");
    return {};
}

QString ProductRules::gstProblem(double rate)
{
    for (double allowed : gstRates()) {
        if (rate == allowed)
            return {};
    }
    return QObject::tr("GST is charged at %1 %: %2 % is not a GST rate.")
        .arg(gstRatesText(), std::isfinite(rate) ? NumberFormat::plain(rate) : QStringLiteral("that"));
}

QString ProductRules::discountProblem(double percent)
{
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return QObject::tr("A discount is from 0 to 100 %.");
    return {};
}

QString ProductRules::stockProblem(qint64 stock)
{
    if (stock < 0)
        return QObject::tr("Stock cannot be below zero.");
    if (stock > kMaxStock)
        return QObject::tr("Stock can be at most %1.").arg(kMaxStock);
    return {};
}
