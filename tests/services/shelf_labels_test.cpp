#include "core/errors/app_error.h"
#include "core/utils/barcode.h"
#include "services/shelf_labels.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Product product(const QString &name, double price, const QString &barcode)
{
    Product p;
    p.name = name;
    p.sellingPrice = price;
    p.barcode = barcode;
    return p;
}

// Every code a barcode reader finds on the pages, as "TYPE:digits".
QStringList decoded(const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("labels.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return {};
    out.close();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), file,
                  QDir(dir.path()).filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(60000))
        return {};
    QStringList codes;
    for (const QString &page : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess read;
        read.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QDir(dir.path()).filePath(page)});
        read.waitForFinished(60000);
        codes += QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    codes.sort();
    return codes;
}

} // namespace

// Labels on an A4 sheet and on both rolls: every product with a code gets one, with its name
// and price, and a barcode reader reads each code back to its digits.
TEST(ShelfLabels, EveryCodeReadsBackOnEverySheet)
{
    const std::vector<Product> products{
        product(QStringLiteral("Parle-G Biscuits 250g"), 25, QStringLiteral("5901234123457")),
        product(QStringLiteral("Tata Salt 1kg"), 28.5, QStringLiteral("96385074")),
        product(QStringLiteral("Colgate 100g"), 55, QStringLiteral("036000291452")),
        product(QString::fromUtf8("चना दाल खुली (loose, by the kilo) from the old market"), 96,
                Barcode::inStoreEan13(0, 17)),
        product(QStringLiteral("Shop's own code"), 10, QStringLiteral("QM-TEA-01")),
        // ₹285 less 5 %, plus 6 % CGST and 6 % SGST of ₹270.75 (₹16.245 each, to ₹16.25): the
        // label shows what the bill rings up.
        [] {
            Product butter = product(QStringLiteral("Amul Butter 500g"), 285, QStringLiteral("8901262000147"));
            butter.discountPercentage = 5;
            butter.gstPercentage = 12;
            return butter;
        }(),
        product(QStringLiteral("No code, no label"), 5, QString()),
    };
    const struct
    {
        ShelfLabels::Sheet sheet;
        double width, height; // points
        int pages;
    } sheets[] = {{ShelfLabels::Sheet::A4, 595, 842, 1},
                  {ShelfLabels::Sheet::Roll80, 227, 113, 6},
                  {ShelfLabels::Sheet::Roll58, 164, 102, 6}};
    for (const auto &s : sheets) {
        SCOPED_TRACE(ShelfLabels::format(s.sheet).name.toStdString());
        const QByteArray pdf = ShelfLabels::document(products, s.sheet);
        const PdfFacts facts = readPdf(pdf);
        EXPECT_EQ(facts.pages, s.pages);
        EXPECT_NEAR(facts.pageSize.width(), s.width, 1);
        EXPECT_NEAR(facts.pageSize.height(), s.height, 1);
        const QString text = QString(facts.drawnText).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char *shown :
             {"Parle-GBiscuits250g", "₹25.00", "TataSalt1kg", "₹28.50", "₹96.00", "₹10.00", "₹303.25"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
        EXPECT_FALSE(text.contains(QStringLiteral("Nocode")));
        EXPECT_FALSE(text.contains(QStringLiteral("₹285"))) << "the price before discount and tax";
        // zbar reads a UPC-A as the EAN-13 it also is: with a leading 0.
        EXPECT_EQ(decoded(pdf),
                  (QStringList{QStringLiteral("CODE-128:QM-TEA-01"), QStringLiteral("EAN-13:0036000291452"),
                               QStringLiteral("EAN-13:2000000000176"), QStringLiteral("EAN-13:5901234123457"),
                               QStringLiteral("EAN-13:8901262000147"), QStringLiteral("EAN-8:96385074")}));
    }
    EXPECT_THROW(ShelfLabels::document({products.back()}, ShelfLabels::Sheet::A4), AppError);
}
