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

// The shop's GSTR-1 for a period, in the portal's format since May 2025: every sale is to a
// consumer (the program records no buyer's GSTIN), so the return is its B2C (small) supplies by
// rate, the HSN summary of supplies to consumers (Table 12's B2C part) and the documents
// issued, series by series. Amounts are whole paise; each table's rows add up to the period's
// invoices to the paisa (the figures the Reports page shows).
struct GstReturn
{
    struct RateRow
    {
        double rate = 0;
        qint64 taxable = 0, cgst = 0, sgst = 0;
        bool operator==(const RateRow &other) const = default;
    };
    struct HsnRow
    {
        QString hsn; // empty: the lines sold without an HSN code
        QString description; // the shop's own words for it: the first product's name
        double rate = 0;
        qint64 quantity = 0; // in thousandths of the unit
        qint64 value = 0, taxable = 0, cgst = 0, sgst = 0;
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

    QString gstin;
    GstPeriod period;
    QString placeOfSupply; // "23-Madhya Pradesh"
    std::vector<RateRow> rates; // by rate
    std::vector<HsnRow> hsn; // supplies to consumers by HSN code, rate and unit; lines without a code last
    std::vector<Series> series; // in the order their first invoices were made
    QString firstNumber, lastNumber;
    qint64 invoices = 0;
    std::vector<Uncoded> withoutHsn; // in the order first sold
    // The period's figures as the Reports page has them: sums of the invoices (the rows above
    // are sums of the lines; on bills made since the figures are paise, the two agree).
    qint64 cgst = 0, sgst = 0, total = 0;

    // The return of the period, read on the database thread. Throws AppError, saying what is
    // wrong, when the GSTIN is not valid.
    static GstReturn read(DatabaseHelper &database, const GstPeriod &period, const QString &gstin);

    // The names of the products sold without an HSN code: "Sugar, Salt".
    QString uncodedNames() const;

    // The offline tool's files (b2cs.csv, hsn(b2b).csv, hsn(b2c).csv, docs.csv), their columns
    // in the order of its templates, and the portal's JSON return.
    QByteArray b2csCsv() const;
    QByteArray hsnB2bCsv() const;
    QByteArray hsnB2cCsv() const;
    QByteArray docsCsv() const;
    QByteArray json() const;
    // The folder the return's files go to inside the chosen one: "GSTR1_<GSTIN>_<MMYYYY>".
    QString folderName() const;
    // Writes the five files into folderName() inside parent, each through a temporary file
    // renamed into place once all are written; returns the files' folder. Throws AppError, and
    // writes nothing, while a product was sold without an HSN code: the portal refuses a blank
    // one.
    QString write(const QString &parent) const;
};
