/*
 * Exercises three pieces the rest of the program builds on: the container that builds and caches
 * provided objects, the notifier for the current screen index, and the thread that runs database
 * jobs. Each test creates its own TestPlatform and reaches the objects through it. The database
 * test submits jobs from the test's thread, waits on the returned futures, and looks at results
 * only once they have finished.
 */
#include "core/async/deliver.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/navigation/navigation_provider.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

namespace {

class Counter final : public QObject
{
    Q_OBJECT
public:
    // Shared by the whole process, so a test that checks it sets it to zero first.
    static inline int built = 0;
    Counter() { ++built; }
signals:
    void changed();
};

const Provider<Counter> counterProvider{"counterProvider",
                                        [](ProviderContainer &) { return std::make_unique<Counter>(); }};

} // namespace

TEST(ProviderContainer, BuildsOnFirstUseKeepsAndRebuildsAfterInvalidate)
{
    TestPlatform t;
    Counter::built = 0;
    Counter &first = t.container->read(counterProvider);
    EXPECT_EQ(&t.container->read(counterProvider), &first);
    EXPECT_EQ(Counter::built, 1);

    int notified = 0;
    QObject receiver;
    // The change signal of the held object reaches this callback, and so does a rebuild: one emit,
    // one invalidate and one more emit make 3.
    t.container->watch(counterProvider, &receiver, [&] { ++notified; });
    emit first.changed();
    EXPECT_EQ(notified, 1);

    t.container->invalidate(counterProvider);
    // Watchers get the new holder at once.
    EXPECT_EQ(Counter::built, 2);
    EXPECT_EQ(notified, 2);
    // Read again, because first still refers to the holder from before the invalidate.
    Counter &second = t.container->read(counterProvider);
    emit second.changed();
    EXPECT_EQ(notified, 3);
}

TEST(NavigationProvider, StartsAtHomeAndSignalsChanges)
{
    TestPlatform t;
    NavigationNotifier &nav = t.container->read(navigationProvider);
    EXPECT_EQ(nav.index(), 0);
    QSignalSpy spy(&nav, &NavigationNotifier::changed);
    nav.setIndex(3);
    // Setting the index it already has emits nothing, so the spy counts 1.
    nav.setIndex(3);
    EXPECT_EQ(nav.index(), 3);
    EXPECT_EQ(spy.count(), 1);
}

TEST(DatabaseThread, RunsJobsInOrderOffTheUiThreadAndCarriesErrors)
{
    TestPlatform t;
    std::vector<int> order;
    std::atomic<bool> offUiThread{true};
    QThread *ui = QThread::currentThread();
    QFuture<int> last;
    for (int i = 0; i < 20; ++i) {
        // i is copied because the loop moves on before the job runs. order has no lock: this
        // thread reads it only after the last job has finished.
        last = t.databaseThread->submit([&, i] {
            offUiThread = offUiThread && QThread::currentThread() != ui;
            order.push_back(i);
            return i;
        });
    }
    ASSERT_TRUE(waitFor(last));
    EXPECT_EQ(last.result(), 19);
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(offUiThread);

    QFuture<qint64> failing = t.databaseThread->submit(
        [&t] { return qint64(t.database.database().query(QStringLiteral("SELECT * FROM no_such_table")).size()); });
    ASSERT_TRUE(waitFor(failing));
    // The job's exception is kept in the future and thrown again here, on the waiting thread.
    EXPECT_THROW(failing.result(), SqlError);

    // The continuation comes back on the UI thread.
    bool onUi = false;
    QObject context;
    auto done = deliver(t.databaseThread->submit([] { return 1; }), &context,
                        [&](int) { onUi = QThread::currentThread() == ui; });
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(onUi);
}

#include "providers_test.moc"
