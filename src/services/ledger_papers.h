#pragma once

#include "core/utils/shop_details.h"
#include "services/day_report.h"
#include "shop/customers/customer_book.h"

#include <QByteArray>

#include <vector>

// What a customer is given on paper: the receipt for a payment received, and the statement of
// their account for a period. The same lines show on screen.
namespace LedgerPapers {

// "18 Dec 2026".
QString dateText(const QDateTime &at);
// "+₹750.00" for what raised the balance, "−₹1,000.00" for what lowered it.
QString changeText(const LedgerEntry &entry);
// "18 Dec 2026 · QM/26-27/000001 · Bill on credit".
QString entryText(const LedgerEntry &entry);

std::vector<LinePaper::Line> receiptLines(const Receipt &receipt);
QByteArray receipt(const QString &layoutKey, const Receipt &receipt, const ShopDetails &shop);

// The customer, the period, the opening balance, each entry with its change and the balance
// after it, and the closing balance.
std::vector<LinePaper::Line> statementLines(const Statement &statement);
QByteArray statement(const QString &layoutKey, const Statement &statement, const ShopDetails &shop);

} // namespace LedgerPapers
