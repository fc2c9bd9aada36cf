#pragma once

#include "core/database/row.h"
#include "core/database/text_column.h"
#include "shop/billing/invoice_model.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class RowCursor;

// Invoice rows (the invoices table's columns, no lines), held in columns so that a
// million of them load fast and stay small. Immutable once read; share it as
// InvoiceList::Ptr. Values are read strictly: a value of the wrong kind ends the read.
//
// A sale recorded since the read joins the list without copying it: withNewest makes a list
// holding the new invoices itself and sharing every older row with the list read.
class InvoiceList
{
public:
    using Ptr = std::shared_ptr<const InvoiceList>;

    // The invoices' columns the list holds, for a statement to select: only these, so that a
    // shop server sends no more than is kept.
    static QString columns()
    {
        return QStringLiteral("id, invoice_number, customer_id, customer_name, customer_phone, subtotal, cgst, sgst, "
                              "igst, total, payment_mode, created_at");
    }
    // Reads every remaining row of the statement, which must select those columns (an igst
    // may be missing: rows older than it read none).
    // `expected` rows are made room for at once (a guess is fine).
    static Ptr read(RowCursor &statement, qsizetype expected = 0);
    // The list with the invoice (recorded, so with its id) first, then every row of `list`.
    static Ptr withNewest(const Ptr &list, const Invoice &invoice);
    // How many rows `later` has on top of every row of `earlier`, when it is `earlier` with
    // newer invoices added by withNewest (0 for the same list); -1 when it is another list.
    static qsizetype addedOnTop(const Ptr &earlier, const Ptr &later);

    qsizetype size() const { return own() + (_older ? _older->size() : 0); }
    bool isEmpty() const { return size() == 0; }

    qint64 id(qsizetype i) const { return i < own() ? _id[size_t(i)] : _older->id(i - own()); }
    QString invoiceNumber(qsizetype i) const
    {
        return i < own() ? _invoiceNumber.text(i) : _older->invoiceNumber(i - own());
    }
    std::optional<qint64> customerId(qsizetype i) const;
    // Null when the column is NULL.
    QString customerName(qsizetype i) const
    {
        return i < own() ? _customerName.text(i) : _older->customerName(i - own());
    }
    QString customerPhone(qsizetype i) const
    {
        return i < own() ? _customerPhone.text(i) : _older->customerPhone(i - own());
    }
    double subtotal(qsizetype i) const { return i < own() ? _subtotal[size_t(i)] : _older->subtotal(i - own()); }
    double cgst(qsizetype i) const { return i < own() ? _cgst[size_t(i)] : _older->cgst(i - own()); }
    double sgst(qsizetype i) const { return i < own() ? _sgst[size_t(i)] : _older->sgst(i - own()); }
    double igst(qsizetype i) const { return i < own() ? _igst[size_t(i)] : _older->igst(i - own()); }
    double total(qsizetype i) const { return i < own() ? _total[size_t(i)] : _older->total(i - own()); }
    const QString &paymentMode(qsizetype i) const
    {
        return i < own() ? _paymentModes[_paymentMode[size_t(i)]] : _older->paymentMode(i - own());
    }
    // The stored text, e.g. "2025-12-14T21:05:00.000"; its leading "yyyy-MM-dd" is the day.
    QByteArrayView createdAtText(qsizetype i) const
    {
        return i < own() ? _createdAt.utf8(i) : _older->createdAtText(i - own());
    }
    QDateTime createdAt(qsizetype i) const;

    // One invoice, without its lines.
    Invoice invoice(qsizetype i) const;

    // What a search of the invoices looks for: the typed text, lower-cased, as UTF-8.
    static QByteArray searchText(const QString &typed);
    // Whether invoice i's number (its letters A to Z taken as lower-case) or its customer's
    // name (lower-cased) holds the search text.
    bool matches(qsizetype i, QByteArrayView search) const
    {
        if (i >= own())
            return _older->matches(i - own(), search);
        return _invoiceNumber.contains(i, search, true) || _nameKey.contains(i, search);
    }
    // Calls visit(i) for every invoice that matches, in list order; a search of each list's
    // numbers and names at once, not of each invoice's.
    template <typename Visit> void forEachMatch(QByteArrayView search, Visit visit) const
    {
        forEachOwnMatch(search, visit, 0);
        // An older list holds only its own rows (withNewest never stacks lists).
        if (_older)
            _older->forEachOwnMatch(search, visit, own());
    }

    // Bytes held by the columns.
    size_t memoryUsage() const;

private:
    // Rows held by this list's own columns; the rest are _older's.
    qsizetype own() const { return qsizetype(_id.size()); }
    void append(const Invoice &invoice);
    void appendNameKey(const TextColumn &names, qsizetype i);
    template <typename Visit> void forEachOwnMatch(QByteArrayView search, Visit &visit, qsizetype offset) const
    {
        // Both searches find rows in order: the names' (usually few) are merged into the
        // numbers' as they come.
        std::vector<qsizetype> byName;
        _nameKey.forEachContaining(search, [&](qsizetype i) { byName.push_back(i); });
        auto next = byName.cbegin();
        _invoiceNumber.forEachContaining(
            search,
            [&](qsizetype i) {
                for (; next != byName.cend() && *next <= i; ++next) {
                    if (*next < i)
                        visit(*next + offset);
                }
                visit(i + offset);
            },
            true);
        for (; next != byName.cend(); ++next)
            visit(*next + offset);
    }
    void appendRowOf(const InvoiceList &other, qsizetype i);
    quint8 modeIndex(const QString &mode);

    std::vector<qint64> _id;
    TextColumn _invoiceNumber;
    QHash<qsizetype, qint64> _customerId; // rarely set: only the rows that have one
    TextColumn _customerName;
    TextColumn _customerPhone;
    std::vector<double> _subtotal, _cgst, _sgst, _igst, _total;
    std::vector<quint8> _paymentMode; // index into _paymentModes
    QStringList _paymentModes;
    TextColumn _createdAt;
    // Per invoice: its customer's name lower-cased, for searches (NULL for none).
    TextColumn _nameKey;
    Ptr _older; // the rows after this list's own, shared
};
