#pragma once

#include "core/database/row.h"
#include "core/database/text_column.h"
#include "features/billing/domain/invoice_model.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class SqlStatement;

// Invoice rows (the invoices table's columns, no lines), held in columns so that a
// million of them load fast and stay small. Immutable once read; share it as
// InvoiceList::Ptr. Values are read strictly: a value of the wrong kind ends the read.
class InvoiceList
{
public:
    using Ptr = std::shared_ptr<const InvoiceList>;

    // Reads every remaining row of the statement, which must select the invoices columns.
    // `expected` rows are made room for at once (a guess is fine).
    static Ptr read(SqlStatement &statement, qsizetype expected = 0);

    qsizetype size() const { return qsizetype(_id.size()); }
    bool isEmpty() const { return _id.empty(); }

    qint64 id(qsizetype i) const { return _id[size_t(i)]; }
    QString invoiceNumber(qsizetype i) const { return _invoiceNumber.text(i); }
    std::optional<qint64> customerId(qsizetype i) const;
    // Null when the column is NULL.
    QString customerName(qsizetype i) const { return _customerName.text(i); }
    QString customerPhone(qsizetype i) const { return _customerPhone.text(i); }
    double subtotal(qsizetype i) const { return _subtotal[size_t(i)]; }
    double cgst(qsizetype i) const { return _cgst[size_t(i)]; }
    double sgst(qsizetype i) const { return _sgst[size_t(i)]; }
    double total(qsizetype i) const { return _total[size_t(i)]; }
    const QString &paymentMode(qsizetype i) const { return _paymentModes[_paymentMode[size_t(i)]]; }
    // The stored text, e.g. "2025-12-14T21:05:00.000"; its leading "yyyy-MM-dd" is the day.
    QByteArrayView createdAtText(qsizetype i) const { return _createdAt.utf8(i); }
    QDateTime createdAt(qsizetype i) const;

    // One invoice, without its lines.
    Invoice invoice(qsizetype i) const;

    // Bytes held by the columns.
    size_t memoryUsage() const;

private:
    std::vector<qint64> _id;
    TextColumn _invoiceNumber;
    QHash<qsizetype, qint64> _customerId; // rarely set: only the rows that have one
    TextColumn _customerName;
    TextColumn _customerPhone;
    std::vector<double> _subtotal, _cgst, _sgst, _total;
    std::vector<quint8> _paymentMode; // index into _paymentModes
    QStringList _paymentModes;
    TextColumn _createdAt;
};
