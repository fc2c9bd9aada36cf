/*
 * Shows a shared invoice list as a table and filters it by text, month and year. Loading a list
 * builds one search key per invoice, oldest first, while the list itself runs newest first, so row
 * and key numbers mirror each other. A filter change never touches the keys: it only works out
 * again which list rows are visible, and the view's rows are positions in that vector. The keys
 * must therefore match the current list before any filtering starts.
 */
#include "features/billing/presentation/invoice_history_model.h"

#include "core/utils/number_format.h"

#include <QFont>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// Between an invoice's number and its customer's name in a key, and after the name: a byte
// that UTF-8 never holds, so no search matches across the two, nor across two keys.
constexpr char kSeparator = '\xff';
// From this many rows a search goes through the whole key buffer at once.
constexpr qsizetype kWholeSearchFrom = 4096;

// Reads `count` decimal digits at `from`. Text that is too short or holds another character gives
// 0, which the callers take as unknown: "2024-03-15" gives 2024 from (0, 4) and 3 from (5, 2).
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

// Starts with an empty list rather than a null one, because the other methods use _invoices
// without a check.
InvoiceHistoryModel::InvoiceHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , _invoices(std::make_shared<const InvoiceList>())
{
}

// A month's position is its number, "All" being 0 and "Mar" 3; filtered() relies on this order.
const QStringList &InvoiceHistoryModel::monthChoices()
{
    static const QStringList months{QStringLiteral("All"), QStringLiteral("Jan"), QStringLiteral("Feb"),
                                    QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"),
                                    QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"),
                                    QStringLiteral("Dec")};
    return months;
}

// Appends the key of one list row. Keys are found by position, so rows must be added from the
// oldest to the newest, and all the key vectors must grow together.
void InvoiceHistoryModel::addKeys(qsizetype row)
{
    const QByteArray number = _invoices->invoiceNumber(row).toLower().toUtf8();
    const QByteArray name = _invoices->customerName(row).toLower().toUtf8();
    _keyBytes.insert(_keyBytes.end(), number.begin(), number.end());
    _keyBytes.push_back(kSeparator);
    _keyBytes.insert(_keyBytes.end(), name.begin(), name.end());
    _keyBytes.push_back(kSeparator);
    _keyEnds.push_back(quint32(_keyBytes.size()));
    const QByteArrayView created = _invoices->createdAtText(row);
    const auto year = quint16(digits(created, 0, 4));
    _yearOf.push_back(year);
    _monthOf.push_back(quint8(digits(created, 5, 2)));
    // An unreadable year is not offered as a choice; its invoice shows only while the year filter
    // is "All".
    if (year > 0)
        _yearSet.insert(year);
}

// Lists the years again and settles which one applies. The chosen year is remembered even without
// invoices: with "2023" chosen and none from it, "All" is in force until such an invoice arrives.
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
        // A sale joined the list: its keys, and its row when the filter keeps it. The rows
        // below move down by as many, and stay shown as they were.
        _invoices = std::move(invoices);
        // From the lowest added row up to row 0, to keep the keys oldest first. With 3 invoices
        // and 2 added, row 1 becomes key 3 and row 0 key 4, and the older keys stay where they
        // are.
        for (qsizetype row = added - 1; row >= 0; --row)
            addKeys(row);
        const QString yearBefore = _yearInForce;
        updateYears();
        // A new invoice can bring the chosen year into force, which changes the older rows too, so
        // an insert at the top would not be enough.
        if (_yearInForce != yearBefore) {
            beginResetModel();
            refilter(false);
            endResetModel();
            return;
        }
        const std::vector<quint32> top = filtered(added, false);
        // The visible rows are list indexes, so they shift even when the filter hides the new
        // invoices: {0, 2} becomes {1, 3} after one sale, then {0, 1, 3} if that sale is kept.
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
    const qsizetype n = _invoices->size();
    _keyBytes.clear();
    _keyEnds.clear();
    _yearOf.clear();
    _monthOf.clear();
    _yearSet.clear();
    // An estimate of 24 bytes a key, to spare regrowth; longer keys still fit.
    _keyBytes.reserve(size_t(n) * 24);
    _keyEnds.reserve(size_t(n));
    _yearOf.reserve(size_t(n));
    _monthOf.reserve(size_t(n));
    for (qsizetype row = n - 1; row >= 0; --row)
        addKeys(row);
    updateYears();
    refilter(false);
    endResetModel();
}

bool InvoiceHistoryModel::setFilter(const QString &search, const QString &month, const QString &year)
{
    const QString inForce = _years.contains(year) ? year : QStringLiteral("All");
    // With the same month and year, a key that holds the new text also holds the old one when the
    // new contains it. Going from "an" to "ann" can only drop rows, so the visible ones are enough
    // to look through.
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

// Tests one list row against the filter, where a year or month of 0 lets all pass. The number
// comparisons come first, so the text search runs only on rows they leave.
bool InvoiceHistoryModel::keep(qsizetype row, const QByteArray &needle, int year, int month) const
{
    const size_t key = keyOf(row);
    if (year && _yearOf[key] != year)
        return false;
    if (month > 0 && _monthOf[key] != month)
        return false;
    if (needle.isEmpty())
        return true;
    // A key starts where the one before it ends, and the first at 0.
    const size_t begin = key == 0 ? 0 : _keyEnds[key - 1];
    const std::string_view text(_keyBytes.data() + begin, _keyEnds[key] - begin);
    return text.find(std::string_view(needle.constData(), size_t(needle.size()))) != std::string_view::npos;
}

// The rows kept among the first `rows` of the list (all of them when narrowing is false and
// rows is the list's size), in list order.
std::vector<quint32> InvoiceHistoryModel::filtered(qsizetype rows, bool narrowing) const
{
    const QByteArray needle = _search.toLower().toUtf8();
    const int year = _yearInForce == QStringLiteral("All") ? 0 : _yearInForce.toInt();
    const int month = int(monthChoices().indexOf(_month)); // 0 is "All"
    std::vector<quint32> kept;
    if (narrowing) {
        for (quint32 row : _visible)
            if (keep(row, needle, year, month))
                kept.push_back(row);
        return kept;
    }
    if (needle.isEmpty() || rows < qsizetype(kWholeSearchFrom)) {
        kept.reserve(needle.isEmpty() ? size_t(rows) : 0);
        for (qsizetype row = 0; row < rows; ++row)
            if (keep(row, needle, year, month))
                kept.push_back(quint32(row));
        return kept;
    }
    // Many rows: one search through the whole key buffer finds the few that hold the text,
    // rather than a search in each row's key.
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    const char *const first = _keyBytes.data();
    const char *const last = first + _keyBytes.size();
    const char *at = first;
    while (true) {
        const char *found = std::search(at, last, searcher);
        if (found == last)
            break;
        // The first end beyond the match belongs to the key that holds it. With ends {10, 25}, a
        // match at 10 lies in key 1, as an end is one past its key's last byte.
        const size_t key =
            size_t(std::upper_bound(_keyEnds.begin(), _keyEnds.end(), quint32(found - first)) - _keyEnds.begin());
        const qsizetype row = _invoices->size() - 1 - qsizetype(key);
        if ((!year || _yearOf[key] == year) && (month == 0 || _monthOf[key] == month))
            kept.push_back(quint32(row));
        // Skips the rest of the key, so an invoice matching in both number and name is kept once.
        at = first + _keyEnds[key]; // the next key
    }
    // Found oldest first.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Replaces the visible rows without telling the view, so call it between beginResetModel and
// endResetModel.
void InvoiceHistoryModel::refilter(bool narrowing)
{
    _visible = filtered(_invoices->size(), narrowing);
}

// Counts reserved capacity, not just the bytes in use; the invoice list, the year set and the
// strings are left out.
size_t InvoiceHistoryModel::memoryUsage() const
{
    return _keyBytes.capacity() + _keyEnds.capacity() * sizeof(quint32) + _yearOf.capacity() * sizeof(quint16)
        + _monthOf.capacity() + _visible.capacity() * sizeof(quint32);
}

int InvoiceHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_visible.size());
}

int InvoiceHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Goes from the view's row through _visible to the list index, which is also what RowRole returns.
// An invalid index gives an empty value.
QVariant InvoiceHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype i = qsizetype(_visible[size_t(index.row())]);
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
        // Only a null name reads "Walk-in"; an empty one that is not null is shown as it is.
        return name.isNull() ? QStringLiteral("Walk-in") : name;
    }
    case Date:
        // The fixed locale keeps the month names English whatever the system's language, as in "05
        // Mar 2024".
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(list.createdAt(i), QStringLiteral("dd MMM yyyy"));
    case Payment:
        return list.paymentMode(i);
    case Total:
        return QString(QStringLiteral("₹") + NumberFormat::shortestPaisa(list.total(i)));
    // The action column has no text of its own.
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
    // In the order of Column, which indexes it; a new column needs its title here.
    static const char *const titles[] = {"INVOICE #", "CUSTOMER", "DATE", "PAYMENT", "TOTAL", "ACTION"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
