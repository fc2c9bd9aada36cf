#pragma once

#include "core/platform/platform.h"
#include "core/providers/provider.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class DatabaseHelper;
class DatabaseThread;
class QWidget;

// Holds the program's shared objects: each is built from its provider on first use, kept
// for the run, and rebuilt after invalidate(). Lives on the UI thread.
//
// Objects are shared: a job that must outlive an invalidation keeps its own reference
// (share()), so nothing it points at is freed under it. QObject holders are deleted
// from the event loop, never in the middle of one of their own calls.
class ProviderContainer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProviderContainer)

public:
    ProviderContainer(Platform platform, DatabaseThread &databaseThread, DatabaseHelper &database,
                      QObject *parent = nullptr);
    // Drains the database thread, then destroys the objects in reverse order of creation.
    ~ProviderContainer() override;

    const Platform &platform() const { return _platform; }
    DatabaseThread &databaseThread() const { return _databaseThread; }
    DatabaseHelper &database() const { return _database; }

    // The window that system dialogs (printing) open over; null until the window exists.
    using WindowProvider = std::function<QWidget *()>;
    void setWindowProvider(WindowProvider provider) { _window = std::move(provider); }
    QWidget *window() const { return _window ? _window() : nullptr; }

    template <typename T> std::shared_ptr<T> share(const Provider<T> &provider)
    {
        for (const Entry &entry : _entries) {
            if (entry.key == &provider)
                return std::static_pointer_cast<T>(entry.object);
        }
        std::shared_ptr<T> object = own(provider.create(*this));
        _entries.push_back(Entry{&provider, object, provider.holdsData, &retire<T>});
        return object;
    }

    template <typename T> T &read(const Provider<T> &provider) { return *share(provider); }

    template <typename T> bool contains(const Provider<T> &provider) const { return find(&provider) != nullptr; }

    // Drops the object; watchers get a fresh one at once, other readers on their next read.
    template <typename T> void invalidate(const Provider<T> &provider) { invalidateKeys({&provider}); }

    // Once every job already on the database thread has run, drops every data holder and
    // lets the watchers build fresh ones (after the database file was replaced).
    QFuture<void> rebuildDataHolders();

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
    // The data file was replaced under the running program and opened again; the data
    // holders are being rebuilt from it.
    void dataFileReplaced();

private:
    struct Entry
    {
        const void *key;
        std::shared_ptr<void> object;
        bool holdsData;
        void (*retire)(void *object);
    };

    template <typename T> static std::shared_ptr<T> own(std::unique_ptr<T> object)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return std::shared_ptr<T>(object.release(), [](T *holder) { holder->deleteLater(); });
        else
            return std::shared_ptr<T>(std::move(object));
    }

    // A dropped holder stops talking to the pages at once, even while jobs still hold it.
    template <typename T> static void retire(void *object)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            QObject::disconnect(static_cast<T *>(object), nullptr, nullptr, nullptr);
    }

    const Entry *find(const void *key) const;
    void invalidateKeys(const std::vector<const void *> &keys);

    Platform _platform;
    DatabaseThread &_databaseThread;
    DatabaseHelper &_database;
    std::vector<Entry> _entries; // in order of creation
    WindowProvider _window;
};
