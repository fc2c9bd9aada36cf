#include "core/providers/provider_container.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"

#include <QCoreApplication>
#include <QEvent>

ProviderContainer::ProviderContainer(Platform platform, DatabaseThread &databaseThread, DatabaseHelper &database,
                                     QObject *parent)
    : QObject(parent)
    , _platform(platform)
    , _databaseThread(databaseThread)
    , _database(database)
{
    // Pages drop what they read from a file that another copy has taken the place of.
    _database.setOnReplaced([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                rebuildDataHolders();
                emit dataFileReplaced();
            },
            Qt::QueuedConnection);
    });
}

ProviderContainer::~ProviderContainer()
{
    // Jobs still queued may use the objects held here.
    _databaseThread.stop();
    _database.setOnReplaced({});
    while (!_entries.empty()) {
        Entry &last = _entries.back();
        last.retire(last.object.get());
        _entries.pop_back();
    }
    // QObject holders were handed to deleteLater; with no event loop left, delete them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const ProviderContainer::Entry *ProviderContainer::find(const void *key) const
{
    for (const Entry &entry : _entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void ProviderContainer::invalidateKeys(const std::vector<const void *> &keys)
{
    std::vector<const void *> dropped;
    for (const void *key : keys) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->key != key)
                continue;
            it->retire(it->object.get());
            _entries.erase(it);
            dropped.push_back(key);
            break;
        }
    }
    // Every object is dropped before any is rebuilt, so a rebuilt holder never picks up a
    // dependency that is about to go.
    for (const void *key : dropped)
        emit invalidated(key);
}

QFuture<void> ProviderContainer::rebuildDataHolders()
{
    return deliver(_databaseThread.whenIdle(), this, [this] {
        std::vector<const void *> keys;
        for (const Entry &entry : _entries) {
            if (entry.holdsData)
                keys.push_back(entry.key);
        }
        invalidateKeys(keys);
    });
}
