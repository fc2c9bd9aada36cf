/*
 * These tests pin down what happens when objects go away while work is still under way. Most hold
 * the database thread with a DatabaseGate, queue a job, delete or replace something, then open the
 * gate and wait on the future, so the order is the same on each run. Others cover errors carried
 * through futures, the order in which a container destroys its holders, overlays whose panels
 * vanish, and a confined database used from the wrong thread. The last is a plain table of failure
 * texts and their wording.
 */
#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/navigation/navigation_provider.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "shop/products/products_repository.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/overlay_host.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>

TEST(Deliver, DropsTheResultOfAReceiverThatIsGoneAndStillFinishes)
{
    TestPlatform t;
    // The gate must be shut before the submit below. Otherwise the 7 could be ready, and its
    // delivery under way, before the receiver is destroyed.
    DatabaseGate gate(*t.databaseThread);
    auto receiver = std::make_unique<QObject>();
    bool ran = false;
    QFuture<int> delivered = deliver(t.databaseThread->submit([] { return 7; }), receiver.get(), [&](int v) {
        ran = true;
        return v;
    });
    receiver.reset();
    gate.release();
    ASSERT_TRUE(waitFor(delivered));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(delivered.isCanceled());

    // A continuation of the cancelled result reads it as CancelledError, never as garbage.
    QObject other;
    QString seen;
    // This handler takes the future instead of an int, so it runs even though its source was
    // cancelled, and result() then throws inside the try.
    auto chained = deliver(delivered, &other, [&](const QFuture<int> &done) {
        try {
            done.result();
        } catch (...) {
            seen = describeCurrentException();
        }
    });
    ASSERT_TRUE(waitFor(chained));
    EXPECT_EQ(seen, QStringLiteral("The operation was cancelled"));
}

TEST(Deliver, AHandlerMayDeleteItsOwnReceiverAndErrorsKeepTheirCause)
{
    QObject *receiver = new QObject;
    // The handler deletes the very object its delivery is bound to. The value must still come
    // through: 2 goes in, v is a parameter and outlives the receiver, and 4 comes out.
    QFuture<int> ok = deliver(QtFuture::makeReadyFuture(2), receiver, [receiver](int v) {
        delete receiver;
        return v * 2;
    });
    ASSERT_TRUE(waitFor(ok));
    EXPECT_EQ(ok.result(), 4);

    // Qt's pool wraps what it does not know: the message still names the real cause.
    QObject context;
    QFuture<void> pooled = QtConcurrent::run([] { throw AppError(QStringLiteral("Could not write /x/y.pdf")); });
    QString message;
    auto handled = deliver(pooled, &context, [&](const QFuture<void> &done) {
        try {
            // A QFuture<void> has no value to read, so waiting is what rethrows the stored
            // exception. The copy shares its state with done and is not const, as
            // waitForFinished() needs.
            QFuture<void>(done).waitForFinished();
        } catch (...) {
            message = describeCurrentException();
        }
    });
    ASSERT_TRUE(waitFor(handled));
    EXPECT_EQ(message, QStringLiteral("Could not write /x/y.pdf"));
}

TEST(DatabaseThread, SubmitAfterStopFailsWithAClearError)
{
    DatabaseThread thread;
    QFuture<int> before = thread.submit([] { return 1; });
    thread.stop();
    // No wait comes before this, so stop() itself must have seen the earlier job through to its
    // result.
    ASSERT_TRUE(before.isFinished());
    EXPECT_EQ(before.result(), 1);
    QFuture<int> after = thread.submit([] { return 2; });
    // A submit after stop() returns a future that is already finished and holds the error, so a
    // caller waiting on it does not hang.
    ASSERT_TRUE(after.isFinished());
    EXPECT_THROW(after.result(), DatabaseStoppedError);
    // The lambda is called on the spot and turns the throw into an exception_ptr. The null pointer
    // at its end is reached only if result() did not throw.
    EXPECT_EQ(describeException([&] {
                  try {
                      after.result();
                  } catch (...) {
                      return std::current_exception();
                  }
                  return std::exception_ptr();
              }()),
              QStringLiteral("The database is closed: the program is shutting down"));
}

TEST(ProviderContainer, HolderInvalidatedWhileItsLoadIsQueuedIsDroppedCleanly)
{
    TestPlatform t;
    std::optional<DatabaseGate> gate(std::in_place, *t.databaseThread);
    ProductsNotifier *first = &t.container->read(productsProvider);
    QPointer<ProductsNotifier> watchFirst(first);
    // With the gate shut, this load stays queued while its holder is invalidated and deleted.
    QFuture<void> firstLoad = first->loadProducts();
    t.container->invalidate(productsProvider);
    ProductsNotifier &second = t.container->read(productsProvider);
    // The old holder's deferred delete runs while its job is still queued.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watchFirst.isNull(); }));
    gate->release();
    ASSERT_TRUE(waitFor(firstLoad));
    EXPECT_TRUE(firstLoad.isCanceled());
    // Nothing here calls loadProducts() on the second holder, yet it must come to hold data once
    // the gate is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state().hasData(); }));
}

TEST(ProviderContainer, RebuildsDataHoldersAfterTheQueueDrainsAndKeepsNavigation)
{
    TestPlatform t;
    ProductsNotifier *before = &t.container->read(productsProvider);
    auto *navigation = &t.container->read(navigationProvider);
    QObject page;
    ProductsNotifier *seen = nullptr;
    t.container->watch(productsProvider, &page, [&] { seen = &t.container->read(productsProvider); });
    std::atomic<bool> queuedJobRan{false};
    QFuture<void> rebuilt;
    {
        // The inner block sets how long the gate stays shut: leaving it lets the queued job run,
        // and the rebuild can follow.
        DatabaseGate gate(*t.databaseThread);
        t.databaseThread->submit([&] { queuedJobRan = true; });
        rebuilt = t.container->rebuildDataHolders();
        // Gives a rebuild that came too early the chance to show itself before the check below.
        QCoreApplication::processEvents();
        EXPECT_EQ(&t.container->read(productsProvider), before); // not before the queue drains
    }
    ASSERT_TRUE(waitFor(rebuilt));
    EXPECT_TRUE(queuedJobRan);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(seen, &t.container->read(productsProvider));
    // The same address as before means that navigation was not rebuilt with the data holders.
    EXPECT_EQ(&t.container->read(navigationProvider), navigation);
}

TEST(ProviderContainer, DestroysHoldersInReverseOrderOfCreation)
{
    // Static because a local struct's destructor cannot use its function's automatic variables.
    static std::vector<int> destroyed;
    struct Tracked
    {
        int n;
        ~Tracked() { destroyed.push_back(n); }
    };
    static const Provider<Tracked> a{"a", [](ProviderContainer &) { return std::make_unique<Tracked>(Tracked{1}); }};
    static const Provider<Tracked> b{"b", [](ProviderContainer &) { return std::make_unique<Tracked>(Tracked{2}); }};
    static const Provider<Tracked> c{"c", [](ProviderContainer &) { return std::make_unique<Tracked>(Tracked{3}); }};
    destroyed.clear();
    {
        TestPlatform t;
        // Created c, a, b: whatever their addresses, they go b, a, c.
        t.container->read(c);
        t.container->read(a);
        t.container->read(b);
        destroyed.clear(); // the temporaries made while building
        t.container.reset();
        EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 3}));
    }
}

TEST(OverlayHost, APanelTakesItsBackdropWithItHoweverItGoes)
{
    QWidget area;
    area.resize(800, 600);
    // Declared after the area, so the host is destroyed first, while the widget it points to still
    // exists.
    OverlayHost host(&area);
    area.show();

    auto *deleted = new AppDialog(300);
    host.showDialog(deleted, false);
    ASSERT_EQ(host.count(), 1);
    delete deleted;
    // Checked with no event loop in between: the layer must be gone by the time delete returns.
    // The same holds for close() and hide() below.
    EXPECT_EQ(host.count(), 0);

    auto *closed = new AppDialog(300);
    host.showDialog(closed, false);
    // Through a QWidget pointer, the name close finds QWidget's own function, whatever AppDialog
    // declares under that name.
    static_cast<QWidget *>(closed)->close();
    EXPECT_EQ(host.count(), 0);

    auto *hidden = new AppDialog(300);
    host.showDialog(hidden, false);
    hidden->hide();
    EXPECT_EQ(host.count(), 0);
    // Nothing shades the area any more: it takes clicks again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.childAt(10, 10) == nullptr; }));
}

// Once the database is confined to its thread, the typed operations still reach it there,
// and a repository run anywhere else stops the program.
TEST(DatabaseThreadDeathTest, AConfinedDatabaseUsedOffItsThreadStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again and stops without cleaning up: its files go under a folder
    // of this one's, removed as the test ends.
    const QByteArray tmp = qgetenv("TMPDIR");
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    // Set before the TestPlatform is made, so that its files land in this folder.
    qputenv("TMPDIR", QFile::encodeName(here.path()));
    // A null value means the variable was not set, so it is removed again, not left empty. Locals
    // go in reverse order: the platform first, then this guard, then the folder.
    const auto restore = qScopeGuard([&] { tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp); });
    TestPlatform t;
    t.databaseThread->confine(t.database);
    auto loaded = DataService(*t.databaseThread, t.database, t.clock).loadProducts();
    ASSERT_TRUE(waitFor(loaded));
    EXPECT_EQ(loaded.result().size(), 0);
    // The repository is called directly on the test's thread, not through submit. The text is
    // matched against what the child writes to its error output.
    EXPECT_DEATH(ProductsRepository(t.database, t.clock).getAllProducts(), "outside the database thread");
}

// A failure's text said to a shop: the disk's and the folder's causes in plain words with the
// original after them, anything else as a sentence that more words can follow.
TEST(AppError, CausesAreSaidInPlainWords)
{
    // Position matters: "No space left on device" is recognised at the end of a longer message,
    // but "database disk image is malformed" after "The file is damaged: " gains only a full stop.
    const struct
    {
        const char *text, *said;
    } cases[] = {
        {"database or disk is full", "The disk is full: free some space and try again. (database or disk is full)"},
        {"attempt to write a readonly database",
         "The data folder cannot be written: check its permissions. (attempt to write a readonly database)"},
        {"Could not write /x/b.pdf: No space left on device",
         "The disk is full: free some space and try again. (Could not write /x/b.pdf: No space left on device)"},
        {"Printer out of paper", "Printer out of paper."},
        {"The file is damaged: database disk image is malformed",
         "The file is damaged: database disk image is malformed."},
        {"database disk image is malformed", "The data file is damaged. (database disk image is malformed)"},
        {"file is not a database",
         "The data file cannot be read: it is damaged, or not a Quillmart file. (file is not a database)"},
        {"Already a sentence.", "Already a sentence."},
        {"", ""},
    };
    // A text with no known cause gets a full stop only if it lacks one, and an empty text stays
    // empty.
    for (const auto &c : cases)
        EXPECT_EQ(AppError::inPlainWords(QString::fromUtf8(c.text)), QString::fromUtf8(c.said)) << c.text;
}
