#include "app/my_app.h"
#include "core/database/pg_connection.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/platform/command_line.h"
#include "core/providers/provider_container.h"
#include "services/backup_service.h"
#include "services/checkout_service.h"
#include "services/data_service.h"
#include "services/server_feed.h"
#include "services/shop_server.h"
#include "services/state_providers.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_provider.h"
#include "shop/billing/cart_state.h"
#include "support/cutting_proxy.h"
#include "support/refusing_server.h"
#include "support/test_platform.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/settings/shop_server_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/messenger.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A counter (its own file, keyring and preferences) and a shop server database of its own.
class ShopServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUILLMART_REQUIRE_SERVER(server);
        address = ServerAddress::fromUri(server.uri());
        // The counter's file holds a product and one sale before it moves.
        Product soap;
        soap.name = QStringLiteral("साबुन Soap");
        soap.sellingPrice = 100;
        soap.gstPercentage = 5;
        soap.stockQuantity = 50;
        auto add = data().addProduct(soap);
        ASSERT_TRUE(waitFor(add));
        soap.id = add.result();
        CartState cart;
        cart.items << InvoiceItem::priced(soap, 2);
        ASSERT_TRUE(waitFor(data().recordSale(CheckoutService::invoiceFor(cart, 1765726500000000))));
        ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.close(); })));
        product = soap;
    }

    DataService &data() { return t.container->read(dataServiceProvider); }
    ShopServer shopServer() { return ShopServer(*t.databaseThread, t.database, t.preferences, t.secrets); }
    template <typename T> T result(const QFuture<T> &future)
    {
        EXPECT_TRUE(waitFor(future, 30000));
        return QFuture<T>(future).result();
    }
    QByteArray fileDigest() const
    {
        QFile file(t.database.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // A sale made at another counter of the shop.
    Invoice sellElsewhere(qint64 micros)
    {
        QTemporaryDir folder;
        DatabaseHelper other(folder.path());
        other.useServer(server.uri());
        CartState cart;
        cart.items << InvoiceItem::priced(product, 1);
        return BillingRepository(other).record(CheckoutService::invoiceFor(cart, micros));
    }

    TestServerDatabase server;
    TestPlatform t;
    ServerAddress address;
    Product product;
};

} // namespace

// The address a counter is given on its command line or in Settings: read whole, the password
// taken out of it, and refused with the cause named.
TEST(ServerAddressTest, ReadsAddressesAndNamesWhatIsWrong)
{
    QString password;
    const ServerAddress read = ServerAddress::fromUri(
        QStringLiteral("postgresql://shop:s%40cret@192.168.1.10:6543/quillmart?sslmode=require"), &password);
    EXPECT_EQ(read.host, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(read.port, 6543);
    EXPECT_EQ(read.user, QStringLiteral("shop"));
    EXPECT_EQ(read.database, QStringLiteral("quillmart"));
    EXPECT_EQ(password, QStringLiteral("s@cret"));
    EXPECT_EQ(read.uri(), QStringLiteral("postgresql://shop@192.168.1.10:6543/quillmart?sslmode=require"));
    EXPECT_EQ(read.account(), QStringLiteral("shop@192.168.1.10:6543/quillmart"));
    EXPECT_EQ(ServerAddress::fromUri(read.uri()), read);
    // A password written as an option is taken out the same way: never stored nor shown.
    const ServerAddress option = ServerAddress::fromUri(
        QStringLiteral("postgresql://shop@192.168.1.10/quillmart?sslmode=require&password=s%40cret"), &password);
    EXPECT_EQ(password, QStringLiteral("s@cret"));
    EXPECT_EQ(option.uri(), QStringLiteral("postgresql://shop@192.168.1.10:5432/quillmart?sslmode=require"));
    EXPECT_EQ(ServerAddress::fromFields(QStringLiteral(" shop-server "), QString(), QStringLiteral("quillmart"),
                                        QStringLiteral("shop"))
                  .uri(),
              QStringLiteral("postgresql://shop@shop-server:5432/quillmart"));

    // The host in the query, as libpq takes it: a socket folder on this computer.
    const ServerAddress socket = ServerAddress::fromUri(QStringLiteral("postgresql:///shop?host=/var/run/postgresql"));
    EXPECT_EQ(socket.host, QStringLiteral("/var/run/postgresql"));
    EXPECT_TRUE(socket.isLocalSocket());
    EXPECT_EQ(socket.database, QStringLiteral("shop"));
    EXPECT_EQ(socket.port, 5432);
    EXPECT_FALSE(socket.user.isEmpty()); // this computer's user, as libpq takes it
    EXPECT_EQ(ServerAddress::fromUri(socket.uri()), socket);
    const ServerAddress named = ServerAddress::fromUri(
        QStringLiteral("postgresql:///?host=shop-server&port=6543&user=a%26b&dbname=quillmart&sslmode=verify-full"));
    EXPECT_EQ(named.host, QStringLiteral("shop-server"));
    EXPECT_EQ(named.port, 6543);
    EXPECT_EQ(named.user, QStringLiteral("a&b"));
    EXPECT_EQ(named.database, QStringLiteral("quillmart"));
    EXPECT_EQ(named.options, QStringLiteral("sslmode=verify-full"));
    EXPECT_EQ(ServerAddress::fromUri(named.uri()), named);

    const struct
    {
        QString uri;
        QString error;
    } refused[] = {
        {QStringLiteral("http://shop@host/db"), QStringLiteral("is not a shop server's address")},
        {QStringLiteral("http://shop@host/db?password=pw"), QStringLiteral("is not a shop server's address")},
        {QStringLiteral("postgresql://shop:pw@/db"), QStringLiteral("has no host")},
        {QStringLiteral("postgresql://shop@host:99999/db"), QStringLiteral("is not a shop server's address")},
        {QStringLiteral("postgresql://shop@host/"), QStringLiteral("names no database")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.uri.toStdString());
        try {
            ServerAddress::fromUri(c.uri);
            ADD_FAILURE() << "accepted";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(c.error)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("pw"))); // a password is never shown
        }
    }
    EXPECT_THROW(
        ServerAddress::fromFields(QStringLiteral("h"), QStringLiteral("0"), QStringLiteral("d"), QStringLiteral("u")),
        AppError);

    // On the command line: set up without a screen (the password on the program's input), or
    // refused with exit status 2's message.
    const CommandLine line =
        CommandLine::read({QStringLiteral("quillmart"), QStringLiteral("--server"),
                           QStringLiteral("postgresql://shop@host/quillmart"), QStringLiteral("--password-stdin")},
                          true);
    EXPECT_EQ(line.action, CommandLine::Action::Run);
    ASSERT_TRUE(line.server.has_value());
    EXPECT_EQ(line.server->uri(), QStringLiteral("postgresql://shop@host:5432/quillmart"));
    EXPECT_TRUE(line.passwordFromStdin);
    const CommandLine wrong = CommandLine::read(
        {QStringLiteral("quillmart"), QStringLiteral("--server"), QStringLiteral("shop@host/quillmart")}, true);
    EXPECT_EQ(wrong.action, CommandLine::Action::Refuse);
    EXPECT_TRUE(wrong.error.startsWith(QStringLiteral("--server: "))) << wrong.error.toStdString();
}

// "Move this shop's data to the server": the file's shop goes to the server whole, the
// counter then works on it, the password is in the keyring and not in the preferences, and
// the file is as it was. A second start finds the server by itself; "Use this computer's
// file" goes back.
TEST_F(ShopServerTest, AMovedShopIsWorkedOnTheServerAndThePasswordKeptInTheKeyring)
{
    const QByteArray before = fileDigest();
    ShopServer shop = shopServer();
    const ServerSwitch switched = result(shop.use(address, QStringLiteral("s3cret"), true));
    EXPECT_EQ(result(switched.keyringNote), QString());
    // The server's certificate, trusted on this first use, is kept with the address.
    ASSERT_FALSE(TestServerDatabase::certificate().isEmpty());
    EXPECT_EQ(switched.certificate, TestServerDatabase::certificate());
    shop.remember(address, {switched.certificate, false});
    EXPECT_EQ(shop.savedTrust().certificate, TestServerDatabase::certificate());
    EXPECT_EQ(t.secrets.passwords.value(address.account()), QStringLiteral("s3cret"));
    EXPECT_EQ(t.preferences.values.value(ShopServer::kUriKey).toString(), address.uri());
    EXPECT_FALSE(t.preferences.values.value(ShopServer::kUriKey).toString().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(fileDigest(), before);

    // The pages read the server: its invoice count grows with another counter's sale.
    sellElsewhere(1765726600000000);
    const SharedList<Product> products = result(data().loadProducts());
    ASSERT_EQ(products.size(), 1);
    EXPECT_EQ(products[0].name, QStringLiteral("साबुन Soap"));
    EXPECT_EQ(products[0].stockQuantity, 47);
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 2);

    // The next start: the address from the preferences, the password from the keyring.
    ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.useServer({}); })));
    ASSERT_TRUE(waitFor(shop.connectSaved()));
    const ServerSettings settings = result(t.databaseThread->submit([this] { return t.database.serverSettings(); }));
    EXPECT_EQ(settings.uri, address.uri());
    EXPECT_EQ(settings.password, QStringLiteral("s3cret"));

    ASSERT_TRUE(waitFor(shop.useFile()));
    shop.rememberFile();
    EXPECT_TRUE(shop.saved().isEmpty());
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 1);
}

// A keyring that cannot be reached does not stop the switch: it is said, and the password is
// used for the run. A server holding another program's tables is refused, and the counter
// stays on its file.
TEST_F(ShopServerTest, AKeyringOutIsSaidAndAForeignServerRefused)
{
    auto admin = PgConnection::open(server.uri());
    admin->exec(QStringLiteral("CREATE TABLE ledger (id integer)"));
    ShopServer shop = shopServer();
    auto refused = shop.use(address, QString(), true);
    ASSERT_TRUE(waitFor(refused, 30000));
    EXPECT_THROW(QFuture<ServerSwitch>(refused).waitForFinished(), AppError);
    EXPECT_FALSE(result(t.databaseThread->submit([this] { return t.database.usesServer(); })));
    EXPECT_EQ(admin
                  ->query(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.tables WHERE table_schema = "
                                         "'public'"))
                  .front()
                  .integer(QStringLiteral("n")),
              1);

    admin->exec(QStringLiteral("DROP TABLE ledger"));
    t.secrets.failWith = QStringLiteral("The desktop keyring could not be reached (no Secret Service)");
    const QString note = result(result(shop.use(address, QStringLiteral("pw"), true)).keyringNote);
    EXPECT_TRUE(note.startsWith(t.secrets.failWith)) << note.toStdString();
    EXPECT_TRUE(result(t.databaseThread->submit([this] { return t.database.usesServer(); })));
}

// Backups of a counter on the server are shop files of the server's data; a restore replaces
// the server's data and keeps a safety copy.
TEST_F(ShopServerTest, BackupsAndRestoresFollowTheServer)
{
    ShopServer shop = shopServer();
    result(shop.use(address, QString(), true));
    sellElsewhere(1765726600000000);
    BackupService backups(*t.container, t.container.get());
    const QString backup = result(backups.createBackup());
    auto file = SqlConnection::open(backup, SqlConnection::Mode::ReadOnlyUntrusted);
    EXPECT_EQ(file->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n")),
              2);
    file.reset();

    sellElsewhere(1765726700000000);
    const RestoreResult restored = result(backups.restoreFrom(backup));
    ASSERT_TRUE(restored.restored()) << restored.message.toStdString();
    EXPECT_TRUE(QFile::exists(restored.safetyCopy));
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 2);
    EXPECT_EQ(SqlConnection::open(restored.safetyCopy, SqlConnection::Mode::ReadOnlyUntrusted)
                  ->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"))
                  .front()
                  .integer(QStringLiteral("n")),
              3);
}

// Another counter's sale and stock change reach this counter's figures and catalogue, its own
// sale is counted once, and a broken connection is said and mended by itself.
TEST_F(ShopServerTest, TheFeedBringsOtherCountersSalesAndComesBackAfterALoss)
{
    ShopServer shop = shopServer();
    result(shop.use(address, QString(), true));
    ReportsNotifier &reports = t.container->read(reportsProvider);
    ProductsNotifier &products = t.container->read(productsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.state().isLoading && products.state().hasData(); }, 15000));
    ASSERT_EQ(reports.state().allTime.count, 1);
    ServerFeed &feed = t.container->read(serverFeedProvider);
    QSignalSpy heard(&feed, &ServerFeed::saleHeard);
    QSignalSpy listening(&feed, &ServerFeed::listening);
    feed.followData();
    ASSERT_TRUE(listening.wait(10000));
    EXPECT_TRUE(feed.following());

    const Invoice sold = sellElsewhere(1765726600000000);
    ASSERT_TRUE(heard.wait(10000));
    EXPECT_EQ(heard.front().front().toLongLong(), *sold.id);
    EXPECT_EQ(reports.state().allTime.count, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return products.state().products[0].stockQuantity == 47; }, 5000));
    // Told twice (by the checkout, then by the server), a sale is counted once.
    reports.addSale(sold);
    EXPECT_EQ(reports.state().allTime.count, 2);

    // A bill being keyed: the server going and coming back, and a notice of the shop's data
    // replaced (which any user of the server could send), leave it as it is.
    t.container->read(cartProvider).addProduct(products.state().products[0]);
    t.container->read(cartProvider).updateCustomer(QStringLiteral("Anita"), QString());
    const auto billKept = [&] {
        const CartState &bill = t.container->read(cartProvider).state();
        return bill.items.size() == 1 && bill.customerName == QStringLiteral("Anita");
    };

    QSignalSpy lost(&feed, &ServerFeed::serverLost);
    QSignalSpy back(&feed, &ServerFeed::serverBack);
    auto admin = PgConnection::open(server.uri());
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid()"));
    ASSERT_TRUE(lost.wait(10000));
    ASSERT_TRUE(back.size() > 0 || back.wait(10000));
    sellElsewhere(1765726700000000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.container->read(reportsProvider).state().allTime.count == 3; }, 10000));
    EXPECT_TRUE(billKept());

    QSignalSpy rebuilt(t.container.get(), &ProviderContainer::invalidated);
    auto notifier = PgConnection::open(server.uri());
    notifier->exec(QStringLiteral("NOTIFY quillmart_shop"));
    ASSERT_TRUE(rebuilt.wait(10000));
    EXPECT_TRUE(QTest::qWaitFor(billKept, 5000));
}

// The "Shop server" card: a wrong field is named, "Test connection" says what the server
// holds, and the move switches the counter and says so.
TEST_F(ShopServerTest, TheSettingsCardTestsMovesAndSwitchesBack)
{
    MyApp app(*t.container);
    app.show();
    t.container->read(navigationProvider).setIndex(NavigationNotifier::kPageCount - 1);
    auto *card = app.findChild<ShopServerCard *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->isVisible(); }, 15000)); // once the profile is read
    const auto push = [card](const char *name) {
        auto *button = card->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto fill = [card](const char *name, const QString &text) {
        card->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
    };
    const auto state = [card] { return card->findChild<QLabel *>(QStringLiteral("serverState"))->text(); };
    EXPECT_TRUE(state().startsWith(QStringLiteral("This counter keeps the shop's data in a file")));

    // A field's shortcut letter brings it into view in a small window, as Tab does.
    app.setFixedSize(1024, 600);
    auto *password = card->findChild<QLineEdit *>(QStringLiteral("serverPassword"));
    auto *view = qobject_cast<QScrollArea *>(card->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    app.activateWindow();
    QTest::keyClick(&app, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([password] { return password->hasFocus(); }));
    const QRect shown(password->mapTo(view->viewport(), QPoint(0, 0)), password->size());
    EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.y() << " in " << view->viewport()->height();

    push("testConnection");
    EXPECT_EQ(card->result(), QStringLiteral("❌ The shop server's address has no host."));
    // A server that does not answer is said in the shop's words, beside the button, which keeps
    // the focus; libpq's own text is under "Details".
    fill("serverHost", QStringLiteral("127.0.0.1"));
    fill("serverPort", QStringLiteral("1"));
    fill("serverDatabase", QStringLiteral("shop"));
    fill("serverUser", QStringLiteral("counter"));
    auto *test = card->findChild<QPushButton *>(QStringLiteral("testConnection"));
    test->setFocus();
    QTest::keyClick(test, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isBusy(); }, 15000));
    EXPECT_TRUE(card->result().startsWith(QStringLiteral("❌ No shop server answers at that address and port")))
        << card->result().toStdString();
    EXPECT_TRUE(test->hasFocus());
    auto *resultLabel = card->findChild<QLabel *>(QStringLiteral("serverResult"));
    const QRect resultShown(resultLabel->mapTo(view->viewport(), QPoint(0, 0)), resultLabel->size());
    EXPECT_TRUE(view->viewport()->rect().contains(resultShown)) << resultShown.y();
    auto *details = card->findChild<QLabel *>(QStringLiteral("serverDetails"));
    EXPECT_FALSE(details->isVisible());
    push("serverDetailsButton");
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->text().contains(QStringLiteral("refused"))) << details->text().toStdString();
    fill("serverHost", address.host);
    fill("serverPort", QString::number(address.port));
    fill("serverDatabase", address.database);
    fill("serverUser", address.user);
    push("testConnection");
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isBusy(); }, 15000));
    EXPECT_TRUE(card->result().contains(QStringLiteral("the database is empty, ready to take this shop's data")))
        << card->result().toStdString();

    push("moveToServer");
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isBusy(); }, 30000));
    EXPECT_TRUE(card->result().startsWith(QStringLiteral("✅ This shop's data was copied to ")))
        << card->result().toStdString();
    EXPECT_EQ(state(), QStringLiteral("This counter works on the shop server %1.").arg(address.account()));
    EXPECT_EQ(ShopServer::savedIn(t.preferences), address);
    EXPECT_EQ(t.preferences.values.value(ShopServer::kCertificateKey).toString(), TestServerDatabase::certificate());

    push("useFile");
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isBusy(); }, 15000));
    EXPECT_TRUE(state().startsWith(QStringLiteral("This counter keeps the shop's data in a file")));
    EXPECT_TRUE(ShopServer::savedIn(t.preferences).isEmpty());
}

// A keyring that waits (asking for its own password, or never answering) holds up no data
// work: the switch and the start go on without it and say so, and its late answer is taken.
TEST_F(ShopServerTest, AKeyringThatWaitsHoldsUpNoDataWork)
{
    ShopServer shop = shopServer();
    t.secrets.hold();
    const ServerSwitch switched = result(shop.use(address, QStringLiteral("s3cret"), true));
    EXPECT_FALSE(switched.keyringNote.isFinished());
    shop.remember(address, {switched.certificate, false});
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 1);
    t.secrets.release();
    EXPECT_EQ(result(switched.keyringNote), QString());
    EXPECT_EQ(t.secrets.passwords.value(address.account()), QStringLiteral("s3cret"));

    // The next start: the keyring asks for its own password on the screen meanwhile.
    t.secrets.hold();
    ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.useServer({}); })));
    const ServerStart start = result(shop.connectSaved());
    EXPECT_TRUE(start.note.startsWith(QStringLiteral("The desktop keyring has not given the shop server's password")))
        << start.note.toStdString();
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 1); // this server asks for none
    t.secrets.release();
    EXPECT_EQ(result(start.latePassword), QStringLiteral("s3cret"));
    EXPECT_EQ(result(shop.usePassword(QStringLiteral("s3cret"))), switched.certificate);
    EXPECT_EQ(result(t.databaseThread->submit([this] { return t.database.serverSettings(); })).password,
              QStringLiteral("s3cret"));

    // A keyring that is out is said, and the server is used all the same.
    t.secrets.failWith = QStringLiteral("The desktop keyring could not be reached (no Secret Service)");
    ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.useServer({}); })));
    const ServerStart without = result(shop.connectSaved());
    EXPECT_TRUE(without.note.startsWith(t.secrets.failWith)) << without.note.toStdString();
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 1);
}

// A server showing a certificate other than the kept one is refused for every page, and the
// card names both and accepts the new one at a press; the box for unencrypted connections
// says in red what it allows, and the counter uses it at once.
TEST_F(ShopServerTest, TheCardOffersANewCertificateAndWarnsOfUnencryptedConnections)
{
    const QString real = TestServerDatabase::certificate();
    QString other = real;
    other.replace(0, 2, real.startsWith(QLatin1String("00")) ? QStringLiteral("11") : QStringLiteral("00"));
    ShopServer shop = shopServer();
    shop.remember(address, {other, false});
    ASSERT_TRUE(waitFor(shop.connectSaved()));
    EXPECT_THROW(result(data().loadReports(t.clock.time)), CertificateChangedError);

    MyApp app(*t.container);
    app.show();
    t.container->read(navigationProvider).setIndex(NavigationNotifier::kPageCount - 1);
    auto *card = app.findChild<ShopServerCard *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->isVisible(); }, 15000));
    auto *allow = card->findChild<QCheckBox *>(QStringLiteral("allowUnencrypted"));
    auto *warning = card->findChild<QLabel *>(QStringLiteral("unencryptedWarning"));
    ASSERT_TRUE(allow && warning);
    EXPECT_FALSE(allow->isChecked());
    EXPECT_FALSE(warning->isVisible());
    allow->click();
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), AppTheme::danger);
    EXPECT_TRUE(shop.savedTrust().allowUnencrypted);
    allow->click();
    EXPECT_FALSE(shop.savedTrust().allowUnencrypted);

    auto *trustNew = card->findChild<QPushButton *>(QStringLiteral("trustCertificate"));
    EXPECT_FALSE(trustNew->isVisible());
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("testConnection")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isBusy(); }, 15000));
    EXPECT_TRUE(card->result().contains(QStringLiteral("Trusted: SHA-256 ") + other)) << card->result().toStdString();
    EXPECT_TRUE(card->result().contains(QStringLiteral("Shown: SHA-256 ") + real));
    ASSERT_TRUE(trustNew->isVisible());
    QTest::mouseClick(trustNew, Qt::LeftButton);
    EXPECT_FALSE(trustNew->isVisible());
    EXPECT_EQ(shop.savedTrust().certificate, real);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            try {
                result(data().loadReports(t.clock.time));
                return true;
            } catch (const AppError &) {
                return false;
            }
        },
        15000));
}

// A counter started while its server is away says so on every page and in a message, and
// shows the shop by itself once the server lets it in again.
TEST_F(ShopServerTest, AServerAwayAtStartIsSaidAndItsReturnShowsTheShop)
{
    ShopServer shop = shopServer();
    result(shop.use(address, QString(), true));
    shop.remember(address);
    ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.useServer({}); }))); // as before a start
    auto admin = PgConnection::open(QString::fromLocal8Bit(qgetenv("QUILLMART_TEST_PG_URI")));
    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(address.database));
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                    .arg(address.database));

    ASSERT_TRUE(waitFor(shop.connectSaved()));
    MyApp app(*t.container);
    app.show();
    const auto problemWhere = [&app]() -> QString {
        for (QLabel *where : app.findChildren<QLabel *>(QStringLiteral("problemFile")))
            if (where->isVisible())
                return where->text();
        return {};
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return problemWhere() == QStringLiteral("Shop server: ") + address.account(); }, 15000))
        << problemWhere().toStdString();
    // In the shop's words; the server's own text only under "Details".
    for (QLabel *cause : app.findChildren<QLabel *>(QStringLiteral("problemCause"))) {
        if (cause->isVisible()) {
            EXPECT_TRUE(cause->text().startsWith(QStringLiteral("The shop server's database is being restored")))
                << cause->text().toStdString();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return app.messenger()->currentText().endsWith(
                QStringLiteral("Nothing is lost: Quillmart keeps trying and carries on when the server answers."));
        },
        15000))
        << app.messenger()->currentText().toStdString();
    EXPECT_FALSE(app.messenger()->currentText().contains(QStringLiteral("FATAL")))
        << app.messenger()->currentText().toStdString();

    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(address.database));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return app.messenger()->currentText()
                == QStringLiteral("✅ The shop server answers again: the pages show its data.");
        },
        15000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const ReportsState &reports = t.container->read(reportsProvider).state();
            return !reports.isLoading && reports.error.isEmpty() && reports.allTime.count == 1
                && problemWhere().isEmpty();
        },
        15000));
}

// At the counter: a checkout whose commit went unanswered, by a server still away, keeps the
// bill and says that whether it was recorded is not known, with the number to look for.
TEST_F(ShopServerTest, ACheckoutWhoseCommitWentUnansweredKeepsTheBillAndSaysSo)
{
    ShopServer shop = shopServer();
    result(shop.use(address, QString(), true));
    CuttingProxy relay(address.port);
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] {
        t.database.useServer(relay.through(server.uri()), {}, kPlainAllowed);
        t.database.connection();
    })));
    CartNotifier &cart = t.container->read(cartProvider);
    cart.addProduct(product);
    relay.armCommitCut(true);
    const CheckoutResult checkout = result(cart.checkout());
    EXPECT_EQ(checkout.status, CheckoutResult::Status::NotKnown);
    EXPECT_FALSE(checkout.recorded());
    EXPECT_TRUE(checkout.error.contains(QStringLiteral("look for %1 in Invoices").arg(checkout.invoiceNumber)))
        << checkout.error.toStdString();
    EXPECT_EQ(cart.state().items.size(), 1);
}

// A move whose commit reached the server but whose answer was lost is not said to have copied
// nothing: the server is looked at, holds the shop whole, and the counter works on it. Moving
// again to a server that holds this very shop takes it as it is.
TEST_F(ShopServerTest, AMoveWhoseAnswerWasLostIsFoundOnTheServer)
{
    CuttingProxy relay(address.port);
    ServerAddress relayed = address;
    relayed.port = relay.port();
    relayed.options = QStringLiteral("sslmode=disable");
    relay.armCommitCut(false, 1); // the tables' commit goes through; the data's answer is lost
    ShopServer shop = shopServer();
    QFuture<ServerSwitch> moved = shop.use(relayed, QString(), true, kPlainAllowed);
    ASSERT_TRUE(waitFor(moved, 30000));
    EXPECT_NO_THROW(QFuture<ServerSwitch>(moved).waitForFinished());
    EXPECT_TRUE(relay.hasCut());
    auto admin = PgConnection::open(server.uri());
    EXPECT_EQ(admin->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n")),
              1);
    EXPECT_EQ(result(data().loadReports(t.clock.time)).allTime.count, 1);

    ShopServer again = shopServer();
    QFuture<ServerSwitch> twice = again.use(address, QString(), true);
    ASSERT_TRUE(waitFor(twice, 30000));
    EXPECT_NO_THROW(QFuture<ServerSwitch>(twice).waitForFinished());
    EXPECT_EQ(admin->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n")),
              1);
}

// While the shop server is away, the catalogue already read stays on screen and the bill is
// built from it; another failure would still be shown.
TEST_F(ShopServerTest, TheCatalogueStaysWhileTheServerIsAway)
{
    ShopServer shop = shopServer();
    result(shop.use(address, QString(), true));
    ProductsNotifier &products = t.container->read(productsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return products.state().hasData(); }, 15000));
    auto admin = PgConnection::open(QString::fromLocal8Bit(qgetenv("QUILLMART_TEST_PG_URI")));
    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(address.database));
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                    .arg(address.database));

    ASSERT_TRUE(waitFor(products.loadProducts(), 30000));
    ASSERT_TRUE(products.state().hasData()) << products.state().error.toStdString();
    ASSERT_EQ(products.state().products.size(), 1);
    CartNotifier &cart = t.container->read(cartProvider);
    cart.addProduct(products.state().products[0]);
    EXPECT_EQ(cart.state().items.size(), 1);
    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(address.database));
}

// A password the server refuses is not tried again and again (18 failed logins in 12 s would
// trip a lockout or an intrusion filter): the counter stops trying it and says why.
TEST(ServerFeedTest, ARefusedPasswordIsNotTriedAgain)
{
    TestPlatform t;
    RefusingServer refusing;
    const QString uri = QStringLiteral("postgresql://shop@127.0.0.1:%1/shop?sslmode=disable").arg(refusing.port());
    ASSERT_TRUE(
        waitFor(t.databaseThread->submit([&] { t.database.useServer(uri, QStringLiteral("wrong"), kPlainAllowed); })));
    ServerFeed &feed = t.container->read(serverFeedProvider);
    QSignalSpy refused(&feed, &ServerFeed::passwordRefused);
    QSignalSpy lost(&feed, &ServerFeed::serverLost);
    feed.followData();
    ASSERT_TRUE(refused.wait(10000));
    EXPECT_TRUE(refused.front().front().toString().contains(QStringLiteral("password authentication failed")));
    const int tried = refusing.logins();
    EXPECT_EQ(tried, 1);
    // Nothing more for longer than a retry would wait.
    EXPECT_FALSE(lost.wait(2500));
    EXPECT_EQ(refusing.logins(), tried);
    // Nor at the pages' actions: the data's own connection is refused once, and every action
    // after is told of the refusal without asking the server.
    const auto anAction = [&] {
        QFuture<QString> done = t.databaseThread->submit([&] {
            try {
                t.database.connection();
                return QStringLiteral("reached");
            } catch (const PgError &e) {
                return e.isLoginRefused() ? QStringLiteral("refused") : e.message();
            }
        });
        return waitFor(done) ? done.result() : QStringLiteral("no answer");
    };
    for (int action = 0; action < 3; ++action)
        EXPECT_EQ(anAction(), QStringLiteral("refused"));
    EXPECT_EQ(refusing.logins(), tried + 1);
    // A password typed again is tried, once.
    ASSERT_TRUE(
        waitFor(t.databaseThread->submit([&] { t.database.useServer(uri, QStringLiteral("again"), kPlainAllowed); })));
    EXPECT_EQ(anAction(), QStringLiteral("refused"));
    EXPECT_EQ(anAction(), QStringLiteral("refused"));
    EXPECT_EQ(refusing.logins(), tried + 2);
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] { t.database.useServer({}); })));
}

// A switch that fails once the counter has already reached the server leaves the counter on
// what it had, as the card and the preferences then say.
TEST_F(ShopServerTest, ASwitchThatFailsLeavesTheCounterOnItsFile)
{
    ShopServer mover = shopServer();
    result(mover.use(address, QString(), true));
    ASSERT_TRUE(waitFor(t.databaseThread->submit([this] { t.database.useServer({}); })));
    CuttingProxy relay(address.port);
    ServerAddress relayed = address;
    relayed.port = relay.port();
    relayed.options = QStringLiteral("sslmode=disable");
    relay.armCommitCut(true, 1); // the first check of the tables passes; the second connection fails
    ShopServer shop = shopServer();
    QFuture<ServerSwitch> used = shop.use(relayed, QString(), false, kPlainAllowed);
    ASSERT_TRUE(waitFor(used, 30000));
    EXPECT_THROW(QFuture<ServerSwitch>(used).waitForFinished(), AppError);
    EXPECT_TRUE(relay.hasCut());
    EXPECT_FALSE(result(t.databaseThread->submit([this] { return t.database.usesServer(); })));
}
