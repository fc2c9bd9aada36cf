#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DatabaseHelper;

// A return period: one calendar month, or a quarter of three.
struct GstPeriod
{
    QDate first; // the first day
    int months = 1; // 1 or 3

    static GstPeriod month(const QDate &day);
    // The quarter (April-June, July-September, October-December, January-March) holding the day.
    static GstPeriod quarter(const QDate &day);
    // "2026-11" is November 2026; "2026-Q3" the third quarter of the financial year that
    // begins in 2026 (Q1 April-June, Q2 July-September, Q3 October-December, Q4 January-March
    // 2027). Nothing, with the reason in why, for anything else.
    static std::optional<GstPeriod> parse(const QString &text, QString *why);
    // The first day after the period.
    QDate end() const { return first.addMonths(months); }
    // The portal's period: the last month as MMYYYY ("122025").
    QString returnPeriod() const;
    // "December 2025", or "October - December 2025" for a quarter.
    QString label() const;
    bool operator==(const GstPeriod &other) const = default;
};

// The shop's GSTR-1 for a period, in the portal's format since May 2025: invoices to buyers
// with a GSTIN one by one (B2B), invoices to consumers in another state above a lakh one by one
// (B2C large), the other supplies to consumers by place of supply and rate (B2C small), the HSN
// summary in its B2B and B2C parts, and the documents issued, series by series. Bills of supply
// made under the composition scheme charge no tax and are in no table but the documents issued.
// Amounts are whole paise; each table's rows add up to the lines' figures to the paisa (the
// figures the bills printed).
struct GstReturn
{
    // Above this invoice value (in paise) a supply to a consumer in another state is reported
    // invoice by invoice: one lakh rupees since 1 August 2024 (Rule 59(4), Notification 12/2024).
    static constexpr qint64 kLargeB2c = 1'00'000'00;

    // The tax at one rate: a B2C small row (with its place of supply) or an invoice's item.
    struct RateRow
    {
        double rate = 0;
        qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
        QString pos; // the place of supply, "27-Maharashtra"
        bool inter = false; // supplied to another state: IGST
        bool operator==(const RateRow &other) const = default;
    };
    // An invoice reported on its own: to a buyer with a GSTIN, or a large one to another state.
    struct InvoiceRow
    {
        QString ctin; // the buyer's GSTIN; empty for B2C large
        QString buyer; // their name as printed
        QString number;
        QDate date;
        qint64 value = 0; // the bill's grand total
        QString pos; // "27-Maharashtra"
        bool inter = false;
        std::vector<RateRow> items; // by rate
        bool operator==(const InvoiceRow &other) const = default;
    };
    struct HsnRow
    {
        QString hsn; // empty: the lines sold without an HSN code
        QString description; // the shop's own words for it: the first product's name
        double rate = 0;
        qint64 quantity = 0; // in thousandths of the unit
        qint64 value = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0;
        QString uqc = QStringLiteral("NOS"); // the unit's quantity code: NOS, KGS, LTR, ...
        // The quantity as the portal takes it: two decimals, a half away from zero.
        QString quantityText() const;
        bool operator==(const HsnRow &other) const = default;
    };
    // A product sold in the period on a line without an HSN code.
    struct Uncoded
    {
        qint64 productId = 0;
        QString name; // as the line has it
        bool operator==(const Uncoded &other) const = default;
    };
    // One series of invoice numbers in the period: "QM/26-27/000001" to "QM/26-27/000310", or
    // the older "INV-" numbers, which have no serial to count gaps by.
    struct Series
    {
        QString from, to;
        qint64 total = 0; // every number from the first to the last
        qint64 cancelled = 0; // numbers in that range no invoice holds
        qint64 issued() const { return total - cancelled; }
        bool operator==(const Series &other) const = default;
    };

    // A credit note reported on its own: against an invoice to a buyer with a GSTIN (cdnr), or
    // against a B2C large invoice (cdnur). Notes against other invoices to consumers are netted
    // into the B2C small rows and the HSN summary instead.
    struct NoteRow
    {
        QString ctin; // the buyer's GSTIN; empty for cdnur
        QString buyer;
        QString number;
        QDate date;
        qint64 value = 0; // the note's total
        QString pos;
        bool inter = false;
        std::vector<RateRow> items; // by rate
        bool operator==(const NoteRow &other) const = default;
    };

    QString gstin;
    GstPeriod period;
    QString placeOfSupply; // the shop's state, "23-Madhya Pradesh"
    std::vector<InvoiceRow> b2b; // by buyer's GSTIN, then in the order made
    std::vector<InvoiceRow> b2cl; // by place of supply, then in the order made
    std::vector<RateRow> rates; // B2C small: within the state first, then by place of supply and rate
    std::vector<HsnRow> hsnB2b; // supplies to buyers with a GSTIN by HSN code, rate and unit
    std::vector<HsnRow> hsn; // supplies to consumers by HSN code, rate and unit; lines without a code last
    std::vector<Series> series; // in the order their first invoices were made
    std::vector<NoteRow> cdnr; // by buyer's GSTIN, then in the order issued
    std::vector<NoteRow> cdnur; // in the order issued
    std::vector<Series> noteSeries; // the credit notes' series
    QString firstNumber, lastNumber;
    qint64 invoices = 0;
    qint64 billsOfSupply = 0; // of the invoices, those made under the composition scheme
    std::vector<Uncoded> withoutHsn; // in the order first sold
    // The period's figures as the Reports page has them: sums of the invoices (the rows above
    // are sums of the lines; on bills made since the figures are paise, the two agree).
    qint64 cgst = 0, sgst = 0, igst = 0, total = 0;

    // The return of the period, read on the database thread. Throws AppError, saying what is
    // wrong, when the GSTIN is not valid.
    static GstReturn read(DatabaseHelper &database, const GstPeriod &period, const QString &gstin);

    // The names of the products sold without an HSN code: "Sugar, Salt".
    QString uncodedNames() const;

    // The offline tool's files (b2b.csv, b2cl.csv, cdnr.csv, cdnur.csv, b2cs.csv, hsn(b2b).csv,
    // hsn(b2c).csv, docs.csv), their columns in the order of its templates, and the portal's
    // JSON return.
    QByteArray b2bCsv() const;
    QByteArray cdnrCsv() const;
    QByteArray cdnurCsv() const;
    QByteArray b2clCsv() const;
    QByteArray b2csCsv() const;
    QByteArray hsnB2bCsv() const;
    QByteArray hsnB2cCsv() const;
    QByteArray docsCsv() const;
    QByteArray json() const;
    // The folder the return's files go to inside the chosen one: "GSTR1_<GSTIN>_<MMYYYY>".
    QString folderName() const;
    // Writes the nine files into folderName() inside parent, each through a temporary file
    // renamed into place once all are written; returns the files' folder. Throws AppError, and
    // writes nothing, while a product was sold without an HSN code: the portal refuses a blank
    // one.
    QString write(const QString &parent) const;
};
