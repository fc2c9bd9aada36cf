#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "services/checkout_service.h"
#include "services/counter_name.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/returns_repository.h"
#include "shop/customers/customer_book.h"
#include "shop/products/products_repository.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/customers/customers_screen.h"
#include "ui/home/home_screen.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CustomersScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.clock.time = QDateTime(QDate(2026, 12, 18), QTime(10, 0));
        CounterName::keep(&t.preferences, QStringLiteral("Counter 1"));
        t.database.database().exec(QStringLiteral("INSERT INTO shop_profile (id, name, address) VALUES (1, 'गुप्ता "
                                                  "स्टोर्स', '12 MG Road, Pune')"));
        ProductsRepository products(t.database, t.clock);
        for (const auto &[name, price, gst] : {std::tuple{"चावल 5kg", 632.0, 0.0}, {"Soap", 100.0, 18.0}}) {
            Product p;
            p.name = QString::fromUtf8(name);
            p.sellingPrice = price;
            p.gstPercentage = gst;
            p.stockQuantity = 20;
            p.id = products.addProduct(p);
            catalogue.push_back(p);
        }
        t.database.close();
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        t.container->read(navigationProvider).setIndex(5);
        screen = qobject_cast<CustomersScreen *>(app->homeScreen()->page(5));
        ASSERT_NE(screen, nullptr);
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // The page opens with the keys in its search.
        auto *search = screen->findChild<QLineEdit *>(QStringLiteral("customerSearch"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    }
    // A key as the keyboard sends it: to the widget with the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), k, modifiers);
    }
    void TearDown() override { app.reset(); }

    // Runs on the database thread, as the program's own jobs do.
    template <class Job> auto onDatabase(Job job)
    {
        auto done = t.databaseThread->submit(job);
        EXPECT_TRUE(waitFor(done));
        return done.result();
    }
    QWidget *dialog() { return app->overlays()->topPanel(); }
    void type(const QString &name, const QString &text)
    {
        auto *field = dialog()->findChild<QLineEdit *>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->clear();
        field->insert(text); // as an input method types it: Devanagari too
    }
    void press(const QString &name)
    {
        auto *button = dialog()->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool shows(const QString &text)
    {
        return QTest::qWaitFor([&] { return screen->rowTexts().join(QLatin1Char('\n')).contains(text); });
    }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    CustomersScreen *screen = nullptr;
    std::vector<Product> catalogue;
};

} // namespace

// The worked ledger through the page: a customer added with a ₹2,000 limit and ₹1,000 owed;
// a ₹750 bill on credit (₹1,750 due); ₹1,000 received (receipt RC/26-27/000001 printed, ₹750
// due); ₹118 returned against the balance (₹632 due). The list, the statement on screen and on
// paper, and the Dues list agree to the paisa.
TEST_F(CustomersScreenTest, TheWorkedLedgerOnScreenAndOnPaper)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->findChild<QLabel *>(QStringLiteral("customersSummary"))
            ->text()
            .startsWith(QStringLiteral("No customers yet"));
    }));
    key(Qt::Key_N);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    EXPECT_EQ(dialog()->objectName(), QStringLiteral("customerDialog"));
    type(QStringLiteral("bookName"), QStringLiteral("रमेश किराना"));
    type(QStringLiteral("bookPhone"), QStringLiteral("98765 43210"));
    type(QStringLiteral("creditLimit"), QStringLiteral("two thousand"));
    press(QStringLiteral("saveCustomer"));
    auto *problem = dialog()->findChild<QLabel *>(QStringLiteral("customerProblem"));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().startsWith(QStringLiteral("Credit limit: "))) << problem->text().toStdString();
    type(QStringLiteral("creditLimit"), QStringLiteral("2,000"));
    type(QStringLiteral("openingBalance"), QStringLiteral("₹1,000"));
    press(QStringLiteral("saveCustomer"));
    ASSERT_TRUE(shows(QStringLiteral("रमेश किराना | 98765 43210 | ₹1,000.00 | ₹2,000.00 | Never | Never")))
        << screen->rowTexts().join(QLatin1Char('\n')).toStdString();

    // ₹632 of rice and a ₹118 soap, on credit.
    const Invoice bill = onDatabase([&] {
        CartState cart;
        cart.items << InvoiceItem::priced(catalogue[0], 1) << InvoiceItem::priced(catalogue[1], 1);
        cart.customerName = QStringLiteral("रमेश किराना");
        cart.customerPhone = QStringLiteral("98765 43210");
        cart.paymentMode = Payments::kCredit;
        Invoice invoice = CheckoutService::invoiceFor(cart, t.clock.nowMicros(), QStringLiteral("QM"));
        invoice.counter = QStringLiteral("Counter 1");
        return BillingRepository(t.database).record(invoice);
    });
    screen->reload();
    ASSERT_TRUE(shows(QStringLiteral("| ₹1,750.00 | ₹2,000.00 | 18 Dec 2026 | Never")))
        << screen->rowTexts().join(QLatin1Char('\n')).toStdString();

    // More than is owed is refused with the figure; ₹1,000 is received and its receipt printed.
    key(Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("paymentDue"))->text(),
              QStringLiteral("रमेश किराना (98765 43210): ₹1,750.00 due."));
    type(QStringLiteral("paymentAmount"), QStringLiteral("5,000"));
    press(QStringLiteral("receivePayment"));
    auto *refused = dialog()->findChild<QLabel *>(QStringLiteral("paymentProblem"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused->isVisible(); }));
    EXPECT_EQ(refused->text(), QStringLiteral("₹5,000.00 is more than रमेश किराना owes (₹1,750.00)."));
    type(QStringLiteral("paymentAmount"), QStringLiteral("1,000"));
    QTest::keyClick(dialog()->findChild<QLineEdit *>(QStringLiteral("paymentAmount")), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog() && dialog()->findChild<QAbstractButton *>(QStringLiteral("Thermal Receipt (80mm)")); }));
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("RC/26-27/000001")))
        << app->messenger()->currentText().toStdString();
    QTest::mouseClick(dialog()->findChild<QAbstractButton *>(QStringLiteral("Thermal Receipt (80mm)")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1; }));
    EXPECT_EQ(t.printer.jobs.back().name, QStringLiteral("Receipt_RC-26-27-000001"));
    const QString receipt = readPdf(t.printer.jobs.back().bytes).text.simplified();
    for (const char *printed : {"गुप्ता स्टोर्स", "PAYMENT RECEIPT", "RC/26-27/000001", "रमेश किराना", "Paid by Cash",
                                "Balance before ₹1,750.00 due", "Amount received ₹1,000.00", "Balance now ₹750.00 due"})
        EXPECT_TRUE(receipt.contains(QString::fromUtf8(printed))) << printed << "\n" << receipt.toStdString();
    ASSERT_TRUE(shows(QStringLiteral("| ₹750.00 | ₹2,000.00 | 18 Dec 2026 | 18 Dec 2026")));

    // The soap back, against the balance.
    onDatabase([&] {
        const std::vector<ReturnableLine> lines = CreditNotes::returnable(t.database.connection(), *bill.id);
        ReturnRequest back{*bill.id,
                           {{lines.back().invoiceItemId, 1000}},
                           Payments::kCredit,
                           QStringLiteral("Torn"),
                           t.clock.nowMicros() + 1000};
        return ReturnsRepository(t.database).record(back).total();
    });
    screen->reload();
    ASSERT_TRUE(shows(QStringLiteral("| ₹632.00 |")));

    // The statement: every entry with the balance after it, on screen as on paper.
    key(Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    const auto lines = [&] {
        QStringList all;
        for (int row = 0;; ++row) {
            auto *label = dialog()->findChild<QLabel *>(QStringLiteral("line_%1_0").arg(row));
            if (!label)
                return all;
            auto *value = dialog()->findChild<QLabel *>(QStringLiteral("line_%1_1").arg(row));
            all << label->text() + (value ? QStringLiteral(" = ") + value->text() : QString());
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().join(QLatin1Char('\n')).contains(QStringLiteral("Closing")); }));
    const QStringList expected{
        QStringLiteral("Opening balance = ₹0.00"),
        QStringLiteral("18 Dec 2026 · Balance brought forward: +\u2060₹1,000.00 = ₹1,000.00"),
        QStringLiteral("18 Dec 2026 · %1 · Bill on credit: +\u2060₹750.00 = ₹1,750.00").arg(bill.invoiceNumber),
        QStringLiteral("18 Dec 2026 · RC/26-27/000001 · Payment received, Cash: −\u2060₹1,000.00 = ₹750.00"),
        QStringLiteral("18 Dec 2026 · CN/26-27/000001 · Goods returned from %1: −\u2060₹118.00 = ₹632.00")
            .arg(bill.invoiceNumber),
        QStringLiteral("Closing balance = ₹632.00"),
    };
    const QString shown = lines().join(QLatin1Char('\n'));
    for (const QString &line : expected)
        EXPECT_TRUE(shown.contains(line)) << line.toStdString() << "\n" << shown.toStdString();
    press(QStringLiteral("printStatement"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog()->findChild<QAbstractButton *>(QStringLiteral("Professional Invoice (A4)")); }));
    QTest::mouseClick(dialog()->findChild<QAbstractButton *>(QStringLiteral("Professional Invoice (A4)")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 2; }));
    EXPECT_EQ(t.printer.jobs.back().name, QStringLiteral("Statement_9876543210-2026-12-18"));
    const QString statement = readPdf(t.printer.jobs.back().bytes).text.simplified();
    for (const char *printed : {"STATEMENT OF ACCOUNT", "Opening balance ₹0.00", "−₹1,000.00 ₹750.00",
                                "−₹118.00 ₹632.00", "Closing balance ₹632.00", "Closing balance: ₹632.00 due"})
        EXPECT_TRUE(statement.contains(QString::fromUtf8(printed))) << printed << "\n" << statement.toStdString();
    QTest::keyClick(dialog(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));

    // Dues: only who owes, since the oldest bill not yet paid for (the opening ₹1,000 is paid).
    onDatabase([&] {
        return CustomerBook::save(
            t.database.connection(),
            CustomerEntry{0, QStringLiteral("Paid Up"), QStringLiteral("90000 00001"), {}, {}, {}, std::nullopt, 0},
            t.clock.now());
    });
    screen->reload();
    ASSERT_TRUE(shows(QStringLiteral("Paid Up")));
    key(Qt::Key_D);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rowTexts().size() == 1; }))
        << screen->rowTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen->rowTexts().front(),
              QStringLiteral("रमेश किराना | 98765 43210 | ₹632.00 | ₹2,000.00 | 18 Dec 2026 | 18 Dec 2026"));
    // The search takes a phone as typed, spaces or none.
    key(Qt::Key_D);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rowTexts().size() == 2; }));
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("customerSearch"));
    QTest::keyClicks(search, QStringLiteral("9876543"));
    EXPECT_EQ(screen->rowTexts().size(), 1);
    search->clear();
    QTest::keyClicks(search, QStringLiteral("paid"));
    ASSERT_EQ(screen->rowTexts().size(), 1);
    EXPECT_TRUE(screen->rowTexts().front().startsWith(QStringLiteral("Paid Up")));
}
