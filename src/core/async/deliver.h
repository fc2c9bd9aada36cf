#pragma once

#include "core/errors/app_error.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <memory>
#include <type_traits>

// A future that ended without a result and without an error: its receiver went away.
class CancelledError : public AppError
{
public:
    CancelledError()
        : AppError(QStringLiteral("The operation was cancelled"))
    {
    }
};

namespace async_detail {

template <typename T> struct IsFuture : std::false_type
{
};
template <typename T> struct IsFuture<QFuture<T>> : std::true_type
{
};

// A finished future that is safe to read: a cancelled one carries CancelledError.
template <typename T> QFuture<T> readable(const QFuture<T> &future)
{
    if (!future.isCanceled())
        return future;
    QPromise<T> promise;
    QFuture<T> replacement = promise.future();
    promise.start();
    try {
        QFuture<T>(future).waitForFinished(); // rethrows a stored exception
        throw CancelledError();
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return replacement;
}

template <typename T, typename Handler> auto call(Handler &handler, const QFuture<T> &future)
{
    if constexpr (std::is_invocable_v<Handler &, QFuture<T>>) {
        return handler(future);
    } else if constexpr (std::is_void_v<T>) {
        QFuture<void>(future).waitForFinished();
        return handler();
    } else {
        return handler(QFuture<T>(future).result());
    }
}

template <typename T, typename Handler> struct ResultOf
{
    static auto probe()
    {
        if constexpr (std::is_invocable_v<Handler &, QFuture<T>>)
            return std::type_identity<std::invoke_result_t<Handler &, QFuture<T>>>{};
        else if constexpr (std::is_void_v<T>)
            return std::type_identity<std::invoke_result_t<Handler &>>{};
        else
            return std::type_identity<std::invoke_result_t<Handler &, T>>{};
    }
    using type = typename decltype(probe())::type;
};

} // namespace async_detail

// The program's one way to take a result back to the UI thread. When `future` finishes, the
// handler runs on the receiver's thread, but only while the receiver still exists: that check
// is made on the receiver's own thread, so it cannot race the receiver's deletion. The handler
// gets the finished future (a cancelled one reads as CancelledError), its value, or nothing
// for a void future. The returned future carries the handler's result or exception; when the
// receiver is gone it is cancelled, and it always finishes.
// Call it on the receiver's thread.
template <typename T, typename Handler>
auto deliver(const QFuture<T> &future, QObject *receiver, Handler handler)
    -> QFuture<typename async_detail::ResultOf<T, Handler>::type>
{
    using R = typename async_detail::ResultOf<T, Handler>::type;
    Q_ASSERT(receiver && receiver->thread() == QThread::currentThread());

    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();

    // The watcher belongs to the application, not the receiver, so a handler may delete its
    // own receiver; a watcher whose future never finishes goes with the application.
    auto *watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QPointer<QObject> guard(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, guard, promise, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> done = async_detail::readable(watcher->future());
                         if (!guard) {
                             promise->future().cancel();
                             promise->finish();
                             return;
                         }
                         try {
                             if constexpr (std::is_void_v<R>)
                                 async_detail::call<T>(handler, done);
                             else
                                 promise->addResult(async_detail::call<T>(handler, done));
                         } catch (...) {
                             promise->setException(std::current_exception());
                         }
                         promise->finish();
                     });
    watcher->setFuture(future);
    return result;
}
