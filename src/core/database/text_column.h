#pragma once

#include <QByteArrayView>
#include <QString>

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

private:
    static constexpr quint32 kNull = 0x80000000u;
    std::vector<char> _bytes;
    std::vector<quint32> _ends;
};
