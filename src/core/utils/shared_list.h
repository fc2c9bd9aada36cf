#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// An immutable list held once and shared: copying it copies a pointer, so states that
// carry a million rows stay cheap to copy and replace.
template <typename T> class SharedList
{
public:
    SharedList() = default;
    explicit SharedList(std::vector<T> items)
        : _items(std::make_shared<const std::vector<T>>(std::move(items)))
    {
    }

    qsizetype size() const { return _items ? qsizetype(_items->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const T &operator[](qsizetype i) const { return (*_items)[size_t(i)]; }
    const T &at(qsizetype i) const { return (*_items)[size_t(i)]; }
    const T &front() const { return _items->front(); }
    const T &back() const { return _items->back(); }
    auto begin() const { return _items ? _items->begin() : empty().begin(); }
    auto end() const { return _items ? _items->end() : empty().end(); }

    // True when both share the same rows (not a comparison of contents).
    bool sharesWith(const SharedList &other) const { return _items == other._items; }

private:
    static const std::vector<T> &empty()
    {
        static const std::vector<T> none;
        return none;
    }

    std::shared_ptr<const std::vector<T>> _items;
};
