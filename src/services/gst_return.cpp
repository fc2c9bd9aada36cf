#include "services/gst_return.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/utils/gstin.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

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

std::optional<GstPeriod> GstPeriod::parse(const QString &text, QString *why)
{
    static const QRegularExpression kShape(QStringLiteral("^([0-9]{4})-(?:([0-9]{2})|[Qq]([1-4]))$"));
    const QRegularExpressionMatch m = kShape.match(text.trimmed());
    const int year = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (m.hasMatch() && year >= 2017 && year <= 9998) {
        if (!m.captured(3).isEmpty()) {
            // The financial year's quarters: April-June is the first.
            const int quarter = m.captured(3).toInt();
            return GstPeriod::quarter(QDate(year, 4, 1).addMonths(3 * (quarter - 1)));
        }
        const int month = m.captured(2).toInt();
        if (month >= 1 && month <= 12)
            return GstPeriod::month(QDate(year, month, 1));
    }
    if (why)
        *why = QStringLiteral("\"%1\" is not a return period: give a month as 2026-11, or a quarter of the financial "
                              "year as 2026-Q3 (October to December 2026), from July 2017 on.")
                   .arg(text);
    return std::nullopt;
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
    // The numbers issued, series by series: "QM/26-27/000042" is 42 in "QM/26-27/"; an older
    // "INV-" number is a series of its own kind, with no serial.
    {
        struct Run
        {
            QString stem;
            qint64 low = 0, high = 0, count = 0;
            QString lowNumber, highNumber;
            bool serial = false;
        };
        std::vector<Run> runs;
        static const QRegularExpression kSerial(QStringLiteral("^(.*/)([0-9]{1,9})$"));
        db.read(QStringLiteral("SELECT invoice_number FROM invoices WHERE created_at >= ? AND created_at < ? "
                               "ORDER BY created_at, id"),
                range, [&](RowCursor &rows) {
                    while (rows.step()) {
                        const QString number = rows.text(0);
                        const QRegularExpressionMatch m = kSerial.match(number);
                        const QString stem = m.hasMatch() ? m.captured(1) : QStringLiteral("INV-");
                        const qint64 serial = m.hasMatch() ? m.captured(2).toLongLong() : 0;
                        auto run = std::find_if(runs.begin(), runs.end(),
                                                [&stem](const Run &each) { return each.stem == stem; });
                        if (run == runs.end()) {
                            runs.push_back({stem, serial, serial, 0, number, number, m.hasMatch()});
                            run = runs.end() - 1;
                        }
                        ++run->count;
                        if (r.firstNumber.isEmpty())
                            r.firstNumber = number;
                        r.lastNumber = number;
                        if (!run->serial) {
                            run->highNumber = number; // in the order made
                            continue;
                        }
                        if (serial < run->low) {
                            run->low = serial;
                            run->lowNumber = number;
                        }
                        if (serial > run->high) {
                            run->high = serial;
                            run->highNumber = number;
                        }
                    }
                });
        for (const Run &run : runs) {
            const qint64 total = run.serial ? run.high - run.low + 1 : run.count;
            r.series.push_back({run.lowNumber, run.highNumber, total, std::max<qint64>(0, total - run.count)});
        }
    }

    // Each line's figures in paise, rounded once as on its bill; every row is their sum.
    struct Sums
    {
        qint64 taxable = 0, cgst = 0, sgst = 0, value = 0;
        qint64 quantity = 0;
        QString name;
    };
    std::map<double, Sums> byRate;
    // One row for each code, rate and unit, found by hashing: a month's lines are many.
    struct HsnKey
    {
        QString code;
        double rate;
        QString uqc;
        bool operator==(const HsnKey &other) const = default;
    };
    struct HsnHash
    {
        size_t operator()(const HsnKey &key) const { return qHashMulti(0, key.code, key.rate, key.uqc); }
    };
    std::unordered_map<HsnKey, Sums, HsnHash> byHsn;
    db.read(QStringLiteral("SELECT ii.hsn_code, ii.product_name, ii.gst_percentage, ii.quantity, ii.price, "
                           "ii.discount, ii.unit, ii.amount, ii.product_id FROM invoices i "
                           "JOIN invoice_items ii ON ii.invoice_id = i.id "
                           "WHERE i.created_at >= ? AND i.created_at < ? ORDER BY ii.id"),
            range, [&](RowCursor &rows) {
                while (rows.step()) {
                    InvoiceItem item;
                    item.gstPercentage = rows.isNull(2) ? 0.0 : rows.real(2);
                    item.quantity = Units::held(rows.real(3));
                    item.price = rows.real(4);
                    item.discount = rows.isNull(5) ? 0.0 : rows.real(5);
                    if (!rows.isNull(7))
                        item.amount = NumberFormat::toPaisa(rows.real(7));
                    const LineFigures line = LineFigures::of(item);
                    const auto add = [&line](Sums &sums) {
                        sums.taxable += line.taxable;
                        sums.cgst += line.cgst;
                        sums.sgst += line.sgst;
                        sums.value += line.total();
                    };
                    add(byRate[item.gstPercentage]);
                    HsnKey key{rows.isNull(0) ? QString() : rows.text(0).trimmed(), item.gstPercentage,
                               Units::uqc(rows.isNull(6) ? Units::kDefault : rows.text(6))};
                    const bool uncoded = key.code.isEmpty();
                    const auto [at, added] = byHsn.try_emplace(std::move(key));
                    Sums &hsnSums = at->second;
                    add(hsnSums);
                    hsnSums.quantity += Units::thousandths(item.quantity);
                    // The name only where it is used: a row's first, and a line without a code.
                    if (!added && !uncoded)
                        continue;
                    const QString name = rows.isNull(1) ? QString() : rows.text(1);
                    if (added)
                        hsnSums.name = name;
                    if (uncoded) {
                        // A line of an old file may have lost its product's name: it is named by
                        // its number then, never by a blank.
                        const qint64 productId = rows.isNull(8) ? 0 : rows.integer(8);
                        const Uncoded product{
                            productId, name.trimmed().isEmpty() ? QStringLiteral("Product %1").arg(productId) : name};
                        if (std::find(r.withoutHsn.begin(), r.withoutHsn.end(), product) == r.withoutHsn.end())
                            r.withoutHsn.push_back(product);
                    }
                }
            });
    for (const auto &[rate, sums] : byRate)
        r.rates.push_back({rate, sums.taxable, sums.cgst, sums.sgst});
    for (const auto &[key, sums] : byHsn) {
        HsnRow row;
        row.hsn = key.code;
        row.rate = key.rate;
        row.uqc = key.uqc;
        row.description = row.hsn.isEmpty() ? QStringLiteral("No HSN code: ") + r.uncodedNames() : sums.name;
        row.quantity = sums.quantity;
        row.value = sums.value;
        row.taxable = sums.taxable;
        row.cgst = sums.cgst;
        row.sgst = sums.sgst;
        r.hsn.push_back(row);
    }
    // By code, rate and unit; lines without a code last.
    std::sort(r.hsn.begin(), r.hsn.end(), [](const HsnRow &a, const HsnRow &b) {
        return std::make_tuple(a.hsn.isEmpty(), std::cref(a.hsn), a.rate, std::cref(a.uqc))
            < std::make_tuple(b.hsn.isEmpty(), std::cref(b.hsn), b.rate, std::cref(b.uqc));
    });
    return r;
}

QString GstReturn::HsnRow::quantityText() const
{
    const qint64 hundredths = (quantity < 0 ? quantity - 5 : quantity + 5) / 10;
    return NumberFormat::paisaText(hundredths);
}

QString GstReturn::uncodedNames() const
{
    QStringList names;
    for (const Uncoded &each : withoutHsn) {
        if (!names.contains(each.name))
            names << each.name;
    }
    return names.join(QStringLiteral(", "));
}

QByteArray GstReturn::b2csCsv() const
{
    std::vector<QStringList> rows;
    for (const RateRow &row : rates)
        rows.push_back({QStringLiteral("OE"), placeOfSupply, QString(), rateText(row.rate),
                        NumberFormat::paisaText(row.taxable), QStringLiteral("0.00"), QString()});
    return csv({QStringLiteral("Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Applicable % of Tax Rate"),
                QStringLiteral("Rate"), QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount"),
                QStringLiteral("E-Commerce GSTIN")},
               rows);
}

namespace {

QByteArray hsnCsv(const std::vector<GstReturn::HsnRow> &hsn)
{
    std::vector<QStringList> rows;
    for (const GstReturn::HsnRow &row : hsn)
        rows.push_back({row.hsn, row.description, row.uqc, row.quantityText(), NumberFormat::paisaText(row.value),
                        rateText(row.rate), NumberFormat::paisaText(row.taxable), QStringLiteral("0.00"),
                        NumberFormat::paisaText(row.cgst), NumberFormat::paisaText(row.sgst), QStringLiteral("0.00")});
    return csv({QStringLiteral("HSN"), QStringLiteral("Description"), QStringLiteral("UQC"),
                QStringLiteral("Total Quantity"), QStringLiteral("Total Value"), QStringLiteral("Rate"),
                QStringLiteral("Taxable Value"), QStringLiteral("Integrated Tax Amount"),
                QStringLiteral("Central Tax Amount"), QStringLiteral("State/UT Tax Amount"),
                QStringLiteral("Cess Amount")},
               rows);
}

} // namespace

QByteArray GstReturn::hsnB2bCsv() const
{
    return hsnCsv({}); // no sale records a buyer's GSTIN
}

QByteArray GstReturn::hsnB2cCsv() const
{
    return hsnCsv(hsn);
}

QByteArray GstReturn::docsCsv() const
{
    std::vector<QStringList> rows;
    for (const Series &each : series)
        rows.push_back({QStringLiteral("Invoices for outward supply"), each.from, each.to, QString::number(each.total),
                        QString::number(each.cancelled)});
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
    // Table 12 in two parts since May 2025; "desc" is the official list's words, which the
    // portal fills in from the code, so only the shop's own description goes.
    QJsonArray hsnB2c;
    int num = 0;
    for (const HsnRow &row : hsn)
        hsnB2c.append(QJsonObject{{QStringLiteral("num"), ++num},
                                  {QStringLiteral("hsn_sc"), row.hsn},
                                  {QStringLiteral("user_desc"), row.description},
                                  {QStringLiteral("uqc"), row.uqc},
                                  {QStringLiteral("qty"), row.quantityText().toDouble()},
                                  {QStringLiteral("rt"), row.rate},
                                  {QStringLiteral("txval"), rupees(row.taxable)},
                                  {QStringLiteral("iamt"), 0},
                                  {QStringLiteral("camt"), rupees(row.cgst)},
                                  {QStringLiteral("samt"), rupees(row.sgst)},
                                  {QStringLiteral("csamt"), 0}});
    QJsonArray docs;
    num = 0;
    for (const Series &each : series)
        docs.append(QJsonObject{{QStringLiteral("num"), ++num},
                                {QStringLiteral("from"), each.from},
                                {QStringLiteral("to"), each.to},
                                {QStringLiteral("totnum"), double(each.total)},
                                {QStringLiteral("cancel"), double(each.cancelled)},
                                {QStringLiteral("net_issue"), double(each.issued())}});
    QJsonObject root{
        {QStringLiteral("gstin"), gstin},
        {QStringLiteral("fp"), period.returnPeriod()},
        {QStringLiteral("b2cs"), b2cs},
        {QStringLiteral("hsn"),
         QJsonObject{{QStringLiteral("hsn_b2b"), QJsonArray()}, {QStringLiteral("hsn_b2c"), hsnB2c}}},
    };
    if (!docs.isEmpty())
        root.insert(
            QStringLiteral("doc_issue"),
            QJsonObject{{QStringLiteral("doc_det"),
                         QJsonArray{QJsonObject{{QStringLiteral("doc_num"), 1}, {QStringLiteral("docs"), docs}}}}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString GstReturn::folderName() const
{
    return QStringLiteral("GSTR1_%1_%2").arg(gstin, period.returnPeriod());
}

QString GstReturn::write(const QString &parent) const
{
    if (!withoutHsn.empty())
        throw AppError(QStringLiteral("Sold in %1 without an HSN code: %2. The portal takes no return with a blank "
                                      "code: give each its code in Stock, then export again. Nothing was written.")
                           .arg(period.label(), uncodedNames()));
    const QString folder = QDir(parent).filePath(folderName());
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("b2cs.csv"), b2csCsv()},          {QStringLiteral("hsn(b2b).csv"), hsnB2bCsv()},
        {QStringLiteral("hsn(b2c).csv"), hsnB2cCsv()},    {QStringLiteral("docs.csv"), docsCsv()},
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
    // The single HSN file of the format before May 2025, from an earlier export of the period,
    // would be read as this return's.
    QFile::remove(QDir(folder).filePath(QStringLiteral("hsn.csv")));
    return folder;
}
