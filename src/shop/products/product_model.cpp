#include "shop/products/product_model.h"

#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "shop/products/units.h"

#include <QObject>
#include <QRegularExpression>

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
    p.stockQuantity = Units::held(row.real(QStringLiteral("stock_quantity")));
    p.barcode = row.textOr(QStringLiteral("barcode"));
    p.unit = row.textOr(QStringLiteral("unit"), Units::kDefault);
    if (!row.isNull(QStringLiteral("mrp")))
        p.mrp = row.real(QStringLiteral("mrp"));
    p.scaleCode = row.textOr(QStringLiteral("scale_code"));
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
    , unit(statement.column(QStringLiteral("unit")))
    , mrp(statement.column(QStringLiteral("mrp")))
    , scaleCode(statement.column(QStringLiteral("scale_code")))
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
    p.stockQuantity = Units::held(s.real(c.stockQuantity));
    p.barcode = s.isNull(c.barcode) ? QString() : s.text(c.barcode);
    p.unit = s.isNull(c.unit) ? Units::kDefault : s.text(c.unit);
    if (!s.isNull(c.mrp))
        p.mrp = s.real(c.mrp);
    p.scaleCode = s.isNull(c.scaleCode) ? QString() : s.text(c.scaleCode);
    return p;
}

Row Product::toMap(const QDateTime &now) const
{
    return Row{
        {QStringLiteral("id"), id ? SqlValue(*id) : SqlValue()},
        {QStringLiteral("name"), name},
        {QStringLiteral("hsn_code"), ProductRules::hsnNormalised(hsnCode)},
        {QStringLiteral("purchase_price"), purchasePrice},
        {QStringLiteral("selling_price"), sellingPrice},
        {QStringLiteral("discount_percentage"), discountPercentage},
        {QStringLiteral("gst_percentage"), gstPercentage},
        {QStringLiteral("stock_quantity"), Units::held(stockQuantity)},
        {QStringLiteral("created_at"), DateTimeText::format(now)},
        {QStringLiteral("barcode"), barcode.trimmed().isEmpty() ? SqlValue() : SqlValue(barcode.trimmed())},
        {QStringLiteral("unit"), unit.isEmpty() ? Units::kDefault : unit},
        {QStringLiteral("mrp"), mrp ? SqlValue(*mrp) : SqlValue()},
        {QStringLiteral("scale_code"), scaleCode.trimmed().isEmpty() ? SqlValue() : SqlValue(scaleCode.trimmed())},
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
    if (!Units::isKnown(unit))
        return QObject::tr("A product is sold in one of %1: \"%2\" is not one.")
            .arg(Units::codes().join(QStringLiteral(", ")), unit);
    for (const QString &problem : {ProductRules::mrpProblem(*this), ProductRules::scaleCodeProblem(scaleCode)}) {
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

std::optional<double> Product::scaledQuantity(const ScaleBarcode::Read &read, QString *why) const
{
    const auto refuse = [why](const QString &reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (Units::isCounted(unit))
        return refuse(
            QObject::tr("%1 is sold in %2, not weighed: give it a measured unit (kg, g, l, ml or m) to sell it "
                        "by the scale's code.")
                .arg(name, unit));
    double quantity = 0;
    if (read.price) {
        const qint64 each = customerPricePaisa();
        if (each <= 0)
            return refuse(
                QObject::tr("%1 has no price: its weight cannot be worked out from the price printed.").arg(name));
        quantity = double(read.value) / double(each);
    } else {
        // Grams, or the thousandth of a litre or a metre, as the scale counts them.
        const bool small = unit == QLatin1String("g") || unit == QLatin1String("ml");
        quantity = small ? double(read.value) : double(read.value) / 1000;
    }
    if (Units::thousandths(quantity) <= 0)
        return refuse(QObject::tr("The scale's code for %1 holds no weight.").arg(name));
    return Units::held(quantity);
}

bool Product::isLowStock() const
{
    return stockQuantity < Units::lowStockBelow(unit);
}

qint64 Product::customerPricePaisa() const
{
    // As a bill of one unit reads: the taxable value to the paisa, then CGST and SGST each.
    const long double unitDiscount = static_cast<long double>(discountPercentage) / 100 * sellingPrice;
    const qint64 taxable = NumberFormat::roundPaisa((static_cast<long double>(sellingPrice) - unitDiscount) * 100);
    const qint64 half = NumberFormat::roundPaisa(static_cast<long double>(taxable) * gstPercentage / 200);
    return taxable + 2 * half;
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

QString ProductRules::stockProblem(double stock, const QString &unit)
{
    if (!std::isfinite(stock) || stock > double(kMaxStock))
        return QObject::tr("Stock can be at most %1.").arg(kMaxStock);
    if (stock < 0)
        return QObject::tr("Stock cannot be below zero.");
    if (const QString problem = Units::problem(stock, unit); !problem.isEmpty())
        return QObject::tr("Stock: %1").arg(problem);
    return {};
}

QString ProductRules::mrpProblem(const Product &product)
{
    if (!product.mrp)
        return {};
    const double mrp = *product.mrp;
    if (!std::isfinite(mrp) || mrp < 0 || mrp > kMaxPrice)
        return QObject::tr("An MRP is from %1 to %2.").arg(NumberFormat::rupees(0), NumberFormat::rupees(kMaxPrice));
    const qint64 mrpPaisa = NumberFormat::toPaisa(mrp);
    const qint64 charged = product.customerPricePaisa();
    if (charged > mrpPaisa)
        return QObject::tr("The price to the customer, %1 with GST, is %2 above the MRP of %3.")
            .arg(NumberFormat::rupeesFromPaisa(charged), NumberFormat::rupeesFromPaisa(charged - mrpPaisa),
                 NumberFormat::rupeesFromPaisa(mrpPaisa));
    return {};
}

QString ProductRules::scaleCodeProblem(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{%1}$").arg(kScaleCodeDigits));
    if (!kDigits.match(trimmed).hasMatch())
        return QObject::tr("A scale code is the %1 digits the weighing scale prints for the item.")
            .arg(kScaleCodeDigits);
    return {};
}

QString ProductRules::hsnNormalised(const QString &code)
{
    QString digits = code;
    digits.remove(QLatin1Char(' '));
    return digits.trimmed();
}

QString ProductRules::hsnProblem(const QString &code, int minDigits)
{
    const QString digits = hsnNormalised(code);
    if (digits.isEmpty())
        return {};
    static const QRegularExpression kShape(QStringLiteral("^([0-9]{4}|[0-9]{6}|[0-9]{8})$"));
    if (!kShape.match(digits).hasMatch())
        return QObject::tr("An HSN code is 4, 6 or 8 digits: \"%1\" is not one.").arg(code.trimmed());
    if (digits.size() < minDigits)
        return QObject::tr("With a turnover above ₹5 crore, an HSN code has at least %1 digits.").arg(minDigits);
    return {};
}
