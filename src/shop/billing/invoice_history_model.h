#pragma once

#include "shop/billing/invoice_list.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <QHash>

#include <memory>
#include <set>
#include <vector>

// The invoice history's table over the reports state's invoice list, which holds the search
// keys (lower-cased number and name); the year and month come from each invoice's stored
// date. A filter that only narrows (more typed text) starts from the rows kept before.
// Invoices added on top of the list (a sale just recorded) only add their own rows.
class InvoiceHistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceHistoryModel)

public:
    enum Column { Number, Customer, Date, Payment, Total, Action, ColumnCount };
    enum Role { RowRole = Qt::UserRole + 1, CashRole };

    // What the table lists: invoices, credit notes, or both, newest first.
    enum class Kind { Invoices, CreditNotes, Both };

    explicit InvoiceHistoryModel(QObject *parent = nullptr);

    void setInvoices(InvoiceList::Ptr invoices);
    // The credit notes as history rows (see ReportsRepository::getCreditNoteRows), and
    // "Returned: 1 of 3" by invoice id, shown under an invoice's total.
    void setCreditNotes(InvoiceList::Ptr notes, std::shared_ptr<const QHash<qint64, QString>> returned);
    // False when the kind is the one shown.
    bool setKind(Kind kind);
    Kind kind() const { return _kind; }
    static const QStringList &kindChoices(); // "Invoices", "Credit Notes", "Both", as Kind's order
    // Whether a shown row is a credit note's.
    bool isCreditNote(int row) const;
    // The invoice a shown row is, or for a credit note the invoice it is against (its id only).
    Invoice invoiceOf(int row) const;
    // month: "All" or "Jan".."Dec"; year: "All" or four digits (a year without invoices
    // counts as "All"); search: as typed. False when the filter is the one in force.
    bool setFilter(const QString &search, const QString &month, const QString &year);

    const InvoiceList::Ptr &invoices() const { return _invoices; }
    // "All" and the years that have invoices, the latest first.
    const QStringList &yearChoices() const { return _years; }
    // The year the filter applies: the chosen one when it has invoices, else "All".
    QString yearInForce() const { return _yearInForce; }
    // The list index of a shown row: in invoices(), or for a credit note in the notes' list.
    qsizetype invoiceAt(int row) const { return _all ? row : qsizetype(_visible[size_t(row)] & ~kNoteRow); }

    // Bytes held for the filters.
    size_t memoryUsage() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static const QStringList &monthChoices();

private:
    // A shown row that is a credit note's has this bit set in _visible.
    static constexpr quint32 kNoteRow = 0x80000000u;

    void addYearsOf(const InvoiceList &list, qsizetype from, qsizetype to);
    void updateYears();
    bool inPeriod(const InvoiceList &list, qsizetype row, int year, int month) const;
    std::vector<quint32> filtered(qsizetype rows, bool narrowing) const;
    std::vector<quint32> filteredNotes() const;
    void refilter(bool narrowing);

    InvoiceList::Ptr _invoices;
    InvoiceList::Ptr _notes;
    std::shared_ptr<const QHash<qint64, QString>> _returned;
    Kind _kind = Kind::Invoices;
    std::set<int, std::greater<>> _yearSet;
    QStringList _years{QStringLiteral("All")};
    std::vector<quint32> _visible; // list rows, in list order, when a filter is in force
    bool _all = true; // no filter: every row is shown
    QString _search, _month = QStringLiteral("All"), _yearChosen = QStringLiteral("All"),
                     _yearInForce = QStringLiteral("All");
};
