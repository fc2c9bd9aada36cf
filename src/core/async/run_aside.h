#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <thread>
#include <type_traits>

// Runs a call on a thread of its own, for a call that may wait without end on another process
// (the desktop keyring asking the user to create it, or a service that never answers): it
// holds up no other work, not even the thread pool's, and the program may end while it waits.
// Its result or exception comes back as a future; take it to the UI thread with deliver().
template <typename Call> auto runAside(Call call) -> QFuture<std::invoke_result_t<Call>>
{
    using Result = std::invoke_result_t<Call>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    std::thread([promise, call = std::move(call)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                call();
            else
                promise->addResult(call());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }).detach();
    return future;
}
