#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>

#include <gtest/gtest.h>

// A program may end as soon as a thread of its own is said to have finished, and on a busy
// machine its exit handlers, the TLS library's cleanup among them, may run before that thread's
// own exit handlers have: what the library kept for the thread (its random generators) is then
// never freed. The sanitizer build's leak check, at the program's end, tells.
namespace {

std::mutex gate;
std::condition_variable changed;
bool armed = false;
bool cleanedUp = false;
bool threadEnded = false;

// The first of the thread's exit handlers: holds the thread until the program's exit has
// cleaned the TLS library up, as a busy machine may hold it.
void holdUntilCleanedUp(void *)
{
    std::unique_lock lock(gate);
    changed.wait_for(lock, std::chrono::seconds(10), [] { return cleanedUp; });
}

// The last of the thread's exit handlers.
void sayEnded(void *)
{
    {
        std::lock_guard lock(gate);
        threadEnded = true;
    }
    changed.notify_all();
}

// A program exit handler that runs after the TLS library's own: it lets the held thread go on
// and waits for it to end, before the leak check.
void afterTheLibrarysCleanup()
{
    std::unique_lock lock(gate);
    if (!armed)
        return;
    cleanedUp = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(10), [] { return threadEnded; });
}

// Both made as the program loads, before the TLS library is first used and makes its own.
const pthread_key_t kHeld = [] {
    pthread_key_t key;
    pthread_key_create(&key, holdUntilCleanedUp);
    std::atexit(afterTheLibrarysCleanup);
    return key;
}();

// The database thread speaks TLS to the server, is stopped, and the program ends at once.
[[noreturn]] void endRightAfterTheThreadSpokeTls(const QString &uri)
{
    {
        std::lock_guard lock(gate);
        armed = true;
    }
    QTemporaryDir folder;
    DatabaseHelper database(folder.path());
    DatabaseThread thread;
    thread.confine(database);
    auto spoke = thread.submit([&] {
        pthread_setspecific(kHeld, &gate);
        database.useServer(uri);
        database.connection().query(QStringLiteral("SELECT 1"));
        // Made after the TLS library's own, so its handler runs after the library's.
        pthread_key_t ended;
        pthread_key_create(&ended, sayEnded);
        pthread_setspecific(ended, &gate);
    });
    int status = waitFor(spoke) ? 0 : 2;
    try {
        spoke.waitForFinished(); // what the job threw, if it did
    } catch (...) {
        status = 3;
    }
    thread.stop();
    std::exit(status);
}

} // namespace

TEST(ThreadExitDeathTest, AThreadThatSpokeTlsLeavesNothingBehindWhenTheProgramEnds)
{
    TestServerDatabase server;
    QUILLMART_REQUIRE_SERVER(server);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endRightAfterTheThreadSpokeTls(server.uri()), ::testing::ExitedWithCode(0), "");
}
