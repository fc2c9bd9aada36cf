#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "services/checkout_service.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_state.h"
#include "shop/products/product_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int status = -1;
    QString out, err;
};

// The real program with no display at all, on a home folder of its own.
Outcome quillmart(const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLMART_BINARY), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

// `quillmart --gstr1 PERIOD --out FOLDER` writes the return without a window; a month with a
// product sold without an HSN code, a mistyped period or folder, or a half-given line exits
// non-zero with the reason, and writes nothing.
TEST(Gstr1Command, WritesTheReturnWithoutAWindow)
{
    QTemporaryDir home;
    const QString data = QDir(home.path()).filePath(QStringLiteral(".local/share/Quillmart/Quillmart"));
    const QString out = QDir(home.path()).filePath(QStringLiteral("returns"));
    ASSERT_TRUE(QDir().mkpath(out));
    {
        DatabaseHelper shop(data);
        SqlConnection &db = shop.database();
        db.exec(QStringLiteral("INSERT INTO shop_profile (id, name, gstin) VALUES (1, 'Gupta', '27AAPFU0939F1ZV')"));
        Product tea;
        tea.name = QStringLiteral("Tea");
        tea.hsnCode = QStringLiteral("0902");
        tea.sellingPrice = 100;
        tea.gstPercentage = 5;
        tea.stockQuantity = 100;
        const QDateTime at(QDate(2025, 12, 5), QTime(10, 0));
        tea.id = db.insert(QStringLiteral("products"), tea.toMap(at));
        Product salt = tea;
        salt.id.reset();
        salt.name = QStringLiteral("Salt");
        salt.hsnCode.clear();
        salt.id = db.insert(QStringLiteral("products"), salt.toMap(at));
        for (const auto &[product, day] : {std::pair{tea, 5}, std::pair{tea, 6}, std::pair{salt, 8}}) {
            CartState cart;
            cart.items << InvoiceItem::priced(product, 1);
            const QDateTime when(QDate(2025, day == 8 ? 11 : 12, day), QTime(10, 0));
            BillingRepository(shop).record(
                CheckoutService::invoiceFor(cart, when.toMSecsSinceEpoch() * 1000, QStringLiteral("QM")));
        }
    }

    const Outcome written =
        quillmart(home.path(), {QStringLiteral("--gstr1"), QStringLiteral("2025-12"), QStringLiteral("--out"), out});
    EXPECT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.startsWith(QStringLiteral("GSTR-1 for December 2025 (2 invoices) written in ")))
        << written.out.toStdString();
    const QDir folder(QDir(out).filePath(QStringLiteral("GSTR1_27AAPFU0939F1ZV_122025")));
    EXPECT_TRUE(folder.exists(QStringLiteral("hsn(b2c).csv")));
    QFile docs(folder.filePath(QStringLiteral("docs.csv")));
    ASSERT_TRUE(docs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(docs.readAll().contains("QM/25-26/000001,QM/25-26/000002,2,0"));

    // The quarter holds November's salt, sold without a code: nothing is written.
    const Outcome refused =
        quillmart(home.path(), {QStringLiteral("--gstr1"), QStringLiteral("2025-Q3"), QStringLiteral("--out"), out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("without an HSN code"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Salt"))) << refused.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folder.dirName()});

    const struct
    {
        QStringList arguments;
        int status;
        const char *said;
    } mistakes[] = {
        {{QStringLiteral("--gstr1"), QStringLiteral("2025-13"), QStringLiteral("--out"), out},
         1,
         "not a return period"},
        {{QStringLiteral("--gstr1"), QStringLiteral("2025-12"), QStringLiteral("--out"), out + QStringLiteral("/nope")},
         1,
         "does not exist"},
        {{QStringLiteral("--gstr1"), QStringLiteral("2025-12")}, 2, "go together"},
        {{QStringLiteral("--gstr1"), QStringLiteral("2025-12"), QStringLiteral("--out"), out, QStringLiteral("--x")},
         2,
         "Unknown option 'x'"},
    };
    for (const auto &m : mistakes) {
        SCOPED_TRACE(m.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = quillmart(home.path(), m.arguments);
        EXPECT_EQ(run.status, m.status);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(m.said))) << run.err.toStdString();
    }
}
