#include "features/billing/presentation/invoice_history_model.h"

#include "core/utils/number_format.h"

#include <QFont>
#include <QLocale>

#include <algorithm>
#include <set>

namespace {

int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

InvoiceHistoryModel::InvoiceHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , _invoices(std::make_shared<const InvoiceList>())
{
}

const QStringList &InvoiceHistoryModel::monthChoices()
{
    static const QStringList months{QStringLiteral("All"), QStringLiteral("Jan"), QStringLiteral("Feb"),
                                    QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"),
                                    QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"),
                                    QStringLiteral("Dec")};
    return months;
}

void InvoiceHistoryModel::setInvoices(InvoiceList::Ptr invoices)
{
    if (invoices == _invoices)
        return;
    beginResetModel();
    _invoices = std::move(invoices);
    const qsizetype n = _invoices->size();
    _lowerNumber.assign(size_t(n), QString());
    _lowerName.assign(size_t(n), QString());
    _yearOf.assign(size_t(n), 0);
    _monthOf.assign(size_t(n), 0);
    std::set<int, std::greater<>> years;
    for (qsizetype i = 0; i < n; ++i) {
        _lowerNumber[size_t(i)] = _invoices->invoiceNumber(i).toLower();
        _lowerName[size_t(i)] = _invoices->customerName(i).toLower();
        const QByteArrayView created = _invoices->createdAtText(i);
        _yearOf[size_t(i)] = quint16(digits(created, 0, 4));
        _monthOf[size_t(i)] = quint8(digits(created, 5, 2));
        if (_yearOf[size_t(i)] > 0)
            years.insert(_yearOf[size_t(i)]);
    }
    _years = QStringList{QStringLiteral("All")};
    for (int year : years)
        _years << QString::number(year).rightJustified(4, QLatin1Char('0'));
    _yearInForce = _years.contains(_yearChosen) ? _yearChosen : QStringLiteral("All");
    refilter(false);
    endResetModel();
}

void InvoiceHistoryModel::setFilter(const QString &search, const QString &month, const QString &year)
{
    const QString inForce = _years.contains(year) ? year : QStringLiteral("All");
    const bool narrowing = month == _month && inForce == _yearInForce && search.toLower().contains(_search.toLower())
        && search.size() >= _search.size();
    if (search == _search && month == _month && year == _yearChosen)
        return;
    beginResetModel();
    _search = search;
    _month = month;
    _yearChosen = year;
    _yearInForce = inForce;
    refilter(narrowing);
    endResetModel();
}

void InvoiceHistoryModel::refilter(bool narrowing)
{
    const QString needle = _search.toLower();
    const int year = _yearInForce == QStringLiteral("All") ? 0 : _yearInForce.toInt();
    const int month = int(monthChoices().indexOf(_month)); // 0 is "All"
    const auto keep = [&](qsizetype i) {
        if (year && _yearOf[size_t(i)] != year)
            return false;
        if (month > 0 && _monthOf[size_t(i)] != month)
            return false;
        return needle.isEmpty() || _lowerName[size_t(i)].contains(needle) || _lowerNumber[size_t(i)].contains(needle);
    };
    std::vector<qsizetype> kept;
    if (narrowing) {
        for (qsizetype i : _visible)
            if (keep(i))
                kept.push_back(i);
    } else {
        kept.reserve(size_t(_invoices->size()));
        for (qsizetype i = 0; i < _invoices->size(); ++i)
            if (keep(i))
                kept.push_back(i);
    }
    _visible = std::move(kept);
}

int InvoiceHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_visible.size());
}

int InvoiceHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InvoiceHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype i = _visible[size_t(index.row())];
    const InvoiceList &list = *_invoices;
    if (role == RowRole)
        return QVariant::fromValue(i);
    if (role == CashRole)
        return list.paymentMode(i) == QStringLiteral("Cash");
    if (role == Qt::FontRole && (index.column() == Number || index.column() == Total)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Number:
        return list.invoiceNumber(i);
    case Customer: {
        const QString name = list.customerName(i);
        return name.isNull() ? QStringLiteral("Walk-in") : name;
    }
    case Date:
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(list.createdAt(i), QStringLiteral("dd MMM yyyy"));
    case Payment:
        return list.paymentMode(i);
    case Total:
        return QString(QStringLiteral("₹") + NumberFormat::shortestPaisa(list.total(i)));
    case Action:
    case ColumnCount:
        break;
    }
    return {};
}

QVariant InvoiceHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"INVOICE #", "CUSTOMER", "DATE", "PAYMENT", "TOTAL", "ACTION"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
