#include "shop/billing/invoice_history_model.h"

#include "core/utils/number_format.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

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

void InvoiceHistoryModel::addYearsOf(const InvoiceList &list, qsizetype from, qsizetype to)
{
    // The list is newest first: a year's invoices lie together, so a row of the year just
    // seen is passed over quickly.
    int last = -1;
    for (qsizetype row = from; row < to; ++row) {
        const int year = digits(list.createdAtText(row), 0, 4);
        if (year != last && year > 0)
            _yearSet.insert(year);
        last = year;
    }
}

void InvoiceHistoryModel::updateYears()
{
    _years = QStringList{QStringLiteral("All")};
    for (int year : _yearSet)
        _years << QString::number(year).rightJustified(4, QLatin1Char('0'));
    _yearInForce = _years.contains(_yearChosen) ? _yearChosen : QStringLiteral("All");
}

void InvoiceHistoryModel::setInvoices(InvoiceList::Ptr invoices)
{
    if (invoices == _invoices)
        return;
    const qsizetype added = InvoiceList::addedOnTop(_invoices, invoices);
    if (added > 0) {
        // A sale joined the list: its row, when the filter keeps it. The rows below move down
        // by as many, and stay shown as they were.
        addYearsOf(*invoices, 0, added);
        const QString yearBefore = _yearInForce;
        updateYears();
        if (_yearInForce != yearBefore) {
            beginResetModel();
            _invoices = std::move(invoices);
            refilter(false);
            endResetModel();
            return;
        }
        if (_all) {
            beginInsertRows({}, 0, int(added) - 1);
            _invoices = std::move(invoices);
            endInsertRows();
            return;
        }
        _invoices = std::move(invoices);
        const std::vector<quint32> top = filtered(added, false);
        for (quint32 &row : _visible)
            row += quint32(added);
        if (!top.empty()) {
            beginInsertRows({}, 0, int(top.size()) - 1);
            _visible.insert(_visible.begin(), top.begin(), top.end());
            endInsertRows();
        }
        return;
    }
    beginResetModel();
    _invoices = std::move(invoices);
    _yearSet.clear();
    addYearsOf(*_invoices, 0, _invoices->size());
    updateYears();
    refilter(false);
    endResetModel();
}

bool InvoiceHistoryModel::setFilter(const QString &search, const QString &month, const QString &year)
{
    const QString inForce = _years.contains(year) ? year : QStringLiteral("All");
    const bool narrowing = month == _month && inForce == _yearInForce && search.toLower().contains(_search.toLower())
        && search.size() >= _search.size();
    if (search == _search && month == _month && year == _yearChosen)
        return false;
    beginResetModel();
    _search = search;
    _month = month;
    _yearChosen = year;
    _yearInForce = inForce;
    refilter(narrowing);
    endResetModel();
    return true;
}

bool InvoiceHistoryModel::inPeriod(qsizetype row, int year, int month) const
{
    if (!year && !month)
        return true;
    const QByteArrayView created = _invoices->createdAtText(row);
    return (!year || digits(created, 0, 4) == year) && (!month || digits(created, 5, 2) == month);
}

// The rows kept among the first `rows` of the list (all of them when narrowing is false and
// rows is the list's size), in list order.
std::vector<quint32> InvoiceHistoryModel::filtered(qsizetype rows, bool narrowing) const
{
    const QByteArray needle = InvoiceList::searchText(_search);
    const int year = _yearInForce == QStringLiteral("All") ? 0 : _yearInForce.toInt();
    const int month = int(monthChoices().indexOf(_month)); // 0 is "All"
    const InvoiceList &list = *_invoices;
    std::vector<quint32> kept;
    if (narrowing && !_all) {
        for (quint32 row : _visible)
            if (inPeriod(row, year, month) && list.matches(row, needle))
                kept.push_back(row);
        return kept;
    }
    if (needle.isEmpty()) {
        kept.reserve(!year && !month ? size_t(rows) : 0);
        for (qsizetype row = 0; row < rows; ++row)
            if (inPeriod(row, year, month))
                kept.push_back(quint32(row));
        return kept;
    }
    if (rows < list.size()) {
        for (qsizetype row = 0; row < rows; ++row)
            if (inPeriod(row, year, month) && list.matches(row, needle))
                kept.push_back(quint32(row));
        return kept;
    }
    list.forEachMatch(needle, [&](qsizetype row) {
        if (inPeriod(row, year, month))
            kept.push_back(quint32(row));
    });
    return kept;
}

void InvoiceHistoryModel::refilter(bool narrowing)
{
    // No filter: every row, without a list of them.
    const bool all = _search.isEmpty() && _month == QStringLiteral("All") && _yearInForce == QStringLiteral("All");
    _visible = all ? std::vector<quint32>() : filtered(_invoices->size(), narrowing);
    _all = all;
}

size_t InvoiceHistoryModel::memoryUsage() const
{
    return _visible.capacity() * sizeof(quint32);
}

int InvoiceHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_all ? _invoices->size() : qsizetype(_visible.size()));
}

int InvoiceHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InvoiceHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype i = invoiceAt(index.row());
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
        return name.trimmed().isEmpty() ? tr("Walk-in Customer") : name;
    }
    case Date:
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(list.createdAt(i), QStringLiteral("dd MMM yyyy"));
    case Payment:
        return list.paymentMode(i);
    case Total:
        return NumberFormat::rupees(list.total(i));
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
