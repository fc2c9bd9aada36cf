#pragma once

#include "features/billing/domain/invoice_list.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The invoice history's table over the reports state's invoice list. The keys the filters
// read (lower-cased number and name, year, month) are worked out once per load; a filter
// that only narrows (more typed text) starts from the rows kept before.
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
    // counts as "All"); search: as typed.
    void setFilter(const QString &search, const QString &month, const QString &year);

    const InvoiceList::Ptr &invoices() const { return _invoices; }
    // "All" and the years that have invoices, the latest first.
    const QStringList &yearChoices() const { return _years; }
    // The year the filter applies: the chosen one when it has invoices, else "All".
    QString yearInForce() const { return _yearInForce; }
    // The list index of a shown row.
    qsizetype invoiceAt(int row) const { return _visible[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static const QStringList &monthChoices();

private:
    void refilter(bool narrowing);

    InvoiceList::Ptr _invoices;
    std::vector<QString> _lowerNumber, _lowerName;
    std::vector<quint16> _yearOf;
    std::vector<quint8> _monthOf;
    QStringList _years{QStringLiteral("All")};
    std::vector<qsizetype> _visible;
    QString _search, _month = QStringLiteral("All"), _yearChosen = QStringLiteral("All"),
                     _yearInForce = QStringLiteral("All");
};
