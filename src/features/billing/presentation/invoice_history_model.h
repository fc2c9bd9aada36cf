#pragma once

#include "features/billing/domain/invoice_list.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <set>
#include <vector>

// The invoice history's table over the reports state's invoice list. The keys the filters
// read (the lower-cased number and name as one UTF-8 text, year, month) are worked out once
// per load and kept in one buffer; a filter that only narrows (more typed text) starts from
// the rows kept before. Invoices added on top of the list (a sale just recorded) only add
// their own keys and rows.
class InvoiceHistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceHistoryModel)

public:
    enum Column { Number, Customer, Date, Payment, Total, Action, ColumnCount };
    enum Role { RowRole = Qt::UserRole + 1, CashRole };

    explicit InvoiceHistoryModel(QObject *parent = nullptr);

    void setInvoices(InvoiceList::Ptr invoices);
    // month: "All" or "Jan".."Dec"; year: "All" or four digits (a year without invoices
    // counts as "All"); search: as typed. False when the filter is the one in force.
    bool setFilter(const QString &search, const QString &month, const QString &year);

    const InvoiceList::Ptr &invoices() const { return _invoices; }
    // "All" and the years that have invoices, the latest first.
    const QStringList &yearChoices() const { return _years; }
    // The year the filter applies: the chosen one when it has invoices, else "All".
    QString yearInForce() const { return _yearInForce; }
    // The list index of a shown row.
    qsizetype invoiceAt(int row) const { return qsizetype(_visible[size_t(row)]); }

    // Bytes held for the filters.
    size_t memoryUsage() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static const QStringList &monthChoices();

private:
    // The keys are kept oldest first, so that a new invoice's are appended: list row i is
    // key (size - 1 - i).
    size_t keyOf(qsizetype row) const { return size_t(_invoices->size() - 1 - row); }
    void addKeys(qsizetype row);
    void updateYears();
    bool keep(qsizetype row, const QByteArray &needle, int year, int month) const;
    std::vector<quint32> filtered(qsizetype rows, bool narrowing) const;
    void refilter(bool narrowing);

    InvoiceList::Ptr _invoices;
    std::vector<char> _keyBytes; // per row: lower-cased number, name, each ended by a byte UTF-8 never holds
    std::vector<quint32> _keyEnds;
    std::vector<quint16> _yearOf;
    std::vector<quint8> _monthOf;
    std::set<int, std::greater<>> _yearSet;
    QStringList _years{QStringLiteral("All")};
    std::vector<quint32> _visible; // list rows, in list order
    QString _search, _month = QStringLiteral("All"), _yearChosen = QStringLiteral("All"),
                     _yearInForce = QStringLiteral("All");
};
