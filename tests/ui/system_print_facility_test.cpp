#include "services/invoice_document.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/platform/system_print_facility.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

SystemPrintFacility::Chooser answer(std::optional<PrintDestination> destination,
                                    std::optional<PageFormat> *asked = nullptr)
{
    return [destination, asked](QWidget *, const QString &, const std::optional<PageFormat> &format) {
        if (asked)
            *asked = format;
        return QtFuture::makeReadyFuture(destination);
    };
}

QByteArray receipt(const QString &number)
{
    Invoice invoice;
    invoice.invoiceNumber = number;
    invoice.subtotal = 100;
    invoice.cgst = invoice.sgst = 9;
    invoice.total = 118;
    invoice.paymentMode = QStringLiteral("Cash");
    invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(21, 5));
    invoice.items = {InvoiceItem{1, QStringLiteral("Soap"), 1, 100, 0, 18, 18, 118, QStringLiteral("3401"),
                                 QStringLiteral("pcs"), std::nullopt, std::nullopt}};
    ShopDetails shop;
    shop.name = QStringLiteral("Gupta Stores");
    return InvoiceDocument::reprint(QStringLiteral("Thermal"), invoice, shop, QDateTime::currentDateTime());
}

} // namespace

TEST(SystemPrintFacility, CancelPrintsNothingAndFileTargetsGetTheBytesUnchanged)
{
    int built = 0;
    const auto build = [&](const PageFormat &) {
        ++built;
        return QByteArray("%PDF-1.4 test");
    };
    SystemPrintFacility cancelled(answer(std::nullopt));
    auto none = cancelled.layoutPdf(nullptr, QStringLiteral("Invoice_INV-1"), std::nullopt, build);
    ASSERT_TRUE(waitFor(none));
    EXPECT_EQ(none.result().kind, PrintOutcome::Kind::Cancelled);
    EXPECT_EQ(built, 0);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    std::optional<PageFormat> asked;
    SystemPrintFacility toFile(answer(PrintDestination{{}, target, 1}, &asked));
    auto done = toFile.layoutPdf(nullptr, QStringLiteral("Invoice_INV-1"),
                                 InvoiceDocument::pageFormat(QStringLiteral("A5")), build);
    ASSERT_TRUE(waitFor(done));
    // Written to a file: the outcome names it, so nobody is told it was printed.
    EXPECT_EQ(done.result(), (PrintOutcome{PrintOutcome::Kind::SavedToFile, target}));
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->name, QStringLiteral("A5"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 test"));

    // A folder that cannot take the file fails the print instead of reporting success.
    SystemPrintFacility nowhere(answer(PrintDestination{{}, dir.filePath(QStringLiteral("missing/dir/out.pdf")), 1}));
    auto failed = nowhere.layoutPdf(nullptr, QStringLiteral("Invoice_INV-1"), std::nullopt, build);
    ASSERT_TRUE(waitFor(failed));
    EXPECT_ANY_THROW(failed.waitForFinished());
}

TEST(SystemPrintFacility, SystemDialogOffersPrintingToAFileAndCancelCompletes)
{
    SystemPrintFacility facility;
    QWidget window;
    window.show();
    int built = 0;
    auto done = facility.layoutPdf(&window, QStringLiteral("Invoice_INV-1"),
                                   InvoiceDocument::pageFormat(QStringLiteral("A5")), [&](const PageFormat &) {
                                       ++built;
                                       return QByteArray();
                                   });
    QPrintDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = window.findChild<QPrintDialog *>();
        return dialog && dialog->isVisible();
    }));
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    QStringList names;
    for (int i = 0; i < printers->count(); ++i)
        names << printers->itemText(i);
    EXPECT_TRUE(names.filter(QStringLiteral("Print to File")).size() == 1)
        << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);

    dialog->reject();
    ASSERT_TRUE(waitFor(done));
    EXPECT_EQ(done.result().kind, PrintOutcome::Kind::Cancelled);
    EXPECT_EQ(built, 0);
}

TEST(SystemPrintFacility, ReadsThePageSizeOfTheDocument)
{
    const auto size = SystemPrintFacility::pageSize(receipt(QStringLiteral("INV-7")));
    ASSERT_TRUE(size.has_value());
    EXPECT_NEAR(size->width(), 226.77, 0.01);
    EXPECT_GT(size->height(), 200);
    EXPECT_FALSE(SystemPrintFacility::pageSize("not a pdf").has_value());
}

// Prints to the cups-pdf queue of the private CUPS server that the test command starts.
TEST(SystemPrintFacility, PrintsToARealCupsQueue)
{
    const QString queue = qEnvironmentVariable("QUILLMART_CUPS_QUEUE");
    const QString outDir = qEnvironmentVariable("QUILLMART_CUPS_OUTDIR");
    if (queue.isEmpty() || outDir.isEmpty()) {
        // The test command always starts one; only a run by hand may go without.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no CUPS server with a cups-pdf queue: the test command should have started one";
        GTEST_SKIP() << "no CUPS server with a cups-pdf queue (the test command starts one)";
    }

    const QString number = QStringLiteral("INV-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QStringList before = QDir(outDir).entryList(QDir::Files);
    SystemPrintFacility facility(answer(PrintDestination{queue, {}, 1}));
    auto done = facility.layoutPdf(nullptr, QStringLiteral("Invoice_") + number,
                                   InvoiceDocument::pageFormat(QStringLiteral("Thermal")),
                                   [&](const PageFormat &) { return receipt(number); });
    ASSERT_TRUE(waitFor(done, 30000));
    ASSERT_NO_THROW(done.waitForFinished());
    EXPECT_EQ(done.result().kind, PrintOutcome::Kind::Sent);

    // cups-pdf converts the job through PostScript and writes a new PDF file.
    QString found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (const QString &name : QDir(outDir).entryList(QDir::Files)) {
                if (before.contains(name) || !name.endsWith(QStringLiteral(".pdf")))
                    continue;
                const PdfFacts facts = readPdf([&] {
                    QFile file(QDir(outDir).filePath(name));
                    file.open(QIODevice::ReadOnly);
                    return file.readAll();
                }());
                if (facts.text.contains(number)) {
                    found = name;
                    return true;
                }
            }
            return false;
        },
        60000);
    ASSERT_TRUE(arrived) << "no output in " << outDir.toStdString();
    QFile::remove(QDir(outDir).filePath(found));
}
