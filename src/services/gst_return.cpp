#include "services/gst_return.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/utils/date_time_text.h"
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
            db.query(
                  QStringLiteral("SELECT COUNT(*) AS n, SUM(cgst) AS cgst, SUM(sgst) AS sgst, SUM(igst) AS igst, "
                                 "SUM(total) AS total, SUM(CASE WHEN bill_of_supply <> 0 THEN 1 ELSE 0 END) AS untaxed "
                                 "FROM invoices "
                                 "WHERE created_at >= ? AND created_at < ?"),
                  range)
                .front();
        const auto paise = [&sums](const QString &column) {
            return sums.isNull(column) ? 0 : NumberFormat::toPaisa(sums.real(column));
        };
        r.invoices = sums.integer(QStringLiteral("n"));
        r.cgst = paise(QStringLiteral("cgst"));
        r.sgst = paise(QStringLiteral("sgst"));
        r.igst = paise(QStringLiteral("igst"));
        r.billsOfSupply = sums.isNull(QStringLiteral("untaxed")) ? 0 : sums.integer(QStringLiteral("untaxed"));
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
        qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, value = 0;
        qint64 quantity = 0;
        QString name;
    };
    // B2C small by kind of supply, place of supply and rate.
    std::map<std::tuple<bool, QString, double>, Sums> byRate;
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
    using HsnSums = std::unordered_map<HsnKey, Sums, HsnHash>;
    HsnSums byHsn, byHsnB2b;
    // The invoices reported one by one, by id, with their items by rate.
    struct Single
    {
        InvoiceRow row;
        std::map<double, Sums> byRate;
    };
    std::map<qint64, Single> singles;
    const QString shopState = r.gstin.left(2);
    qint64 lastInvoice = -1;
    enum class Kind { B2cs, B2b, B2cl, Untaxed } kind = Kind::B2cs;
    QString pos;
    bool inter = false;
    db.read(QStringLiteral("SELECT ii.hsn_code, ii.product_name, ii.gst_percentage, ii.quantity, ii.price, "
                           "ii.discount, ii.unit, ii.amount, ii.product_id, ii.igst, i.id, i.bill_of_supply, "
                           "i.customer_gstin, i.place_of_supply, i.total, i.invoice_number, i.created_at, "
                           "i.customer_name FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id "
                           "WHERE i.created_at >= ? AND i.created_at < ? ORDER BY ii.id"),
            range, [&](RowCursor &rows) {
                while (rows.step()) {
                    // The invoice's kind, once for its lines.
                    const qint64 invoiceId = rows.integer(10);
                    if (invoiceId != lastInvoice) {
                        lastInvoice = invoiceId;
                        const QString ctin = rows.isNull(12) ? QString() : rows.text(12).trimmed().toUpper();
                        const QString place = rows.isNull(13) ? QString() : rows.text(13).trimmed();
                        pos = Gstin::placeOfSupply(place.isEmpty() ? shopState : place);
                        inter = pos.left(2) != shopState;
                        const qint64 value = NumberFormat::toPaisa(rows.real(14));
                        if (!rows.isNull(11) && rows.integer(11) != 0)
                            kind = Kind::Untaxed;
                        else if (!ctin.isEmpty())
                            kind = Kind::B2b;
                        else if (inter && value > kLargeB2c)
                            kind = Kind::B2cl;
                        else
                            kind = Kind::B2cs;
                        if (kind == Kind::B2b || kind == Kind::B2cl) {
                            InvoiceRow &row = singles[invoiceId].row;
                            row.ctin = kind == Kind::B2b ? ctin : QString();
                            row.buyer = rows.isNull(17) ? QString() : rows.text(17);
                            row.number = rows.text(15);
                            row.date = DateTimeText::parse(rows.text(16)).date();
                            row.value = value;
                            row.pos = pos;
                            row.inter = inter;
                        }
                    }
                    if (kind == Kind::Untaxed)
                        continue;
                    InvoiceItem item;
                    item.gstPercentage = rows.isNull(2) ? 0.0 : rows.real(2);
                    item.quantity = Units::held(rows.real(3));
                    item.price = rows.real(4);
                    item.discount = rows.isNull(5) ? 0.0 : rows.real(5);
                    if (!rows.isNull(7))
                        item.amount = NumberFormat::toPaisa(rows.real(7));
                    item.interState = !rows.isNull(9);
                    const LineFigures line = LineFigures::of(item);
                    const auto add = [&line](Sums &sums) {
                        sums.taxable += line.taxable;
                        sums.cgst += line.cgst;
                        sums.sgst += line.sgst;
                        sums.igst += line.igst;
                        sums.value += line.total();
                    };
                    if (kind == Kind::B2cs)
                        add(byRate[{inter, pos, item.gstPercentage}]);
                    else
                        add(singles[invoiceId].byRate[item.gstPercentage]);
                    HsnKey key{rows.isNull(0) ? QString() : rows.text(0).trimmed(), item.gstPercentage,
                               Units::uqc(rows.isNull(6) ? Units::kDefault : rows.text(6))};
                    const bool uncoded = key.code.isEmpty();
                    const auto [at, added] = (kind == Kind::B2b ? byHsnB2b : byHsn).try_emplace(std::move(key));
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
    // Credit notes issued in the period, reported in the period they are issued: against an
    // invoice to a buyer with a GSTIN (cdnr) or a B2C large one (cdnur) note by note; against
    // any other invoice to a consumer, taken off its B2C small row. Every note is taken off the
    // HSN summary it was sold in. Notes against bills of supply are in neither.
    {
        struct Note
        {
            NoteRow row;
            std::map<double, Sums> byRate;
        };
        std::map<qint64, Note> notes;
        std::vector<std::pair<QString, qint64>> numbers; // for the documents issued
        db.read(
            QStringLiteral("SELECT cn.id, cn.note_number, cn.created_at, cn.total, i.customer_gstin, i.customer_name, "
                           "i.place_of_supply, i.total AS invoice_total, i.bill_of_supply, cni.quantity, cni.taxable, "
                           "cni.cgst, cni.sgst, cni.igst, ii.gst_percentage, ii.hsn_code, ii.unit, ii.product_name "
                           "FROM credit_notes cn JOIN invoices i ON i.id = cn.invoice_id "
                           "JOIN credit_note_items cni ON cni.credit_note_id = cn.id "
                           "JOIN invoice_items ii ON ii.id = cni.invoice_item_id "
                           "WHERE cn.created_at >= ? AND cn.created_at < ? ORDER BY cn.id, cni.id"),
            range, [&](RowCursor &rows) {
                while (rows.step()) {
                    const qint64 noteId = rows.integer(0);
                    if (numbers.empty() || numbers.back().second != noteId)
                        numbers.push_back({rows.text(1), noteId});
                    if (!rows.isNull(8) && rows.integer(8) != 0)
                        continue;
                    const QString ctin = rows.isNull(4) ? QString() : rows.text(4).trimmed().toUpper();
                    const QString place = rows.isNull(6) ? QString() : rows.text(6).trimmed();
                    const QString notePos = Gstin::placeOfSupply(place.isEmpty() ? shopState : place);
                    const bool noteInter = notePos.left(2) != shopState;
                    const bool large = ctin.isEmpty() && noteInter && NumberFormat::toPaisa(rows.real(7)) > kLargeB2c;
                    const double rate = rows.isNull(14) ? 0.0 : rows.real(14);
                    Sums line;
                    line.taxable = NumberFormat::toPaisa(rows.real(10));
                    line.cgst = NumberFormat::toPaisa(rows.real(11));
                    line.sgst = NumberFormat::toPaisa(rows.real(12));
                    line.igst = NumberFormat::toPaisa(rows.real(13));
                    line.value = line.taxable + line.cgst + line.sgst + line.igst;
                    line.quantity = Units::thousandths(rows.real(9));
                    const auto takeOff = [&line](Sums &sums) {
                        sums.taxable -= line.taxable;
                        sums.cgst -= line.cgst;
                        sums.sgst -= line.sgst;
                        sums.igst -= line.igst;
                        sums.value -= line.value;
                        sums.quantity -= line.quantity;
                    };
                    if (!ctin.isEmpty() || large) {
                        Note &note = notes[noteId];
                        note.row.ctin = ctin;
                        note.row.buyer = rows.isNull(5) ? QString() : rows.text(5);
                        note.row.number = rows.text(1);
                        note.row.date = DateTimeText::parse(rows.text(2)).date();
                        note.row.value = NumberFormat::toPaisa(rows.real(3));
                        note.row.pos = notePos;
                        note.row.inter = noteInter;
                        Sums &sums = note.byRate[rate];
                        sums.taxable += line.taxable;
                        sums.cgst += line.cgst;
                        sums.sgst += line.sgst;
                        sums.igst += line.igst;
                    } else {
                        takeOff(byRate[{noteInter, notePos, rate}]);
                    }
                    HsnKey key{rows.isNull(15) ? QString() : rows.text(15).trimmed(), rate,
                               Units::uqc(rows.isNull(16) ? Units::kDefault : rows.text(16))};
                    const auto [at, added] = (ctin.isEmpty() ? byHsn : byHsnB2b).try_emplace(std::move(key));
                    if (added)
                        at->second.name = rows.isNull(17) ? QString() : rows.text(17);
                    takeOff(at->second);
                }
            });
        for (auto &[id, note] : notes) {
            for (const auto &[rate, sums] : note.byRate)
                note.row.items.push_back(
                    {rate, sums.taxable, sums.cgst, sums.sgst, sums.igst, note.row.pos, note.row.inter});
            (note.row.ctin.isEmpty() ? r.cdnur : r.cdnr).push_back(std::move(note.row));
        }
        std::stable_sort(r.cdnr.begin(), r.cdnr.end(),
                         [](const NoteRow &a, const NoteRow &b) { return a.ctin < b.ctin; });
        // The notes' series: numbers in a year's series are counted from the lowest to the highest.
        if (!numbers.empty()) {
            QString low = numbers.front().first, high = low;
            for (const auto &[number, id] : numbers) {
                low = std::min(low, number);
                high = std::max(high, number);
            }
            static const QRegularExpression kTail(QStringLiteral("([0-9]+)$"));
            const qint64 total =
                kTail.match(high).captured(1).toLongLong() - kTail.match(low).captured(1).toLongLong() + 1;
            r.noteSeries.push_back({low, high, total, std::max<qint64>(0, total - qint64(numbers.size()))});
        }
    }
    for (const auto &[key, sums] : byRate) {
        const auto &[isInter, place, rate] = key;
        r.rates.push_back({rate, sums.taxable, sums.cgst, sums.sgst, sums.igst, place, isInter});
    }
    // Invoices in the order made (ids rise as they are recorded), grouped by buyer or place.
    for (auto &[id, single] : singles) {
        for (const auto &[rate, sums] : single.byRate)
            single.row.items.push_back(
                {rate, sums.taxable, sums.cgst, sums.sgst, sums.igst, single.row.pos, single.row.inter});
        (single.row.ctin.isEmpty() ? r.b2cl : r.b2b).push_back(std::move(single.row));
    }
    std::stable_sort(r.b2b.begin(), r.b2b.end(),
                     [](const InvoiceRow &a, const InvoiceRow &b) { return a.ctin < b.ctin; });
    std::stable_sort(r.b2cl.begin(), r.b2cl.end(),
                     [](const InvoiceRow &a, const InvoiceRow &b) { return a.pos < b.pos; });
    const auto hsnRows = [&r](const HsnSums &sums, std::vector<HsnRow> &out) {
        for (const auto &[key, each] : sums) {
            HsnRow row;
            row.hsn = key.code;
            row.rate = key.rate;
            row.uqc = key.uqc;
            row.description = row.hsn.isEmpty() ? QStringLiteral("No HSN code: ") + r.uncodedNames() : each.name;
            row.quantity = each.quantity;
            row.value = each.value;
            row.taxable = each.taxable;
            row.cgst = each.cgst;
            row.sgst = each.sgst;
            row.igst = each.igst;
            out.push_back(row);
        }
        // By code, rate and unit; lines without a code last.
        std::sort(out.begin(), out.end(), [](const HsnRow &a, const HsnRow &b) {
            return std::make_tuple(a.hsn.isEmpty(), std::cref(a.hsn), a.rate, std::cref(a.uqc))
                < std::make_tuple(b.hsn.isEmpty(), std::cref(b.hsn), b.rate, std::cref(b.uqc));
        });
    };
    hsnRows(byHsn, r.hsn);
    hsnRows(byHsnB2b, r.hsnB2b);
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

namespace {

// The offline tool's dates: "05-Nov-2026".
QString csvDate(const QDate &date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("dd-MMM-yyyy"));
}

// The portal's dates: "05-11-2026".
QString jsonDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

// An item's tax as the portal takes it: IGST between states, CGST and SGST within one.
QJsonObject itemDetail(const GstReturn::RateRow &row)
{
    QJsonObject detail{{QStringLiteral("rt"), row.rate}, {QStringLiteral("txval"), rupees(row.taxable)}};
    if (row.inter) {
        detail.insert(QStringLiteral("iamt"), rupees(row.igst));
    } else {
        detail.insert(QStringLiteral("camt"), rupees(row.cgst));
        detail.insert(QStringLiteral("samt"), rupees(row.sgst));
    }
    detail.insert(QStringLiteral("csamt"), 0);
    return detail;
}

QJsonArray items(const GstReturn::InvoiceRow &invoice)
{
    QJsonArray out;
    int num = 0;
    for (const GstReturn::RateRow &row : invoice.items)
        out.append(QJsonObject{{QStringLiteral("num"), ++num}, {QStringLiteral("itm_det"), itemDetail(row)}});
    return out;
}

} // namespace

QByteArray GstReturn::b2bCsv() const
{
    std::vector<QStringList> rows;
    for (const InvoiceRow &invoice : b2b) {
        for (const RateRow &row : invoice.items)
            rows.push_back({invoice.ctin, invoice.buyer, invoice.number, csvDate(invoice.date),
                            NumberFormat::paisaText(invoice.value), invoice.pos, QStringLiteral("N"), QString(),
                            QStringLiteral("Regular B2B"), QString(), rateText(row.rate),
                            NumberFormat::paisaText(row.taxable), QStringLiteral("0.00")});
    }
    return csv({QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"),
                QStringLiteral("Invoice Number"), QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"),
                QStringLiteral("Place Of Supply"), QStringLiteral("Reverse Charge"),
                QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Invoice Type"),
                QStringLiteral("E-Commerce GSTIN"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
                QStringLiteral("Cess Amount")},
               rows);
}

QByteArray GstReturn::cdnrCsv() const
{
    std::vector<QStringList> rows;
    for (const NoteRow &note : cdnr) {
        for (const RateRow &row : note.items)
            rows.push_back({note.ctin, note.buyer, note.number, csvDate(note.date), QStringLiteral("C"), note.pos,
                            QStringLiteral("N"), QStringLiteral("Regular B2B"), NumberFormat::paisaText(note.value),
                            QString(), rateText(row.rate), NumberFormat::paisaText(row.taxable),
                            QStringLiteral("0.00")});
    }
    return csv({QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"),
                QStringLiteral("Note Number"), QStringLiteral("Note Date"), QStringLiteral("Note Type"),
                QStringLiteral("Place Of Supply"), QStringLiteral("Reverse Charge"), QStringLiteral("Note Supply Type"),
                QStringLiteral("Note Value"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"),
                QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount")},
               rows);
}

QByteArray GstReturn::cdnurCsv() const
{
    std::vector<QStringList> rows;
    for (const NoteRow &note : cdnur) {
        for (const RateRow &row : note.items)
            rows.push_back({QStringLiteral("B2CL"), note.number, csvDate(note.date), QStringLiteral("C"), note.pos,
                            NumberFormat::paisaText(note.value), QString(), rateText(row.rate),
                            NumberFormat::paisaText(row.taxable), QStringLiteral("0.00")});
    }
    return csv({QStringLiteral("UR Type"), QStringLiteral("Note Number"), QStringLiteral("Note Date"),
                QStringLiteral("Note Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Note Value"),
                QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
                QStringLiteral("Cess Amount")},
               rows);
}

QByteArray GstReturn::b2clCsv() const
{
    std::vector<QStringList> rows;
    for (const InvoiceRow &invoice : b2cl) {
        for (const RateRow &row : invoice.items)
            rows.push_back({invoice.number, csvDate(invoice.date), NumberFormat::paisaText(invoice.value), invoice.pos,
                            QString(), rateText(row.rate), NumberFormat::paisaText(row.taxable), QStringLiteral("0.00"),
                            QString()});
    }
    return csv({QStringLiteral("Invoice Number"), QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"),
                QStringLiteral("Place Of Supply"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"),
                QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount"), QStringLiteral("E-Commerce GSTIN")},
               rows);
}

QByteArray GstReturn::b2csCsv() const
{
    std::vector<QStringList> rows;
    for (const RateRow &row : rates)
        rows.push_back({QStringLiteral("OE"), row.pos, QString(), rateText(row.rate),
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
                        rateText(row.rate), NumberFormat::paisaText(row.taxable), NumberFormat::paisaText(row.igst),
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
    return hsnCsv(hsnB2b);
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
    for (const Series &each : noteSeries)
        rows.push_back({QStringLiteral("Credit Note"), each.from, each.to, QString::number(each.total),
                        QString::number(each.cancelled)});
    return csv({QStringLiteral("Nature of Document"), QStringLiteral("Sr. No. From"), QStringLiteral("Sr. No. To"),
                QStringLiteral("Total Number"), QStringLiteral("Cancelled")},
               rows);
}

QByteArray GstReturn::json() const
{
    // An invoice as the portal takes it; B2B invoices say their place, B2C large ones are
    // grouped by it.
    const auto bill = [](const InvoiceRow &invoice, bool b2bBill) {
        QJsonObject out{{QStringLiteral("inum"), invoice.number},
                        {QStringLiteral("idt"), jsonDate(invoice.date)},
                        {QStringLiteral("val"), rupees(invoice.value)},
                        {QStringLiteral("itms"), items(invoice)}};
        if (b2bBill) {
            out.insert(QStringLiteral("pos"), invoice.pos.left(2));
            out.insert(QStringLiteral("rchrg"), QStringLiteral("N"));
            out.insert(QStringLiteral("inv_typ"), QStringLiteral("R"));
        }
        return out;
    };
    // Runs of invoices sharing a key (they are sorted by it), each run one entry.
    const auto grouped = [&bill](const std::vector<InvoiceRow> &rows, const QString &keyName, bool b2bBill,
                                 QString (*key)(const InvoiceRow &)) {
        QJsonArray out;
        for (size_t i = 0; i < rows.size();) {
            QJsonArray bills;
            const QString value = key(rows[i]);
            for (; i < rows.size() && key(rows[i]) == value; ++i)
                bills.append(bill(rows[i], b2bBill));
            out.append(QJsonObject{{keyName, value}, {QStringLiteral("inv"), bills}});
        }
        return out;
    };
    const QJsonArray b2bJson =
        grouped(b2b, QStringLiteral("ctin"), true, [](const InvoiceRow &invoice) { return invoice.ctin; });
    const QJsonArray b2clJson =
        grouped(b2cl, QStringLiteral("pos"), false, [](const InvoiceRow &invoice) { return invoice.pos.left(2); });
    QJsonArray b2cs;
    for (const RateRow &row : rates) {
        QJsonObject entry{{QStringLiteral("sply_ty"), row.inter ? QStringLiteral("INTER") : QStringLiteral("INTRA")},
                          {QStringLiteral("typ"), QStringLiteral("OE")},
                          {QStringLiteral("pos"), row.pos.left(2)}};
        const QJsonObject detail = itemDetail(row);
        for (auto it = detail.constBegin(); it != detail.constEnd(); ++it)
            entry.insert(it.key(), it.value());
        b2cs.append(entry);
    }
    // Table 12 in two parts since May 2025; "desc" is the official list's words, which the
    // portal fills in from the code, so only the shop's own description goes.
    const auto hsnJson = [](const std::vector<HsnRow> &hsnRows) {
        QJsonArray out;
        int num = 0;
        for (const HsnRow &row : hsnRows)
            out.append(QJsonObject{{QStringLiteral("num"), ++num},
                                   {QStringLiteral("hsn_sc"), row.hsn},
                                   {QStringLiteral("user_desc"), row.description},
                                   {QStringLiteral("uqc"), row.uqc},
                                   {QStringLiteral("qty"), row.quantityText().toDouble()},
                                   {QStringLiteral("rt"), row.rate},
                                   {QStringLiteral("txval"), rupees(row.taxable)},
                                   {QStringLiteral("iamt"), rupees(row.igst)},
                                   {QStringLiteral("camt"), rupees(row.cgst)},
                                   {QStringLiteral("samt"), rupees(row.sgst)},
                                   {QStringLiteral("csamt"), 0}});
        return out;
    };
    const auto docsOf = [](const std::vector<Series> &all) {
        QJsonArray out;
        int num = 0;
        for (const Series &each : all)
            out.append(QJsonObject{{QStringLiteral("num"), ++num},
                                   {QStringLiteral("from"), each.from},
                                   {QStringLiteral("to"), each.to},
                                   {QStringLiteral("totnum"), double(each.total)},
                                   {QStringLiteral("cancel"), double(each.cancelled)},
                                   {QStringLiteral("net_issue"), double(each.issued())}});
        return out;
    };
    // Credit notes: against invoices to buyers with a GSTIN, and against B2C large invoices.
    const auto note = [](const NoteRow &row) {
        QJsonArray lines;
        int num = 0;
        for (const RateRow &item : row.items)
            lines.append(QJsonObject{{QStringLiteral("num"), ++num}, {QStringLiteral("itm_det"), itemDetail(item)}});
        return QJsonObject{{QStringLiteral("ntty"), QStringLiteral("C")}, {QStringLiteral("nt_num"), row.number},
                           {QStringLiteral("nt_dt"), jsonDate(row.date)}, {QStringLiteral("val"), rupees(row.value)},
                           {QStringLiteral("pos"), row.pos.left(2)},      {QStringLiteral("itms"), lines}};
    };
    QJsonArray cdnrJson;
    for (size_t i = 0; i < cdnr.size();) {
        QJsonArray notes;
        const QString ctin = cdnr[i].ctin;
        for (; i < cdnr.size() && cdnr[i].ctin == ctin; ++i) {
            QJsonObject each = note(cdnr[i]);
            each.insert(QStringLiteral("rchrg"), QStringLiteral("N"));
            each.insert(QStringLiteral("inv_typ"), QStringLiteral("R"));
            notes.append(each);
        }
        cdnrJson.append(QJsonObject{{QStringLiteral("ctin"), ctin}, {QStringLiteral("nt"), notes}});
    }
    QJsonArray cdnurJson;
    for (const NoteRow &row : cdnur) {
        QJsonObject each = note(row);
        each.insert(QStringLiteral("typ"), QStringLiteral("B2CL"));
        cdnurJson.append(each);
    }
    QJsonArray docDet;
    if (!series.empty())
        docDet.append(QJsonObject{{QStringLiteral("doc_num"), 1}, {QStringLiteral("docs"), docsOf(series)}});
    if (!noteSeries.empty())
        docDet.append(QJsonObject{{QStringLiteral("doc_num"), 5}, {QStringLiteral("docs"), docsOf(noteSeries)}});
    QJsonObject root{
        {QStringLiteral("gstin"), gstin},
        {QStringLiteral("fp"), period.returnPeriod()},
        {QStringLiteral("b2cs"), b2cs},
        {QStringLiteral("hsn"),
         QJsonObject{{QStringLiteral("hsn_b2b"), hsnJson(hsnB2b)}, {QStringLiteral("hsn_b2c"), hsnJson(hsn)}}},
    };
    if (!b2bJson.isEmpty())
        root.insert(QStringLiteral("b2b"), b2bJson);
    if (!b2clJson.isEmpty())
        root.insert(QStringLiteral("b2cl"), b2clJson);
    if (!cdnrJson.isEmpty())
        root.insert(QStringLiteral("cdnr"), cdnrJson);
    if (!cdnurJson.isEmpty())
        root.insert(QStringLiteral("cdnur"), cdnurJson);
    if (!docDet.isEmpty())
        root.insert(QStringLiteral("doc_issue"), QJsonObject{{QStringLiteral("doc_det"), docDet}});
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
        {QStringLiteral("b2b.csv"), b2bCsv()},
        {QStringLiteral("b2cl.csv"), b2clCsv()},
        {QStringLiteral("cdnr.csv"), cdnrCsv()},
        {QStringLiteral("cdnur.csv"), cdnurCsv()},
        {QStringLiteral("b2cs.csv"), b2csCsv()},
        {QStringLiteral("hsn(b2b).csv"), hsnB2bCsv()},
        {QStringLiteral("hsn(b2c).csv"), hsnB2cCsv()},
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
    // The single HSN file of the format before May 2025, from an earlier export of the period,
    // would be read as this return's.
    QFile::remove(QDir(folder).filePath(QStringLiteral("hsn.csv")));
    return folder;
}
