/*
 * Turns a customer's ledger records into the lines of a payment receipt and of a statement of
 * account. receiptLines and statementLines build the rows, headings and totals in printing order,
 * sharing addCustomer and the small text helpers for dates and amounts. receipt and statement pass
 * those lines to LinePaper::document with the document's own title and texts. Amounts are in paise
 * until money words them, and balances are taken from the record rather than worked out here.
 */
#include "services/ledger_papers.h"

#include "core/utils/number_format.h"

#include <QLocale>

namespace {

using Line = LinePaper::Line;

QString money(qint64 paise)
{
    return NumberFormat::rupeesFromPaisa(paise);
}

// A balance with what it means: "₹750.00 due", "₹20.00 paid in advance", "Nothing due".
QString balanceText(qint64 paise)
{
    // Above zero the customer owes the shop, below zero they have paid ahead: 75000 reads as due,
    // -2000 as an advance.
    if (paise > 0)
        return money(paise) + QStringLiteral(" due");
    // Negated first, since the words carry the direction: -2000 is printed as 2000 paise, without
    // a minus sign.
    if (paise < 0)
        return money(-paise) + QStringLiteral(" paid in advance");
    return QStringLiteral("Nothing due");
}

void addCustomer(std::vector<Line> &lines, const Customer &customer)
{
    lines.push_back({Line::Kind::Row, QStringLiteral("Customer"), customer.name});
    lines.push_back({Line::Kind::Row, QStringLiteral("Phone"), customer.phone});
    if (!customer.gstin.isEmpty())
        lines.push_back({Line::Kind::Row, QStringLiteral("GSTIN"), customer.gstin});
}

} // namespace

namespace LedgerPapers {

QString dateText(const QDateTime &at)
{
    return QLocale(QLocale::English, QLocale::India).toString(at.date(), QStringLiteral("d MMM yyyy"));
}

QString changeText(const LedgerEntry &entry)
{
    // A debit raises the balance and a credit lowers it: debit 0 and credit 100000 give -100000,
    // shown as a minus and ₹1,000.00. Equal sides give a plus and zero.
    const qint64 change = entry.debit - entry.credit;
    // The sign held to its amount: a line never breaks between them.
    return (change < 0 ? QStringLiteral("−\u2060") : QStringLiteral("+\u2060")) + money(change < 0 ? -change : change);
}

QString entryText(const LedgerEntry &entry)
{
    QStringList parts{dateText(entry.at)};
    // Without a number the part is left out, so the joined text has no empty place between two
    // dots.
    if (!entry.number.isEmpty())
        parts << entry.number;
    parts << entry.details;
    return parts.join(QStringLiteral(" · "));
}

std::vector<Line> receiptLines(const Receipt &r)
{
    std::vector<Line> lines{
        {Line::Kind::Row, QStringLiteral("Receipt No."), r.number},
        {Line::Kind::Row, QStringLiteral("Date"),
         QLocale(QLocale::English, QLocale::India).toString(r.createdAt, QStringLiteral("d MMM yyyy, h:mm AP"))},
    };
    // Only the id, name and phone come from the receipt; the other fields stay empty, so
    // addCustomer writes no GSTIN row here.
    addCustomer(lines, Customer{r.customerId, r.customerName, r.customerPhone, {}, {}, {}});
    lines.push_back({Line::Kind::Row, QStringLiteral("Paid by"), r.mode});
    if (!r.note.isEmpty())
        lines.push_back({Line::Kind::Row, QStringLiteral("Note"), r.note});
    // Both balances are the receipt's own figures, so they agree with the amount only if the
    // caller filled in all three consistently.
    lines.push_back({Line::Kind::Row, QStringLiteral("Balance before"), balanceText(r.balanceBefore)});
    lines.push_back({Line::Kind::Total, QStringLiteral("Amount received"), money(r.amount)});
    lines.push_back({Line::Kind::Total, QStringLiteral("Balance now"), balanceText(r.balanceAfter)});
    return lines;
}

QByteArray receipt(const QString &layoutKey, const Receipt &r, const ShopDetails &shop)
{
    return LinePaper::document(layoutKey, shop, QStringLiteral("Payment Receipt"), receiptLines(r),
                               QStringLiteral("Received by: ____________"), QStringLiteral("Receipt ") + r.number);
}

std::vector<Line> statementLines(const Statement &s)
{
    std::vector<Line> lines;
    addCustomer(lines, s.account.customer);
    const QLocale india(QLocale::English, QLocale::India);
    lines.push_back({Line::Kind::Row, QStringLiteral("Period"),
                     india.toString(s.from, QStringLiteral("d MMM yyyy")) + QStringLiteral(" to ")
                         + india.toString(s.to, QStringLiteral("d MMM yyyy"))});
    // Tests whether a limit is set, not its size: a limit of zero still gets its row.
    if (s.account.creditLimit)
        lines.push_back({Line::Kind::Row, QStringLiteral("Credit limit"), money(*s.account.creditLimit)});
    lines.push_back({Line::Kind::Total, QStringLiteral("Opening balance"), money(s.opening)});
    lines.push_back({Line::Kind::Heading, QStringLiteral("Entries: the change, then the balance after it"), {}});
    // Keeps the heading from standing over nothing when the period has no entries.
    if (s.entries.empty())
        lines.push_back({Line::Kind::Row, QStringLiteral("Nothing in this period"), {}});
    for (const LedgerEntry &entry : s.entries)
        lines.push_back(
            {Line::Kind::Row, entryText(entry) + QStringLiteral(": ") + changeText(entry), money(entry.balance)});
    lines.push_back({Line::Kind::Total, QStringLiteral("Closing balance"), money(s.closing)});
    return lines;
}

QByteArray statement(const QString &layoutKey, const Statement &s, const ShopDetails &shop)
{
    return LinePaper::document(layoutKey, shop, QStringLiteral("Statement of Account"), statementLines(s),
                               QStringLiteral("Closing balance: ") + balanceText(s.closing),
                               QStringLiteral("Statement of ") + s.account.customer.name);
}

} // namespace LedgerPapers
