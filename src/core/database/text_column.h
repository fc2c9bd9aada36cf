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

    // Whether text i holds `part`. With asciiCaseless, A to Z in the texts match a to z in
    // `part` (which is then lower-case).
    bool contains(qsizetype i, QByteArrayView part, bool asciiCaseless = false) const
    {
        const QByteArrayView text = utf8(i);
        if (asciiCaseless)
            return std::search(text.begin(), text.end(), part.begin(), part.end(), Caseless{}) != text.end();
        return std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
    }
    // Calls visit(i) once for each text that holds `part` (as contains() finds it), in order:
    // one search through the whole buffer, so that a million texts of which few match cost
    // little more than their bytes.
    template <typename Visit> void forEachContaining(QByteArrayView part, Visit visit, bool asciiCaseless = false) const
    {
        if (part.isEmpty()) {
            for (qsizetype i = 0; i < size(); ++i)
                visit(i);
            return;
        }
        if (asciiCaseless)
            scan(std::boyer_moore_horspool_searcher(part.begin(), part.end(), CaselessHash{}, Caseless{}), part.size(),
                 visit);
        else
            scan(std::boyer_moore_horspool_searcher(part.begin(), part.end()), part.size(), visit);
    }

private:
    static constexpr quint32 kNull = 0x80000000u;

    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
    struct Caseless
    {
        bool operator()(char text, char part) const { return lower(text) == part; }
    };
    struct CaselessHash
    {
        size_t operator()(char c) const { return size_t(uchar(lower(c))); }
    };

    template <typename Searcher, typename Visit>
    void scan(const Searcher &searcher, qsizetype length, Visit &visit) const
    {
        const char *const first = _bytes.data();
        const char *const last = first + _bytes.size();
        const char *at = first;
        qsizetype i = 0;
        while (true) {
            const char *found = std::search(at, last, searcher);
            if (found == last)
                return;
            const auto offset = quint32(found - first);
            // The text the match starts in: the first ending after it (a NULL text ends where
            // it begins, so never after a match). Matches come in order, so the texts are
            // walked once over the whole scan, however many match.
            while ((_ends[size_t(i)] & ~kNull) <= offset)
                ++i;
            const quint32 end = _ends[size_t(i)] & ~kNull;
            if (offset + quint32(length) <= end) {
                visit(i);
                at = first + end; // the next text
            } else {
                at = found + 1; // it runs into the next text: not a match
            }
        }
    }

    std::vector<char> _bytes;
    std::vector<quint32> _ends;
};
