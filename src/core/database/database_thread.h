#pragma once

#include "core/errors/app_error.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// A job submitted after the database thread has stopped.
class DatabaseHelper;

class DatabaseStoppedError : public AppError
{
public:
    DatabaseStoppedError()
        : AppError(QStringLiteral("The database is closed: the program is shutting down"))
    {
    }
};

// The one background thread that owns the database connection. Jobs run there one at a
// time, in the order they were submitted; their results (or exceptions) come back as futures.
class DatabaseThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseThread)

public:
    explicit DatabaseThread(QObject *parent = nullptr);
    ~DatabaseThread() override;

    // Runs every job already submitted, then ends the thread. Later jobs fail at once
    // with DatabaseStoppedError.
    void stop();

    // From now on only this thread may use the database: repositories run nowhere else.
    void confine(DatabaseHelper &database);

    // Ends once every job submitted before it has run.
    QFuture<void> whenIdle()
    {
        return submit([] {});
    }

    // True while a job is waiting its turn (for a long job that can stop and run again later).
    bool hasWaitingJobs() const { return _waiting.load() > 0; }

    template <typename Job> auto submit(Job job) -> QFuture<std::invoke_result_t<Job>>
    {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        if (_stopped) {
            promise->setException(std::make_exception_ptr(DatabaseStoppedError()));
            promise->finish();
            return future;
        }
        auto task = std::make_shared<Job>(std::move(job));
        post([this, promise, task] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (*task)();
                else
                    promise->addResult((*task)());
            } catch (...) {
                promise->setException(afterFailure(std::current_exception()));
            }
            promise->finish();
        });
        return future;
    }

private:
    void post(std::function<void()> task);
    // A job's failure, checked against the file: when it shows the file damaged, the job fails
    // with DamagedDataError, and so does every later one until a restore.
    std::exception_ptr afterFailure(std::exception_ptr error);

    QThread _thread;
    // Lives until the destructor, so a late post never reaches a freed object.
    std::unique_ptr<QObject> _worker;
    std::atomic<bool> _stopped{false};
    std::atomic<int> _waiting{0}; // posted, not yet started
    DatabaseHelper *_database = nullptr; // set once, before any job runs
};
