#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Runs the job and settles the promise with its result or exception.
template <typename Job, typename Result> void settle(QPromise<Result> &promise, Job &job)
{
    try {
        if constexpr (std::is_void_v<Result>)
            job();
        else
            promise.addResult(job());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// Runs a job on the application's thread pool, off the UI and database threads: for work
// that needs neither, such as laying out a document. Its result or exception comes back as
// a future; take it to the UI thread with deliver().
template <typename Job> auto runInPool(Job job) -> QFuture<std::invoke_result_t<Job>>
{
    using Result = std::invoke_result_t<Job>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)]() mutable { settle(*promise, job); });
    return future;
}
