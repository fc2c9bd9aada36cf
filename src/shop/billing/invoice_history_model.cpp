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
    , _notes(std::make_shared<const InvoiceList>())
    , _returned(std::make_shared<const QHash<qint64, QString>>())
{
}

const QStringList &InvoiceHistoryModel::kindChoices()
{
    static const QStringList kinds{tr("Invoices"), tr("Credit Notes"), tr("Both")};
    return kinds;
}

void InvoiceHistoryModel::setCreditNotes(InvoiceList::Ptr notes, std::shared_ptr<const QHash<qint64, QString>> returned)
{
    if (notes == _notes && returned == _returned)
        return;
    beginResetModel();
    _notes = std::move(notes);
    _returned = std::move(returned);
    addYearsOf(*_notes, 0, _notes->size());
    updateYears();
    refilter(false);
    endResetModel();
}

bool InvoiceHistoryModel::setKind(Kind kind)
{
    if (kind == _kind)
        return false;
    beginResetModel();
    _kind = kind;
    refilter(false);
    endResetModel();
    return true;
}

bool InvoiceHistoryModel::isCreditNote(int row) const
{
    return !_all && (_visible[size_t(row)] & kNoteRow) != 0;
}

Invoice InvoiceHistoryModel::invoiceOf(int row) const
{
    if (!isCreditNote(row))
        return _invoices->invoice(invoiceAt(row));
    Invoice invoice;
    invoice.id = _notes->id(invoiceAt(row));
    return invoice;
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
    if (added > 0 && _kind == Kind::Invoices) {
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
    addYearsOf(*_notes, 0, _notes->size());
    updateYears();
    refilter(false);
    endResetModel();
}

bool InvoiceHistoryModel::setFilter(const QString &search, const QString &month, const QString &year)
{
    const QString inForce = _years.contains(year) ? year : QStringLiteral("All");
    const bool narrowing = _kind == Kind::Invoices && month == _month && inForce == _yearInForce
        && search.toLower().contains(_search.toLower()) && search.size() >= _search.size();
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

bool InvoiceHistoryModel::inPeriod(const InvoiceList &list, qsizetype row, int year, int month) const
{
    if (!year && !month)
        return true;
    const QByteArrayView created = list.createdAtText(row);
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
            if (inPeriod(list, row, year, month) && list.matches(row, needle))
                kept.push_back(row);
        return kept;
    }
    if (needle.isEmpty()) {
        kept.reserve(!year && !month ? size_t(rows) : 0);
        for (qsizetype row = 0; row < rows; ++row)
            if (inPeriod(list, row, year, month))
                kept.push_back(quint32(row));
        return kept;
    }
    if (rows < list.size()) {
        for (qsizetype row = 0; row < rows; ++row)
            if (inPeriod(list, row, year, month) && list.matches(row, needle))
                kept.push_back(quint32(row));
        return kept;
    }
    list.forEachMatch(needle, [&](qsizetype row) {
        if (inPeriod(list, row, year, month))
            kept.push_back(quint32(row));
    });
    return kept;
}

// The credit notes the filter keeps, marked as notes, newest first.
std::vector<quint32> InvoiceHistoryModel::filteredNotes() const
{
    const QByteArray needle = InvoiceList::searchText(_search);
    const int year = _yearInForce == QStringLiteral("All") ? 0 : _yearInForce.toInt();
    const int month = int(monthChoices().indexOf(_month));
    const InvoiceList &list = *_notes;
    std::vector<quint32> kept;
    for (qsizetype row = 0; row < list.size(); ++row)
        if (inPeriod(list, row, year, month) && (needle.isEmpty() || list.matches(row, needle)))
            kept.push_back(quint32(row) | kNoteRow);
    return kept;
}

void InvoiceHistoryModel::refilter(bool narrowing)
{
    // No filter: every row, without a list of them.
    const bool all = _kind == Kind::Invoices && _search.isEmpty() && _month == QStringLiteral("All")
        && _yearInForce == QStringLiteral("All");
    if (_kind == Kind::Invoices)
        _visible = all ? std::vector<quint32>() : filtered(_invoices->size(), narrowing);
    else if (_kind == Kind::CreditNotes)
        _visible = filteredNotes();
    else {
        // Both, newest first: the notes (few) merged into the invoices by their moments.
        const std::vector<quint32> invoices = filtered(_invoices->size(), false);
        const std::vector<quint32> notes = filteredNotes();
        std::vector<quint32> merged;
        merged.reserve(invoices.size() + notes.size());
        std::merge(invoices.begin(), invoices.end(), notes.begin(), notes.end(), std::back_inserter(merged),
                   [this](quint32 a, quint32 b) {
                       const auto when = [this](quint32 row) {
                           return (row & kNoteRow) ? _notes->createdAtText(row & ~kNoteRow)
                                                   : _invoices->createdAtText(row);
                       };
                       return when(a) > when(b);
                   });
        _visible = std::move(merged);
    }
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
    const bool note = isCreditNote(index.row());
    const InvoiceList &list = note ? *_notes : *_invoices;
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
        return note ? tr("Refund %1").arg(list.paymentMode(i)) : QString(list.paymentMode(i));
    case Total: {
        // A credit note's refund goes out; an invoice goods came back against says how much of it.
        if (note)
            return NumberFormat::rupees(list.total(i));
        const QString returned = _returned->value(list.id(i));
        return returned.isEmpty() ? NumberFormat::rupees(list.total(i))
                                  : QString(NumberFormat::rupees(list.total(i)) + QLatin1Char('\n') + returned);
    }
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
