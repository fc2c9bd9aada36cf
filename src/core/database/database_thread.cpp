/*
 * Carries jobs to a background thread as queued calls on an object living there; a job's exception
 * passes through afterFailure() on that same thread before its future gets it.
 */
#include "core/database/database_thread.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/sql_error.h"

#include <QMetaObject>

DatabaseThread::DatabaseThread(QObject *parent)
    : QObject(parent)
    , _worker(std::make_unique<QObject>())
{
    _thread.setObjectName(QStringLiteral("database"));
    _worker->moveToThread(&_thread);
    _thread.start();
}

DatabaseThread::~DatabaseThread()
{
    stop();
}

void DatabaseThread::confine(DatabaseHelper &database)
{
    database.confineTo(&_thread);
    _database = &database;
}

std::exception_ptr DatabaseThread::afterFailure(std::exception_ptr error)
{
    if (!_database)
        return error;
    try {
        std::rethrow_exception(error);
    } catch (const SqlError &e) {
        // Only an SqlError brings the code this check needs; any other exception goes back
        // unchanged.
        if (_database->checkAfterFailure(e.code()))
            return std::make_exception_ptr(DamagedDataError(e.message()));
    } catch (...) {
    }
    return error;
}

void DatabaseThread::stop()
{
    if (_stopped.exchange(true))
        return;
    // Queued behind every pending job, so a sale being written is finished first.
    QMetaObject::invokeMethod(
        _worker.get(),
        [this] {
            // Frees OpenSSL's state of the calling thread, so it has to run here, before the
            // thread ends.
            PgConnection::releaseThreadState();
            _thread.quit();
        },
        Qt::QueuedConnection);
    _thread.wait();
}

void DatabaseThread::post(std::function<void()> task)
{
    ++_waiting;
    QMetaObject::invokeMethod(
        _worker.get(),
        [this, task = std::move(task)] {
            // Lowered before the job runs, so a long job asking hasWaitingJobs() does not count
            // itself: two posted, one running, leaves 1.
            --_waiting;
            task();
        },
        Qt::QueuedConnection);
}
