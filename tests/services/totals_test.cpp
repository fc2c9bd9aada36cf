#include "services/checkout_service.h"
#include "services/invoice_document.h"
#include "shop/billing/cart_state.h"
#include "shop/products/product_model.h"
#include "support/pdf_tools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

struct Line
{
    const char *name;
    double price, discountPercent, gstPercent;
    qint64 quantity;
};

Invoice sale(std::initializer_list<Line> lines, bool roundToRupee = false)
{
    CartState cart;
    cart.roundToRupee = roundToRupee;
    qint64 id = 1;
    for (const Line &l : lines) {
        Product p;
        p.id = id++;
        p.name = QString::fromUtf8(l.name);
        p.sellingPrice = l.price;
        p.discountPercentage = l.discountPercent;
        p.gstPercentage = l.gstPercent;
        p.stockQuantity = 1000000;
        cart.items.append(InvoiceItem::priced(p, l.quantity));
    }
    return CheckoutService::invoiceFor(cart, QDateTime(QDate(2025, 12, 14), QTime(21, 5)).toMSecsSinceEpoch() * 1000);
}

// The amount printed after a label, in paise: "CGST: ₹28.14", "Discount: - ₹13.55",
// "GRAND TOTAL: ₹2,795.71", "Round off: -0.01"; nullopt when the label is not printed.
std::optional<qint64> printed(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label)
                                     + QStringLiteral(":\\s*([+-]?)\\s*₹?([+-]?)(\\d[\\d,]*)\\.(\\d\\d)\\b"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 paisa = m.captured(3).remove(QLatin1Char(',')).toLongLong() * 100 + m.captured(4).toLongLong();
    return (m.captured(1) == QStringLiteral("-") || m.captured(2) == QStringLiteral("-")) ? -paisa : paisa;
}

} // namespace

// Every printed totals block adds up to the paisa as a reader adds it: subtotal, less the
// discount, plus CGST and SGST (always equal), plus the rounding to the rupee on a rounded bill,
// is the grand total; every row and column adds up; and the grand total is never split from
// its label, on any roll.
TEST(PrintedTotals, AddUpToThePaisaOnEveryLayout)
{
    const struct
    {
        const char *what;
        Invoice invoice;
    } sales[] = {
        {"odd-paisa tax with a discount",
         sale({{"Surf Excel", 135.50, 10, 18, 1}, {"Toned Milk", 54, 0, 5, 1}, {"चीनी 1kg", 48, 0, 5, 5}})},
        {"a lakh and more with a discount", sale({{"Refrigerator", 62300, 0, 5, 2}, {"Stabiliser", 2150, 10, 18, 1}})},
        {"three tens at 18 %", sale({{"Pen", 10, 0, 18, 3}})},
        {"four rates, odd paise",
         sale({{"Rice", 61.37, 3, 5, 7},
               {"Soap", 38.45, 0, 18, 3},
               {"Ghee", 545.5, 2.5, 12, 1},
               {"Tea", 133.33, 0, 0, 2},
               {"Perfume", 999.99, 7.5, 28, 1}})},
        {"one paisa", sale({{"Toffee", 0.01, 0, 18, 1}})},
        // 4.9995 off a unit: the row takes 20.00 off the line, not 4 x 5.00.
        {"a discount of more than two decimals", sale({{"Shampoo", 99.99, 5, 18, 4}, {"Comb", 18.75, 0, 12, 1}})},
        {"halves of a paisa in each tax", sale({{"Butter", 285, 5, 12, 1}, {"Atta", 45.5, 0, 5, 3}})},
        {"rounded to the rupee, down", sale({{"Butter", 285, 5, 12, 1}, {"Pen", 10, 0, 18, 1}}, true)},
        {"rounded to the rupee, up", sale({{"Rice", 61.37, 3, 5, 7}}, true)},
        {"sixty lines",
         [] {
             Invoice many = sale({{"Rice", 61.37, 3, 12, 7}});
             for (int i = 1; i < 60; ++i)
                 many.items.append(many.items.front());
             many.subtotal *= 60;
             many.cgst *= 60;
             many.sgst *= 60;
             many.total *= 60;
             return many;
         }()},
    };
    ShopDetails shop;
    shop.name = QStringLiteral("Gupta Stores");
    const QDateTime now(QDate(2025, 12, 14), QTime(21, 5));
    for (const auto &s : sales) {
        std::vector<std::pair<QString, QByteArray>> documents{
            {QStringLiteral("checkout"), InvoiceDocument::checkout(s.invoice, shop, QString())}};
        for (const char *key : {"Thermal", "Thermal58", "A4", "A5"})
            documents.emplace_back(QString::fromLatin1(key),
                                   InvoiceDocument::reprint(QString::fromLatin1(key), s.invoice, shop, now));
        for (const auto &[layout, bytes] : documents) {
            SCOPED_TRACE(std::string(s.what) + " / " + layout.toStdString());
            const QString text = readPdf(bytes).text;
            const auto subtotal = printed(text, QStringLiteral("Subtotal"));
            const auto cgst = printed(text, QStringLiteral("CGST"));
            const auto sgst = printed(text, QStringLiteral("SGST"));
            const auto grand = printed(text, QStringLiteral("GRAND TOTAL"));
            ASSERT_TRUE(subtotal && cgst && sgst && grand) << text.toStdString();
            EXPECT_EQ(*cgst, *sgst);
            const qint64 discount = printed(text, QStringLiteral("Discount")).value_or(0);
            const qint64 roundOff = printed(text, QStringLiteral("Round off")).value_or(0);
            EXPECT_EQ(*subtotal + (discount < 0 ? discount : -discount) + *cgst + *sgst + roundOff, *grand)
                << text.toStdString();
            EXPECT_LE(qAbs(roundOff), 50);
            EXPECT_TRUE(roundOff == 0 || *grand % 100 == 0);
            EXPECT_EQ(roundOff != 0, s.invoice.figures().roundOff != 0);
            // On sheets every row adds up as printed, quantity x price - discount + GST = total,
            // and the columns add up to the block: totals (with the round-off) to the grand
            // total, GST to CGST + SGST, discounts to the Discount line.
            if (!layout.startsWith(QStringLiteral("Thermal"))) {
                const QRegularExpression row(QStringLiteral(
                    "\\s(\\d+) pcs\\s+([\\d,]+)\\.(\\d\\d)\\s+(?:-([\\d,]+)\\.(\\d\\d)|-)\\s+[\\d.]+%\\s+(["
                    "\\d,]+)\\.(\\d\\d)\\s+₹?([\\d,]+)\\.(\\d\\d)"));
                const auto paise = [](const QRegularExpressionMatch &m, int n) {
                    return QString(m.captured(n)).remove(QLatin1Char(',')).toLongLong() * 100
                        + m.captured(n + 1).toLongLong();
                };
                qint64 totals = 0, gst = 0, discounts = 0;
                int rows = 0;
                for (auto it = row.globalMatch(text); it.hasNext(); ++rows) {
                    const QRegularExpressionMatch m = it.next();
                    const qint64 quantity = m.captured(1).toLongLong();
                    const qint64 off = m.captured(4).isEmpty() ? 0 : paise(m, 4);
                    EXPECT_EQ(quantity * paise(m, 2) - off + paise(m, 6), paise(m, 8)) << m.captured(0).toStdString();
                    totals += paise(m, 8);
                    gst += paise(m, 6);
                    discounts += off;
                }
                EXPECT_EQ(rows, s.invoice.items.size()) << text.toStdString();
                EXPECT_EQ(totals + roundOff, *grand);
                EXPECT_EQ(gst, *cgst + *sgst);
                EXPECT_EQ(discounts, qAbs(discount));
            }
            // On sheets, the tax summary's closing row adds up to the same: the taxable value to
            // subtotal less discount, and CGST and SGST to theirs.
            if (!layout.startsWith(QStringLiteral("Thermal"))) {
                const QRegularExpressionMatch summary =
                    QRegularExpression(
                        QStringLiteral("\\bTotal[ \\t]+([\\d,]+)\\.(\\d\\d)[ \\t]+([\\d,]+)\\.(\\d\\d)[ \\t]+"
                                       "([\\d,]+)\\.(\\d\\d)"))
                        .match(text);
                ASSERT_TRUE(summary.hasMatch()) << text.toStdString();
                const auto paisa = [&](int n) {
                    return QString(summary.captured(n)).remove(QLatin1Char(',')).toLongLong() * 100
                        + summary.captured(n + 1).toLongLong();
                };
                EXPECT_EQ(paisa(1), *subtotal - qAbs(discount));
                EXPECT_EQ(paisa(3), *cgst);
                EXPECT_EQ(paisa(5), *sgst);
            }
            // The grand total's label and its whole amount share a line, a space apart.
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("GRAND TOTAL:[ \\t]+₹[\\d,]+\\.\\d\\d")).match(text).hasMatch())
                << text.toStdString();
        }
    }
}

// Whatever the shop typed prints whole, in Latin letters and in Indian scripts, on the checkout
// invoice and on every reprint layout, the 58 mm roll too: every line of a four-line address, a
// long shop name, the customer's name and an 80-character product name wrap, and nothing is cut
// short with an ellipsis.
TEST(PrintedText, EveryTypedLinePrintsWhole)
{
    const struct
    {
        const char *script, *shopName, *address, *customer, *product;
    } cases[] = {
        {"Latin", "Shree Ganesh Kirana & General Stores",
         "Shop No. 4, Ground Floor, Laxmi Niwas Co-operative Housing Society\nStation Road\n"
         "Near Shivaji Chowk\nDombivli East 421201",
         "Sunita Devi", "Fortune Premium Kachi Ghani Pure Mustard Oil Pouch One Litre Family Saver Pack Extra"},
        {"Devanagari", "श्री गणेश किराना एवं जनरल स्टोर्स",
         "दुकान क्रमांक 4, लक्ष्मी निवास सहकारी गृहनिर्माण संस्था\nस्टेशन रोड\nशिवाजी चौक के पास\n"
         "डोंबिवली पूर्व 421201",
         "सुनीता देवी", "फॉर्च्यून प्रीमियम कच्ची घानी शुद्ध सरसों का तेल पाउच एक लीटर फैमिली सेवर पैक क्षत्रिय ज्ञान हृदय"},
        {"Tamil and more", "ஸ்ரீ முருகன் ஸ்டோர்ஸ் ₹", "அண்ணா சாலை\nசென்னை 600002", "லக்ஷ்மி 😊",
         "நல்லெண்ணெய் ஒரு லிட்டர் 🛒"},
    };
    const QDateTime now(QDate(2025, 12, 14), QTime(21, 5));
    for (const auto &c : cases) {
        ShopDetails shop;
        shop.name = QString::fromUtf8(c.shopName);
        shop.address = QString::fromUtf8(c.address);
        Invoice invoice = sale({{"Soap", 10, 0, 18, 1}});
        invoice.items.front().productName = QString::fromUtf8(c.product);
        invoice.customerName = QString::fromUtf8(c.customer);
        std::vector<std::pair<QString, QByteArray>> documents{
            {QStringLiteral("checkout"), InvoiceDocument::checkout(invoice, shop, QString())}};
        for (const char *key : {"Thermal", "Thermal58", "A4", "A5"})
            documents.emplace_back(QString::fromLatin1(key),
                                   InvoiceDocument::reprint(QString::fromLatin1(key), invoice, shop, now));
        const QString typed =
            QStringList({shop.name, shop.address, *invoice.customerName, invoice.items.front().productName})
                .join(QLatin1Char(' '));
        for (const auto &[layout, bytes] : documents) {
            SCOPED_TRACE(std::string(c.script) + " / " + layout.toStdString());
            const QString text = readPdf(bytes).drawnText;
            EXPECT_FALSE(text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026))) << text.toStdString();
            // Poppler may put a space inside a word whose vowel sign is drawn before its
            // consonant, so words are looked for in the text without its spaces.
            const QString letters = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
            for (const QString &word : typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                // Emoji print as colour pictures, which carry no text to read back.
                if (std::any_of(word.begin(), word.end(), [](QChar ch) { return ch.isSurrogate(); }))
                    continue;
                EXPECT_TRUE(letters.contains(word, Qt::CaseInsensitive)) << word.toStdString() << "\n"
                                                                         << text.toStdString();
            }
        }
    }
}

namespace {

// The bands of ink down the left half of a rendered page: runs of pixel rows holding any dark
// pixel. The right half is left out: its column (invoice number, date) keeps its own line pitch,
// so its lines would bridge the gaps of a taller left column.
int inkBands(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return -1;
    file.close();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), file.fileName(), dir.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return -1;
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < page.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < page.width() / 2 && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 160;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

} // namespace

// Lines of Devanagari (matras above, conjuncts below) keep clear of the lines around them: on
// the checkout invoice and every reprint layout, a page has as many separate lines of ink as the
// same page in Latin letters.
TEST(PrintedText, TallScriptsDoNotOverlapTheirNeighbours)
{
    const auto document = [](const QString &layout, const char *shopName, const char *address, const char *customer,
                             const char *product) {
        ShopDetails shop;
        shop.name = QString::fromUtf8(shopName);
        shop.address = QString::fromUtf8(address);
        shop.phone = QStringLiteral("98450 12345");
        Invoice invoice = sale({{product, 48, 0, 5, 5}});
        invoice.customerName = QString::fromUtf8(customer);
        invoice.customerPhone = QStringLiteral("90000 12345");
        return layout == QStringLiteral("checkout")
            ? InvoiceDocument::checkout(invoice, shop, QString())
            : InvoiceDocument::reprint(layout, invoice, shop, QDateTime(QDate(2025, 12, 14), QTime(21, 5)));
    };
    for (const char *key : {"checkout", "Thermal", "Thermal58", "A4", "A5"}) {
        SCOPED_TRACE(key);
        const QString layout = QString::fromLatin1(key);
        const int latin =
            inkBands(document(layout, "Ganesh Kirana", "Station Road\nDombivli", "Sunita Devi", "Sugar 1kg"));
        const int devanagari = inkBands(document(layout, "गणेश किराना", "स्टेशन रोड\nडोंबिवली", "सुनीता देवी", "चीनी 1kg"));
        ASSERT_GT(latin, 10);
        EXPECT_EQ(devanagari, latin);
    }
}
