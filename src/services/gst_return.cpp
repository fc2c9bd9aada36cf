#include "services/gst_return.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/utils/gstin.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

QString rateText(double rate)
{
    return QString::number(rate, 'g', 10);
}

// One CSV field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QByteArray csv(const QStringList &header, const std::vector<QStringList> &rows)
{
    QString out;
    const auto line = [&out](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
    return out.toUtf8();
}

double rupees(qint64 paise)
{
    return double(paise) / 100.0;
}

} // namespace

GstPeriod GstPeriod::month(const QDate &day)
{
    return {QDate(day.year(), day.month(), 1), 1};
}

GstPeriod GstPeriod::quarter(const QDate &day)
{
    const int firstMonth = ((day.month() - 1) / 3) * 3 + 1;
    return {QDate(day.year(), firstMonth, 1), 3};
}

QString GstPeriod::returnPeriod() const
{
    return first.addMonths(months - 1).toString(QStringLiteral("MMyyyy"));
}

QString GstPeriod::label() const
{
    const QLocale english(QLocale::English, QLocale::India);
    const QDate last = first.addMonths(months - 1);
    if (months == 1)
        return english.toString(first, QStringLiteral("MMMM yyyy"));
    return english.toString(first, QStringLiteral("MMMM")) + QStringLiteral(" - ")
        + english.toString(last, QStringLiteral("MMMM yyyy"));
}

GstReturn GstReturn::read(DatabaseHelper &database, const GstPeriod &period, const QString &gstin)
{
    if (const QString why = Gstin::problem(gstin); !why.isEmpty())
        throw AppError(why);
    GstReturn r;
    r.gstin = gstin.trimmed().toUpper();
    r.period = period;
    r.placeOfSupply = Gstin::placeOfSupply(r.gstin);

    Database &db = database.connection();
    // created_at begins with the local date, so the period is a range of the text, read
    // through the created_at index.
    const std::vector<SqlValue> range{period.first.toString(QStringLiteral("yyyy-MM-dd")),
                                      period.end().toString(QStringLiteral("yyyy-MM-dd"))};
    {
        const Row sums =
            db.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(cgst) AS cgst, SUM(sgst) AS sgst, SUM(total) "
                                    "AS total FROM invoices WHERE created_at >= ? AND created_at < ?"),
                     range)
                .front();
        const auto paise = [&sums](const QString &column) {
            return sums.isNull(column) ? 0 : NumberFormat::toPaisa(sums.real(column));
        };
        r.invoices = sums.integer(QStringLiteral("n"));
        r.cgst = paise(QStringLiteral("cgst"));
        r.sgst = paise(QStringLiteral("sgst"));
        r.total = paise(QStringLiteral("total"));
    }
    for (const bool last : {false, true}) {
        const auto number = db.query(QStringLiteral("SELECT invoice_number FROM invoices WHERE created_at >= ? AND "
                                                    "created_at < ? ORDER BY created_at %1, id %1 LIMIT 1")
                                         .arg(last ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                                     range);
        if (!number.empty())
            (last ? r.lastNumber : r.firstNumber) = number.front().text(QStringLiteral("invoice_number"));
    }

    // Each line's figures in paise, rounded once as on its bill; every row is their sum.
    struct Sums
    {
        qint64 taxable = 0, cgst = 0, sgst = 0, value = 0;
        qint64 quantity = 0;
        QString name;
    };
    std::map<double, Sums> byRate;
    // Lines without a code sort last; one row for each code, rate and unit.
    std::map<std::tuple<bool, QString, double, QString>, Sums> byHsn;
    db.read(QStringLiteral("SELECT ii.hsn_code, ii.product_name, ii.gst_percentage, ii.quantity, ii.price, "
                           "ii.discount, ii.unit, ii.amount FROM invoices i "
                           "JOIN invoice_items ii ON ii.invoice_id = i.id "
                           "WHERE i.created_at >= ? AND i.created_at < ? ORDER BY ii.id"),
            range, [&](RowCursor &rows) {
                while (rows.step()) {
                    const QString code = rows.isNull(0) ? QString() : rows.text(0).trimmed();
                    const QString name = rows.isNull(1) ? QString() : rows.text(1);
                    InvoiceItem item;
                    item.gstPercentage = rows.isNull(2) ? 0.0 : rows.real(2);
                    item.quantity = Units::held(rows.real(3));
                    item.price = rows.real(4);
                    item.discount = rows.isNull(5) ? 0.0 : rows.real(5);
                    const QString uqc = Units::uqc(rows.isNull(6) ? Units::kDefault : rows.text(6));
                    if (!rows.isNull(7))
                        item.amount = NumberFormat::toPaisa(rows.real(7));
                    const LineFigures line = LineFigures::of(item);
                    const auto hsnKey = std::make_tuple(code.isEmpty(), code, item.gstPercentage, uqc);
                    for (Sums *sums : {&byRate[item.gstPercentage], &byHsn[hsnKey]}) {
                        sums->taxable += line.taxable;
                        sums->cgst += line.cgst;
                        sums->sgst += line.sgst;
                        sums->value += line.total();
                    }
                    Sums &hsnSums = byHsn[hsnKey];
                    if (hsnSums.quantity == 0 && hsnSums.name.isEmpty())
                        hsnSums.name = name;
                    hsnSums.quantity += Units::thousandths(item.quantity);
                    if (code.isEmpty() && !name.isEmpty() && !r.withoutHsn.contains(name))
                        r.withoutHsn << name;
                }
            });
    for (const auto &[rate, sums] : byRate)
        r.rates.push_back({rate, sums.taxable, sums.cgst, sums.sgst});
    for (const auto &[key, sums] : byHsn) {
        HsnRow row;
        row.hsn = std::get<1>(key);
        row.rate = std::get<2>(key);
        row.uqc = std::get<3>(key);
        row.description =
            row.hsn.isEmpty() ? QStringLiteral("No HSN code: ") + r.withoutHsn.join(QStringLiteral(", ")) : sums.name;
        row.quantity = sums.quantity;
        row.value = sums.value;
        row.taxable = sums.taxable;
        row.cgst = sums.cgst;
        row.sgst = sums.sgst;
        r.hsn.push_back(row);
    }
    return r;
}

QString GstReturn::HsnRow::quantityText() const
{
    const qint64 hundredths = (quantity < 0 ? quantity - 5 : quantity + 5) / 10;
    return NumberFormat::paisaText(hundredths);
}

QByteArray GstReturn::b2csCsv() const
{
    std::vector<QStringList> rows;
    for (const RateRow &row : rates)
        rows.push_back({QStringLiteral("OE"), placeOfSupply, rateText(row.rate), QString(),
                        NumberFormat::paisaText(row.taxable), QStringLiteral("0.00"), QString()});
    return csv({QStringLiteral("Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Rate"),
                QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Taxable Value"),
                QStringLiteral("Cess Amount"), QStringLiteral("E-Commerce GSTIN")},
               rows);
}

QByteArray GstReturn::hsnCsv() const
{
    std::vector<QStringList> rows;
    for (const HsnRow &row : hsn)
        rows.push_back({row.hsn, row.description, row.uqc, row.quantityText(), NumberFormat::paisaText(row.value),
                        NumberFormat::paisaText(row.taxable), QStringLiteral("0.00"), NumberFormat::paisaText(row.cgst),
                        NumberFormat::paisaText(row.sgst), QStringLiteral("0.00"), rateText(row.rate)});
    return csv({QStringLiteral("HSN"), QStringLiteral("Description"), QStringLiteral("UQC"),
                QStringLiteral("Total Quantity"), QStringLiteral("Total Value"), QStringLiteral("Taxable Value"),
                QStringLiteral("Integrated Tax Amount"), QStringLiteral("Central Tax Amount"),
                QStringLiteral("State/UT Tax Amount"), QStringLiteral("Cess Amount"), QStringLiteral("Rate")},
               rows);
}

QByteArray GstReturn::docsCsv() const
{
    std::vector<QStringList> rows;
    if (invoices > 0)
        rows.push_back({QStringLiteral("Invoices for outward supply"), firstNumber, lastNumber,
                        QString::number(invoices), QStringLiteral("0")});
    return csv({QStringLiteral("Nature of Document"), QStringLiteral("Sr. No. From"), QStringLiteral("Sr. No. To"),
                QStringLiteral("Total Number"), QStringLiteral("Cancelled")},
               rows);
}

QByteArray GstReturn::json() const
{
    const QString pos = placeOfSupply.left(2);
    QJsonArray b2cs;
    for (const RateRow &row : rates)
        b2cs.append(QJsonObject{{QStringLiteral("sply_ty"), QStringLiteral("INTRA")},
                                {QStringLiteral("typ"), QStringLiteral("OE")},
                                {QStringLiteral("pos"), pos},
                                {QStringLiteral("rt"), row.rate},
                                {QStringLiteral("txval"), rupees(row.taxable)},
                                {QStringLiteral("camt"), rupees(row.cgst)},
                                {QStringLiteral("samt"), rupees(row.sgst)},
                                {QStringLiteral("csamt"), 0}});
    QJsonArray hsnData;
    int num = 0;
    for (const HsnRow &row : hsn)
        hsnData.append(QJsonObject{{QStringLiteral("num"), ++num},
                                   {QStringLiteral("hsn_sc"), row.hsn},
                                   {QStringLiteral("desc"), row.description},
                                   {QStringLiteral("uqc"), row.uqc},
                                   {QStringLiteral("qty"), row.quantityText().toDouble()},
                                   {QStringLiteral("rt"), row.rate},
                                   {QStringLiteral("val"), rupees(row.value)},
                                   {QStringLiteral("txval"), rupees(row.taxable)},
                                   {QStringLiteral("iamt"), 0},
                                   {QStringLiteral("camt"), rupees(row.cgst)},
                                   {QStringLiteral("samt"), rupees(row.sgst)},
                                   {QStringLiteral("csamt"), 0}});
    QJsonArray docs;
    if (invoices > 0)
        docs.append(QJsonObject{{QStringLiteral("num"), 1},
                                {QStringLiteral("from"), firstNumber},
                                {QStringLiteral("to"), lastNumber},
                                {QStringLiteral("totnum"), double(invoices)},
                                {QStringLiteral("cancel"), 0},
                                {QStringLiteral("net_issue"), double(invoices)}});
    const QJsonObject root{
        {QStringLiteral("gstin"), gstin},
        {QStringLiteral("fp"), period.returnPeriod()},
        {QStringLiteral("b2cs"), b2cs},
        {QStringLiteral("hsn"), QJsonObject{{QStringLiteral("data"), hsnData}}},
        {QStringLiteral("doc_issue"),
         QJsonObject{{QStringLiteral("doc_det"),
                      QJsonArray{QJsonObject{{QStringLiteral("doc_num"), 1}, {QStringLiteral("docs"), docs}}}}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString GstReturn::folderName() const
{
    return QStringLiteral("GSTR1_%1_%2").arg(gstin, period.returnPeriod());
}

QString GstReturn::write(const QString &parent) const
{
    const QString folder = QDir(parent).filePath(folderName());
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("b2cs.csv"), b2csCsv()},
        {QStringLiteral("hsn.csv"), hsnCsv()},
        {QStringLiteral("docs.csv"), docsCsv()},
        {folderName() + QStringLiteral(".json"), json()},
    };
    // Every file is written in full before any takes its place.
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const auto &[name, bytes] : files) {
        auto file = std::make_unique<QSaveFile>(QDir(folder).filePath(name));
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size())
            throw AppError(QStringLiteral("Could not write %1: %2")
                               .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
        written.push_back(std::move(file));
    }
    for (const auto &file : written) {
        if (!file->commit())
            throw AppError(QStringLiteral("Could not write %1: %2")
                               .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
    }
    return folder;
}
