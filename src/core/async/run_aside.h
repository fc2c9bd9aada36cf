#pragma once

#include "core/async/run_in_pool.h"

#include <thread>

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
    std::thread([promise, call = std::move(call)]() mutable { settle(*promise, call); }).detach();
    return future;
}
