#pragma once

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

// A column of texts (or NULLs) kept as UTF-8 in one buffer: a million short texts cost
// their bytes and one offset each, not a string object each.
class TextColumn
{
public:
    void append(QByteArrayView utf8)
    {
        _bytes.insert(_bytes.end(), utf8.begin(), utf8.end());
        _ends.push_back(quint32(_bytes.size()));
    }
    void appendNull() { _ends.push_back(quint32(_bytes.size()) | kNull); }
    void reserve(size_t count, size_t bytes)
    {
        _ends.reserve(count);
        _bytes.reserve(bytes);
    }

    qsizetype size() const { return qsizetype(_ends.size()); }
    bool isNull(qsizetype i) const { return _ends[size_t(i)] & kNull; }
    QByteArrayView utf8(qsizetype i) const
    {
        const quint32 begin = i == 0 ? 0 : _ends[size_t(i) - 1] & ~kNull;
        const quint32 end = _ends[size_t(i)] & ~kNull;
        return QByteArrayView(_bytes.data() + begin, qsizetype(end - begin));
    }
    // A null QString for NULL.
    QString text(qsizetype i) const { return isNull(i) ? QString() : QString::fromUtf8(utf8(i)); }
    size_t memoryUsage() const { return _bytes.capacity() + _ends.capacity() * sizeof(quint32); }

    // Whether text i holds `part` (bytes compared as they are).
    bool contains(qsizetype i, QByteArrayView part) const
    {
        const QByteArrayView text = utf8(i);
        return std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
    }
    // Calls visit(i) once for each text that holds `part`, in order: one search through the
    // whole buffer, so that a million texts of which few match cost little more than their
    // bytes. `part` must not run from one text into the next: it may not hold `boundary`, a
    // byte that ends every text.
    template <typename Visit> void forEachContaining(QByteArrayView part, Visit visit) const
    {
        if (part.isEmpty()) {
            for (qsizetype i = 0; i < size(); ++i)
                visit(i);
            return;
        }
        const std::boyer_moore_horspool_searcher searcher(part.begin(), part.end());
        const char *const first = _bytes.data();
        const char *const last = first + _bytes.size();
        const char *at = first;
        while (true) {
            const char *found = std::search(at, last, searcher);
            if (found == last)
                return;
            const auto offset = quint32(found - first);
            // The first text ending after the match; NULL flags do not disturb the order of ends
            // among texts that are not NULL, and a NULL text holds nothing to match.
            const auto it = std::upper_bound(_ends.begin(), _ends.end(), offset,
                                             [](quint32 o, quint32 end) { return o < (end & ~kNull); });
            const auto i = qsizetype(it - _ends.begin());
            visit(i);
            at = first + (_ends[size_t(i)] & ~kNull);
        }
    }

private:
    static constexpr quint32 kNull = 0x80000000u;
    std::vector<char> _bytes;
    std::vector<quint32> _ends;
};
