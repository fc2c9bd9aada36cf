#include "core/providers/provider_container.h"

#include "core/database/database_thread.h"

ProviderContainer::ProviderContainer(Platform platform, DatabaseThread &databaseThread, DatabaseHelper &database,
                                     QObject *parent)
    : QObject(parent)
    , _platform(platform)
    , _databaseThread(databaseThread)
    , _database(database)
{
}

ProviderContainer::~ProviderContainer()
{
    // Jobs still queued may use the objects held here.
    _databaseThread.stop();
    for (auto &[key, entry] : _objects)
        entry.deleter(entry.object, false);
}

void ProviderContainer::invalidateKey(const void *key)
{
    const auto it = _objects.find(key);
    if (it == _objects.end())
        return;
    const Entry entry = it->second;
    _objects.erase(it);
    entry.deleter(entry.object, true);
    emit invalidated(key);
}
