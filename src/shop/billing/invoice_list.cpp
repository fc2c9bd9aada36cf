#include "shop/billing/invoice_list.h"

#include "core/database/database.h"
#include "core/utils/date_time_text.h"

#include <algorithm>

namespace {

void readText(const RowCursor &statement, int column, TextColumn &into, bool nullable)
{
    if (nullable && statement.isNull(column))
        into.appendNull();
    else
        into.append(statement.utf8(column));
}

// Lower-cased as QString::toLower does; ASCII, which most names are, without making a QString.
void appendLowered(QByteArray &into, QByteArrayView utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        into += QString::fromUtf8(utf8).toLower().toUtf8();
        return;
    }
    for (char c : utf8)
        into += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

QByteArray InvoiceList::searchText(const QString &typed)
{
    return typed.toLower().toUtf8();
}

void InvoiceList::appendNameKey(const TextColumn &names, qsizetype i)
{
    if (names.isNull(i)) {
        _nameKey.appendNull();
        return;
    }
    thread_local QByteArray key;
    key.clear();
    appendLowered(key, names.utf8(i));
    _nameKey.append(key);
}

InvoiceList::Ptr InvoiceList::read(RowCursor &statement, qsizetype expected)
{
    auto list = std::make_shared<InvoiceList>();
    if (expected > 0) {
        const size_t n = size_t(expected);
        InvoiceList &l = *list;
        l._id.reserve(n);
        for (auto *column : {&l._subtotal, &l._cgst, &l._sgst, &l._igst, &l._total})
            column->reserve(n);
        l._paymentMode.reserve(n);
        l._invoiceNumber.reserve(n, n * 17);
        l._createdAt.reserve(n, n * 23);
        // Room for names and phones of a usual length: a buffer grown by copying as it
        // fills costs more than room left unused, whose pages are never touched.
        l._customerName.reserve(n, n * 16);
        l._customerPhone.reserve(n, n * 12);
        l._nameKey.reserve(n, n * 16);
    }
    const int id = statement.column(QStringLiteral("id"));
    const int number = statement.column(QStringLiteral("invoice_number"));
    const int customerId = statement.column(QStringLiteral("customer_id"));
    const int name = statement.column(QStringLiteral("customer_name"));
    const int phone = statement.column(QStringLiteral("customer_phone"));
    const int subtotal = statement.column(QStringLiteral("subtotal"));
    const int cgst = statement.column(QStringLiteral("cgst"));
    const int sgst = statement.column(QStringLiteral("sgst"));
    // Lists read from rows older than IGST have none.
    const auto &names = statement.columnNames();
    const int igst = int(std::find(names.begin(), names.end(), QStringLiteral("igst")) - names.begin());
    const int total = statement.column(QStringLiteral("total"));
    const int mode = statement.column(QStringLiteral("payment_mode"));
    const int created = statement.column(QStringLiteral("created_at"));

    InvoiceList &l = *list;
    QByteArray lastMode;
    quint8 lastModeIndex = 0;
    while (statement.step()) {
        const qsizetype row = qsizetype(l._id.size());
        l._id.push_back(statement.integer(id));
        readText(statement, number, l._invoiceNumber, false);
        if (!statement.isNull(customerId))
            l._customerId.insert(row, statement.integer(customerId));
        readText(statement, name, l._customerName, true);
        readText(statement, phone, l._customerPhone, true);
        l._subtotal.push_back(statement.real(subtotal));
        l._cgst.push_back(statement.real(cgst));
        l._sgst.push_back(statement.real(sgst));
        l._igst.push_back(igst >= int(names.size()) || statement.isNull(igst) ? 0.0 : statement.real(igst));
        l._total.push_back(statement.real(total));

        // Payment modes are a handful of texts: keep each once.
        const QByteArrayView modeText = statement.utf8(mode);
        if (row == 0 || modeText != QByteArrayView(lastMode)) {
            const QString text = QString::fromUtf8(modeText);
            qsizetype index = l._paymentModes.indexOf(text);
            if (index < 0) {
                if (l._paymentModes.size() > 255)
                    throw RowError(QStringLiteral("Too many different payment modes"));
                l._paymentModes.append(text);
                index = l._paymentModes.size() - 1;
            }
            lastMode = modeText.toByteArray();
            lastModeIndex = quint8(index);
        }
        l._paymentMode.push_back(lastModeIndex);
        readText(statement, created, l._createdAt, false);
        l.appendNameKey(l._customerName, row);
    }
    // No shrink_to_fit: copying a million rows again costs more than the spare capacity,
    // whose untouched pages are never resident.
    return list;
}

quint8 InvoiceList::modeIndex(const QString &mode)
{
    qsizetype index = _paymentModes.indexOf(mode);
    if (index < 0) {
        if (_paymentModes.size() > 255)
            throw RowError(QStringLiteral("Too many different payment modes"));
        _paymentModes.append(mode);
        index = _paymentModes.size() - 1;
    }
    return quint8(index);
}

void InvoiceList::append(const Invoice &invoice)
{
    const qsizetype row = own();
    _id.push_back(invoice.id.value_or(0));
    _invoiceNumber.append(invoice.invoiceNumber.toUtf8());
    if (invoice.customerId)
        _customerId.insert(row, *invoice.customerId);
    const auto optionalText = [](TextColumn &column, const std::optional<QString> &text) {
        if (text)
            column.append(text->toUtf8());
        else
            column.appendNull();
    };
    optionalText(_customerName, invoice.customerName);
    optionalText(_customerPhone, invoice.customerPhone);
    _subtotal.push_back(invoice.subtotal);
    _cgst.push_back(invoice.cgst);
    _sgst.push_back(invoice.sgst);
    _igst.push_back(invoice.igst);
    _total.push_back(invoice.total);
    _paymentMode.push_back(modeIndex(invoice.paymentMode));
    _createdAt.append(invoice.createdAtText().toUtf8());
    appendNameKey(_customerName, row);
}

void InvoiceList::appendRowOf(const InvoiceList &other, qsizetype i)
{
    const qsizetype row = own();
    _id.push_back(other._id[size_t(i)]);
    _invoiceNumber.append(other._invoiceNumber.utf8(i));
    if (const auto id = other._customerId.constFind(i); id != other._customerId.cend())
        _customerId.insert(row, *id);
    for (const auto &[from, to] :
         {std::pair{&other._customerName, &_customerName}, std::pair{&other._customerPhone, &_customerPhone}}) {
        if (from->isNull(i))
            to->appendNull();
        else
            to->append(from->utf8(i));
    }
    _subtotal.push_back(other._subtotal[size_t(i)]);
    _cgst.push_back(other._cgst[size_t(i)]);
    _sgst.push_back(other._sgst[size_t(i)]);
    _igst.push_back(other._igst[size_t(i)]);
    _total.push_back(other._total[size_t(i)]);
    _paymentMode.push_back(modeIndex(other._paymentModes[other._paymentMode[size_t(i)]]));
    _createdAt.append(other._createdAt.utf8(i));
    appendNameKey(_customerName, row);
}

InvoiceList::Ptr InvoiceList::withNewest(const Ptr &list, const Invoice &invoice)
{
    auto next = std::make_shared<InvoiceList>();
    next->append(invoice);
    // Only a list read whole is shared: the few invoices added on top of one are copied, so
    // no chain of lists grows sale by sale.
    if (list->_older) {
        for (qsizetype i = 0; i < list->own(); ++i)
            next->appendRowOf(*list, i);
        next->_older = list->_older;
    } else {
        next->_older = list;
    }
    return next;
}

qsizetype InvoiceList::addedOnTop(const Ptr &earlier, const Ptr &later)
{
    if (earlier == later)
        return 0;
    if (!earlier || !later || !later->_older)
        return -1;
    const bool sameBase = later->_older == earlier || (earlier->_older && later->_older == earlier->_older);
    if (!sameBase || later->size() < earlier->size())
        return -1;
    return later->size() - earlier->size();
}

std::optional<qint64> InvoiceList::customerId(qsizetype i) const
{
    if (i >= own())
        return _older->customerId(i - own());
    const auto it = _customerId.constFind(i);
    if (it == _customerId.cend())
        return std::nullopt;
    return *it;
}

QDateTime InvoiceList::createdAt(qsizetype i) const
{
    return DateTimeText::parse(QString::fromUtf8(createdAtText(i)));
}

Invoice InvoiceList::invoice(qsizetype i) const
{
    if (i >= own())
        return _older->invoice(i - own());
    const auto optionalText = [](const TextColumn &column, qsizetype at) -> std::optional<QString> {
        return column.isNull(at) ? std::nullopt : std::optional<QString>(column.text(at));
    };
    Invoice invoice;
    invoice.id = id(i);
    invoice.invoiceNumber = invoiceNumber(i);
    invoice.customerId = customerId(i);
    invoice.customerName = optionalText(_customerName, i);
    invoice.customerPhone = optionalText(_customerPhone, i);
    invoice.subtotal = subtotal(i);
    invoice.cgst = cgst(i);
    invoice.sgst = sgst(i);
    invoice.igst = igst(i);
    invoice.total = total(i);
    invoice.paymentMode = paymentMode(i);
    invoice.createdAt = createdAt(i);
    return invoice;
}

size_t InvoiceList::memoryUsage() const
{
    size_t bytes = _id.capacity() * sizeof(qint64) + _paymentMode.capacity();
    for (const auto *column : {&_subtotal, &_cgst, &_sgst, &_igst, &_total})
        bytes += column->capacity() * sizeof(double);
    for (const auto *column : {&_invoiceNumber, &_customerName, &_customerPhone, &_createdAt, &_nameKey})
        bytes += column->memoryUsage();
    // A shared older list counts once, with whoever read it.
    return bytes + size_t(_customerId.size()) * 32;
}
