#include "core/database/database_thread.h"

#include <QMetaObject>

DatabaseThread::DatabaseThread(QObject *parent)
    : QObject(parent)
    , _worker(new QObject)
{
    _thread.setObjectName(QStringLiteral("database"));
    _worker->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, _worker, &QObject::deleteLater);
    _thread.start();
}

DatabaseThread::~DatabaseThread()
{
    stop();
}

void DatabaseThread::stop()
{
    if (_thread.isFinished() || !_thread.isRunning())
        return;
    // Queued behind every pending job, so a sale being written is finished first.
    post([this] { _thread.quit(); });
    _thread.wait();
}

void DatabaseThread::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(_worker, std::move(task), Qt::QueuedConnection);
}
