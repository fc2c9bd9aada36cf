#pragma once

#include "core/platform/platform.h"
#include "core/providers/provider.h"

#include <QObject>

#include <map>
#include <memory>
#include <type_traits>

class DatabaseHelper;
class DatabaseThread;

// Holds the program's shared objects: each is built from its provider on first use, kept
// for the run, and rebuilt after invalidate(). Lives on the UI thread.
class ProviderContainer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProviderContainer)

public:
    ProviderContainer(Platform platform, DatabaseThread &databaseThread, DatabaseHelper &database,
                      QObject *parent = nullptr);
    ~ProviderContainer() override;

    const Platform &platform() const { return _platform; }
    DatabaseThread &databaseThread() const { return _databaseThread; }
    DatabaseHelper &database() const { return _database; }

    template <typename T> T &read(const Provider<T> &provider)
    {
        auto it = _objects.find(&provider);
        if (it == _objects.end()) {
            std::unique_ptr<T> object = provider.create(*this);
            it = _objects.emplace(&provider, Entry{object.get(), makeDeleter<T>()}).first;
            object.release();
        }
        return *static_cast<T *>(it->second.object);
    }

    template <typename T> bool contains(const Provider<T> &provider) const { return _objects.count(&provider) != 0; }

    // Drops the object; watchers get a fresh one at once, other readers on their next read.
    template <typename T> void invalidate(const Provider<T> &provider) { invalidateKey(&provider); }

    // Calls onChange on every change of the provided holder (its changed() signal) and
    // when the holder is rebuilt. The holder must be a QObject with a changed() signal.
    template <typename T, typename Slot> void watch(const Provider<T> &provider, QObject *receiver, Slot onChange)
    {
        static_assert(std::is_base_of_v<QObject, T>);
        const auto attach = [this, &provider, receiver, onChange] {
            QObject::connect(&read(provider), &T::changed, receiver, onChange);
        };
        attach();
        connect(this, &ProviderContainer::invalidated, receiver,
                [attach, onChange, key = &provider](const void *which) {
                    if (which != key)
                        return;
                    attach();
                    onChange();
                });
    }

signals:
    void invalidated(const void *provider);

private:
    // Deletes the object, at once or once control returns to the event loop.
    using Deleter = void (*)(void *, bool later);
    struct Entry
    {
        void *object;
        Deleter deleter;
    };

    template <typename T> static Deleter makeDeleter()
    {
        return [](void *object, bool later) {
            auto *typed = static_cast<T *>(object);
            if constexpr (std::is_base_of_v<QObject, T>) {
                if (later) {
                    // The holder may be in the middle of one of its own calls; let it finish.
                    QObject::disconnect(typed, nullptr, nullptr, nullptr);
                    typed->deleteLater();
                    return;
                }
            }
            delete typed;
        };
    }

    void invalidateKey(const void *key);

    Platform _platform;
    DatabaseThread &_databaseThread;
    DatabaseHelper &_database;
    std::map<const void *, Entry> _objects;
};
