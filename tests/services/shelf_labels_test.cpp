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

// A weighed bag's label, in either kind of layout: it shows the net weight and the price the
// bill rings up, and the scale's code on it, read back by a barcode reader and then as the
// counter reads a scale's code, gives the same weight (or the price to the paisa).
TEST(ShelfLabels, ABagsLabelReadsBackToItsWeightAndPrice)
{
    Product rice = product(QStringLiteral("Loose Sona Masoori"), 46, QString());
    rice.unit = QStringLiteral("kg");
    rice.gstPercentage = 5;
    rice.scaleCode = QStringLiteral("00042");
    rice.mrp = 52;
    const ShelfLabels::Bag bag{rice, 1.25}; // 57.50 taxable, 1.4375 of each half: ₹60.38
    const std::vector<ScaleBarcode::Layout> weight{{QStringLiteral("21"), 5, 5, false}};
    const std::vector<ScaleBarcode::Layout> price{{QStringLiteral("23"), 5, 5, true}};
    const struct
    {
        const std::vector<ScaleBarcode::Layout> *layouts;
        ShelfLabels::Sheet sheet;
        const char *code;
    } cases[] = {{&weight, ShelfLabels::Sheet::Roll58, "2100042012509"},
                 {&price, ShelfLabels::Sheet::Roll80, "2300042060382"},
                 {&weight, ShelfLabels::Sheet::A4, "2100042012509"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ShelfLabels::bagCode(bag, *c.layouts), QString::fromLatin1(c.code));
        const QByteArray pdf = ShelfLabels::bagDocument(bag, *c.layouts, c.sheet);
        const PdfFacts facts = readPdf(pdf);
        EXPECT_EQ(facts.pages, 1);
        const QString text = facts.drawnText.simplified();
        for (const char *shown : {"Loose Sona Masoori", "Net 1.250 kg", "₹48.30 / kg", "MRP ₹52.00 / kg", "₹60.38"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        EXPECT_EQ(decoded(pdf), QStringList{QStringLiteral("EAN-13:") + QString::fromLatin1(c.code)});
        QString why;
        const auto read = ScaleBarcode::read(QString::fromLatin1(c.code), *c.layouts, &why);
        ASSERT_TRUE(read) << why.toStdString();
        const auto quantity = rice.scaledQuantity(*read, &why);
        ASSERT_TRUE(quantity) << why.toStdString();
        if (read->price)
            EXPECT_EQ(read->value, ShelfLabels::bagPrice(bag));
        else
            EXPECT_EQ(*quantity, 1.25);
    }

    // What no label can be made for is said.
    Product pens = product(QStringLiteral("Pens"), 10, QString());
    pens.scaleCode = QStringLiteral("00043");
    Product unnamed = rice;
    unnamed.scaleCode.clear();
    const struct
    {
        ShelfLabels::Bag bag;
        const char *said;
    } refused[] = {{{pens, 2}, "sold in pcs"},
                   {{unnamed, 1}, "has no scale code"},
                   {{rice, 120}, "120000 g does not fit the 5 digits"}};
    for (const auto &r : refused) {
        try {
            ShelfLabels::bagCode(r.bag, weight);
            ADD_FAILURE() << r.said;
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(r.said))) << e.message().toStdString();
        }
    }
}
