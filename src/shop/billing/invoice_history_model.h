#pragma once

#include "shop/billing/invoice_list.h"

#include <QAbstractTableModel>
#include <QStringList>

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
    qsizetype invoiceAt(int row) const { return _all ? row : qsizetype(_visible[size_t(row)]); }

    // Bytes held for the filters.
    size_t memoryUsage() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static const QStringList &monthChoices();

private:
    void addYearsOf(const InvoiceList &list, qsizetype from, qsizetype to);
    void updateYears();
    bool inPeriod(qsizetype row, int year, int month) const;
    std::vector<quint32> filtered(qsizetype rows, bool narrowing) const;
    void refilter(bool narrowing);

    InvoiceList::Ptr _invoices;
    std::set<int, std::greater<>> _yearSet;
    QStringList _years{QStringLiteral("All")};
    std::vector<quint32> _visible; // list rows, in list order, when a filter is in force
    bool _all = true; // no filter: every row is shown
    QString _search, _month = QStringLiteral("All"), _yearChosen = QStringLiteral("All"),
                     _yearInForce = QStringLiteral("All");
};
