#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// The one background thread that owns the database connection. Jobs run there one at a
// time, in the order they were submitted; their results (or exceptions) come back as futures.
class DatabaseThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseThread)

public:
    explicit DatabaseThread(QObject *parent = nullptr);
    ~DatabaseThread() override;

    // Runs every job already submitted, then ends the thread. Later jobs are not run.
    void stop();

    template <typename Job> auto submit(Job job) -> QFuture<std::invoke_result_t<Job>>
    {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        auto task = std::make_shared<Job>(std::move(job));
        post([promise, task] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (*task)();
                else
                    promise->addResult((*task)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // The thread jobs run on, for checks in tests.
    QThread *workerThread() { return &_thread; }

private:
    void post(std::function<void()> task);

    QThread _thread;
    QObject *_worker;
};
