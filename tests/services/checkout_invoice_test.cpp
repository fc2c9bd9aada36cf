#include "core/database/sql_connection.h"
#include "core/utils/shop_details_helper.h"
#include "services/checkout_service.h"
#include "services/data_service.h"
#include "services/printing_service.h"
#include "shop/products/products_repository.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

InvoiceItem line(const char *name, qint64 quantity, double price, double discount, double gstRate)
{
    InvoiceItem item;
    item.productId = 1;
    item.productName = QString::fromUtf8(name);
    item.quantity = quantity;
    item.price = price;
    item.discount = discount;
    item.gstPercentage = gstRate;
    const double taxable = (price - discount) * quantity;
    item.gstAmount = taxable * gstRate / 100;
    item.total = taxable + item.gstAmount;
    return item;
}

Invoice invoice(int lines = 2)
{
    Invoice inv;
    inv.invoiceNumber = QStringLiteral("INV-1");
    inv.customerName = QString();
    inv.customerPhone = QString();
    inv.paymentMode = QStringLiteral("UPI");
    inv.createdAt = QDateTime(QDate(2025, 12, 14), QTime(21, 5, 30));
    inv.items = {line("Bath Soap", 1, 100, 0, 18), line("Basmati Rice 5kg", 2, 350, 5, 5)};
    for (int i = 2; i < lines; ++i)
        inv.items.append(line("Extra item", 1, 10, 0, 12));
    double gst = 0;
    for (const InvoiceItem &item : inv.items) {
        inv.subtotal += item.price * double(item.quantity);
        gst += item.gstAmount;
        inv.total += item.total;
    }
    inv.cgst = gst / 2;
    inv.sgst = gst / 2;
    return inv;
}

class CheckoutInvoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShopDetailsHelper::saveDetails(t.database, QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh Gupta"),
                                       QStringLiteral("12 MG Road, Pune"), QStringLiteral("98765 43210"),
                                       QStringLiteral("27ABCDE1234F1Z5"));
        t.database.close();
    }

    PdfFacts print(const Invoice &inv, const QString &fontsDir)
    {
        // The profile as a checkout reads it, then the document.
        auto shop = DataService(*t.databaseThread, t.database, t.clock).loadShopDetails();
        EXPECT_TRUE(waitFor(shop));
        PrintingService service(t.printer, fontsDir);
        auto done = service.printInvoice(inv, shop.result());
        EXPECT_TRUE(waitFor(done));
        done.waitForFinished();
        EXPECT_EQ(t.printer.jobs.size(), 1u);
        return t.printer.jobs.empty() ? PdfFacts{} : readPdf(t.printer.jobs.back().bytes);
    }

    QString fonts() const { return QDir(t.paths.assetsDir()).filePath(QStringLiteral("fonts")); }

    TestPlatform t;
};

} // namespace

TEST_F(CheckoutInvoiceTest, PrintsOneA4PageWithTheSaleAndTheShop)
{
    const PdfFacts pdf = print(invoice(), fonts());
    ASSERT_EQ(t.printer.jobs.size(), 1u);
    EXPECT_EQ(t.printer.jobs[0].name, QStringLiteral("Invoice_INV-1"));
    EXPECT_FALSE(t.printer.jobs[0].format.has_value());

    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NEAR(pdf.pageSize.width(), 595.28, 0.01);
    EXPECT_NEAR(pdf.pageSize.height(), 841.89, 0.01);
    // Roboto from the fonts folder, and the Helvetica face (Liberation Sans) for
    // the invoice's own lines, with its missing rupee sign from Noto Sans; every face embedded.
    EXPECT_EQ(QSet<QString>(pdf.fonts.begin(), pdf.fonts.end()),
              (QSet<QString>{QStringLiteral("Roboto-Regular"), QStringLiteral("Roboto-Bold"),
                             QStringLiteral("LiberationSans"), QStringLiteral("NotoSans-Regular")}))
        << pdf.fonts.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(pdf.embeddedFonts, pdf.fonts);

    const QString &text = pdf.text;
    for (const char *expected : {"Gupta Stores",
                                 "12 MG Road, Pune",
                                 "GSTIN: 27ABCDE1234F1Z5",
                                 "Phone: 98765 43210",
                                 "Tax Invoice",
                                 "#INV-1",
                                 "Date: 14-12-2025 21:05",
                                 "Bill To:",
                                 "Walk-in Customer",
                                 "Product",
                                 "Qty",
                                 "Price",
                                 "Disc",
                                 "GST",
                                 "Total",
                                 "-10.00", // the line's discount: 5.00 a unit, twice
                                 "18.00",
                                 "118.00",
                                 "Subtotal: ₹800.00",
                                 "GRAND TOTAL: ₹",
                                 "Tax payable on reverse charge: No",
                                 "For Gupta Stores",
                                 "Authorised Signatory",
                                 "Thank you for your business!"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The GST column shows the amount, beside the line's rate; the rates are summed up in the
    // tax summary, and the state comes from the GSTIN. Money is written with the rupee sign.
    EXPECT_TRUE(text.contains(QStringLiteral("Tax Summary"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Place of Supply: 27-Maharashtra"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Rs.")));
    EXPECT_FALSE(text.contains(QStringLiteral("UPI")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ramesh")));
    // The soap line has no discount: its Disc cell is "-" alone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Bath Soap\\s+-\\s+1 pcs\\s+100.00\\s+-\\s+18%\\s+18.00\\s+118.00"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

// Loose goods print with their unit, and a bill with lines below their MRP says what the
// customer saved: 1.250 kg of rice at ₹95 with 5 % is ₹124.69 against ₹137.50 at its MRP.
TEST_F(CheckoutInvoiceTest, MeasuredLinesPrintTheirUnitAndTheSavingOnTheMrp)
{
    Invoice inv = invoice();
    Product rice;
    rice.id = 7;
    rice.name = QStringLiteral("Loose Basmati");
    rice.unit = QStringLiteral("kg");
    rice.sellingPrice = 95;
    rice.gstPercentage = 5;
    rice.mrp = 110;
    inv.items = {InvoiceItem::priced(rice, 1.25)};
    const QString text = print(inv, fonts()).text;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1.250 kg\\s+95.00")).match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GRAND TOTAL: ₹124.69"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("You saved ₹12.81 on the MRP"))) << text.toStdString();
    // Under the line's name, its MRP per kilogram and what the line saved.
    EXPECT_TRUE(text.contains(QStringLiteral("MRP ₹110.00 / kg ·"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("saved ₹12.81")), 2) << text.toStdString();
}

TEST_F(CheckoutInvoiceTest, MissingFontFilesGiveAHelveticaDocument)
{
    const PdfFacts pdf = print(invoice(), t.root.filePath(QStringLiteral("no-fonts")));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.fonts, (QStringList{QStringLiteral("LiberationSans"), QStringLiteral("NotoSans-Regular")}))
        << pdf.fonts.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("GRAND TOTAL: ₹")));
}

TEST_F(CheckoutInvoiceTest, WhateverTheShopTypesPrintsAsTyped)
{
    auto saved = t.databaseThread->submit([&] {
        ShopDetailsHelper::saveDetails(t.database, QString::fromUtf8("श्री गुप्ता किराना"), QString(),
                                       QString::fromUtf8("Prices in ₹, त्रिवेणी नगर"), QString(), QString());
    });
    ASSERT_TRUE(waitFor(saved));
    Invoice inv = invoice();
    inv.customerName = QString::fromUtf8("क्षत्रिय Café");
    inv.items[0].productName = QString::fromUtf8("चीनी 1kg ₹45");
    const PdfFacts pdf = print(inv, fonts());
    for (const char *typed : {"श्री गुप्ता किराना", "Prices in ₹, त्रिवेणी नगर", "क्षत्रिय Café", "चीनी 1kg ₹45"})
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(typed))) << typed << "\n" << pdf.text.toStdString();
    // What the profile leaves blank is not printed as a bare label.
    EXPECT_FALSE(pdf.text.contains(QStringLiteral("GSTIN:"))) << pdf.text.toStdString();
    EXPECT_FALSE(pdf.text.contains(QStringLiteral("Phone:"))) << pdf.text.toStdString();
    EXPECT_TRUE(pdf.embeddedFonts.contains(QStringLiteral("Roboto-Regular")));
    EXPECT_EQ(pdf.embeddedFonts, pdf.fonts);
}

TEST_F(CheckoutInvoiceTest, ALongSaleContinuesOnFurtherPagesWithEveryLine)
{
    Invoice inv = invoice(60);
    inv.customerName = QStringLiteral("Anita Sharma");
    inv.customerPhone = QStringLiteral("90000 12345");
    const PdfFacts pdf = print(inv, fonts());
    ASSERT_GT(pdf.pages, 1);
    EXPECT_EQ(int(pdf.text.count(QStringLiteral("Extra item"))) + 2, 60); // every line is printed
    EXPECT_FALSE(pdf.text.contains(QStringLiteral("more lines")));
    for (int page = 0; page < pdf.pages; ++page) {
        const QString text = pdf.pageTexts[page];
        EXPECT_TRUE(text.contains(QStringLiteral("Product"))) << page; // the header row again
        EXPECT_TRUE(
            text.simplified().contains(QStringLiteral("Invoice #INV-1 - Page %1 of %2").arg(page + 1).arg(pdf.pages)))
            << text.toStdString();
    }
    // The totals and the closing line follow the last row, never alone on their page.
    const QString last = pdf.pageTexts[pdf.pages - 1];
    EXPECT_TRUE(last.contains(QStringLiteral("GRAND TOTAL: ₹")));
    EXPECT_TRUE(last.contains(QStringLiteral("Extra item")));
    EXPECT_TRUE(last.contains(QStringLiteral("Thank you for your business!")));
    EXPECT_EQ(pdf.text.count(QStringLiteral("GRAND TOTAL")), 1);
    for (const QSizeF &size : pdf.pageSizes)
        EXPECT_NEAR(size.height(), 841.89, 0.01);

    // However many lines push the totals to a further page, at least the last two rows go
    // with them.
    for (int lines = 18; lines <= 30; ++lines) {
        t.printer.jobs.clear();
        const PdfFacts sale = print(invoice(lines), fonts());
        if (sale.pages < 2)
            continue;
        const QString end = sale.pageTexts[sale.pages - 1];
        EXPECT_TRUE(end.contains(QStringLiteral("GRAND TOTAL"))) << lines;
        EXPECT_GE(end.count(QStringLiteral("Extra item")), 2) << lines << " lines:\n" << end.toStdString();
    }

    // A short sale is still exactly the one page, with no page label.
    t.printer.jobs.clear();
    const PdfFacts three = print(invoice(3), fonts());
    EXPECT_EQ(three.pages, 1);
    EXPECT_FALSE(three.text.contains(QStringLiteral("Page 1 of")));
}

// The sale is recorded even when the profile cannot be read for its document; nothing prints.
TEST_F(CheckoutInvoiceTest, AProfileReadFailureKeepsTheSaleAndFailsOnlyThePrint)
{
    Product soap;
    soap.name = QStringLiteral("Bath Soap");
    soap.sellingPrice = 100;
    soap.stockQuantity = 10;
    ASSERT_EQ(ProductsRepository(t.database, t.clock).addProduct(soap), 1);
    // A profile that cannot be read (it fails when read, though the file has all its tables).
    t.database.database().exec(
        QStringLiteral("DROP TABLE shop_profile; CREATE VIEW shop_profile AS SELECT 1 AS id, 'x' AS name, NULL AS "
                       "owner_name, NULL AS address, NULL AS phone, json('{') AS gstin, 0 AS turnover_above_5cr, 0 AS "
                       "composition, NULL AS upi_id, NULL AS upi_name, 0 AS round_to_rupee"));
    t.database.close();
    CartState cart;
    cart.items = invoice().items;
    CheckoutService checkout(DataService(*t.databaseThread, t.database, t.clock), PrintingService(t.printer, fonts()),
                             t.clock);
    QObject receiver;
    auto done = checkout.checkout(cart, &receiver);
    ASSERT_TRUE(waitFor(done));
    EXPECT_EQ(done.result().status, CheckoutResult::Status::RecordedNotPrinted);
    EXPECT_TRUE(done.result().error.contains(QStringLiteral("JSON"))) << done.result().error.toStdString();
    EXPECT_TRUE(t.printer.jobs.empty());
    EXPECT_EQ(t.database.database().query(QStringLiteral("SELECT id FROM invoices")).size(), 1u);
}
