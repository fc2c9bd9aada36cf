#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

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
    // The first day after the period.
    QDate end() const { return first.addMonths(months); }
    // The portal's period: the last month as MMYYYY ("122025").
    QString returnPeriod() const;
    // "December 2025", or "October - December 2025" for a quarter.
    QString label() const;
    bool operator==(const GstPeriod &other) const = default;
};

// The shop's GSTR-1 for a period: every sale is to a consumer (the program records no buyer's
// GSTIN), so the return is its B2C (small) supplies by rate, the HSN summary and the invoices
// issued. Amounts are whole paise; each table's rows add up to the period's invoices to the
// paisa (the figures the Reports page shows), a row's share of the rounding going to the rows
// nearest to the next paisa.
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
        QString description;
        double rate = 0;
        qint64 quantity = 0; // in thousandths of the unit
        qint64 value = 0, taxable = 0, cgst = 0, sgst = 0;
        QString uqc = QStringLiteral("NOS"); // the unit's quantity code: NOS, KGS, LTR, ...
        // The quantity as the portal takes it: two decimals, a half away from zero.
        QString quantityText() const;
        bool operator==(const HsnRow &other) const = default;
    };

    QString gstin;
    GstPeriod period;
    QString placeOfSupply; // "23-Madhya Pradesh"
    std::vector<RateRow> rates; // by rate
    std::vector<HsnRow> hsn; // by HSN code, rate and unit; lines without a code last
    QString firstNumber, lastNumber;
    qint64 invoices = 0;
    QStringList withoutHsn; // products sold without an HSN code, in the order first sold
    // The period's figures as the Reports page has them: sums of the invoices (the rows above
    // are sums of the lines; on bills made since the figures are paise, the two agree).
    qint64 cgst = 0, sgst = 0, total = 0;

    // The return of the period, read on the database thread. Throws AppError, saying what is
    // wrong, when the GSTIN is not valid.
    static GstReturn read(DatabaseHelper &database, const GstPeriod &period, const QString &gstin);

    // The offline tool's files (b2cs.csv, hsn.csv, docs.csv) and the portal's JSON return.
    QByteArray b2csCsv() const;
    QByteArray hsnCsv() const;
    QByteArray docsCsv() const;
    QByteArray json() const;
    // The folder the return's files go to inside the chosen one: "GSTR1_<GSTIN>_<MMYYYY>".
    QString folderName() const;
    // Writes the four files into folderName() inside parent, each through a temporary file
    // renamed into place once all four are written; returns the files' folder. Throws AppError.
    QString write(const QString &parent) const;
};
