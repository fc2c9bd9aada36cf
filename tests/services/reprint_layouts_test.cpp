/*
 * Prints stored invoices and credit notes through a recording printer, reads the resulting PDFs
 * back and checks their page sizes, text, fonts and scannable codes. Most tests start from the row
 * builders below, change a few columns, and hand the rows to the fixture's helper, which turns
 * them into an invoice, runs the reprint and returns the facts of the newly recorded job. Tests of
 * the checkout sheet, credit notes and split payments build typed objects instead and call the
 * document or printing service directly. Stored amounts are given in rupees in the rows, while
 * payments and UPI amounts are whole paise. Expected figures are worked out from the lines, so
 * changing a builder's price, quantity or rate shifts totals in many tests.
 */
#include "app/my_app.h"
#include "services/invoice_document.h"
#include "services/printing_service.h"
#include "services/upi_code.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/print_helper.h"

#include <QAbstractButton>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// A consumer's UPI bill with no buyer GSTIN, state or place of supply; tests add those columns
// when they need them.
Row invoiceRow()
{
    // The header amounts deliberately cannot be confused with those of the lines: one default line
    // makes 200.00 + 36.00 = 236.00, while the header stores 800.00 and 842.50. A printed 236.00
    // therefore shows that the totals were summed from the lines.
    return Row{{QStringLiteral("id"), qint64(1)},
               {QStringLiteral("invoice_number"), QStringLiteral("INV-1")},
               {QStringLiteral("customer_id"), SqlValue()},
               {QStringLiteral("customer_name"), QStringLiteral("Anita Sharma")},
               {QStringLiteral("customer_phone"), QStringLiteral("90000 12345")},
               {QStringLiteral("subtotal"), 800.0},
               {QStringLiteral("cgst"), 26.25},
               {QStringLiteral("sgst"), 26.25},
               {QStringLiteral("total"), 842.5},
               {QStringLiteral("payment_mode"), QStringLiteral("UPI")},
               {QStringLiteral("created_at"), QStringLiteral("2025-12-14T21:05:00.000")}};
}

// One line of 2 x 100.00 at 18 %, which gives 36.00 of tax and 236.00 in all. A discount passed
// here is per unit and leaves the stored tax and total untouched, so the printed figures of a
// discounted line differ from the stored ones.
Row itemRow(const QString &name, double discount = 0)
{
    return Row{{QStringLiteral("id"), qint64(1)},         {QStringLiteral("invoice_id"), qint64(1)},
               {QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("quantity"), qint64(2)},
               {QStringLiteral("price"), 100.0},          {QStringLiteral("discount"), discount},
               {QStringLiteral("gst_amount"), 36.0},      {QStringLiteral("total"), 236.0},
               {QStringLiteral("product_name"), name},    {QStringLiteral("hsn_code"), QStringLiteral("3401")},
               {QStringLiteral("gst_percentage"), 18.0}};
}

// Lines named "Item 1" to "Item <count>", equal in all but the name, so that a test can tell from
// the text which rows were printed. A count of 0 gives an empty list.
std::vector<Row> items(int count)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(itemRow(QStringLiteral("Item %1").arg(i + 1)));
    return rows;
}

// The 27 that starts the GSTIN is the one state code given here, and the sheet layouts are
// expected to print "27-Maharashtra" as the place of supply. There is no UPI ID, so bills printed
// for this shop carry no payment code.
const ShopDetails kShop{QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh"), QStringLiteral("12 MG Road, Pune"),
                        QStringLiteral("98765 43210"), QStringLiteral("27ABCDE1234F1Z5")};

// GoogleTest builds a new fixture for each test, so the list of recorded jobs starts empty and a
// changed clock does not reach the next test.
class ReprintTest : public ::testing::Test
{
protected:
    // Prints through the recording facility; returns the document, or nothing when none was printed.
    std::optional<PdfFacts> print(const QString &key, const Row &invoice, const std::vector<Row> &rows,
                                  const ShopDetails &shop = kShop)
    {
        // Remembered because the recorder keeps earlier jobs: without the count, a reprint that
        // printed nothing would hand back the previous document as if it were new.
        const size_t before = t.printer.jobs.size();
        // Read as the history reads a stored invoice; one that cannot be read prints nothing.
        Invoice typed;
        // Reading the rows is what can throw, for the header and for each line alike, and it ends
        // before the printing service is called. One bad line therefore stops the whole invoice.
        try {
            typed = Invoice::fromMap(invoice);
            for (const Row &row : rows)
                typed.items.append(InvoiceItem::fromMap(row));
        } catch (const RowError &) {
            return std::nullopt;
        }
        // The service is a temporary that is gone at the end of this statement, before the result
        // is waited for, so the work behind the result must not need it afterwards. The clock is
        // read here, so a test has to set its time before calling the helper.
        auto done = PrintingService(t.printer, {}).reprint(key, typed, shop, t.clock.now());
        // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(waitFor(done));
        if (t.printer.jobs.size() == before)
            return std::nullopt;
        return readPdf(t.printer.jobs.back().bytes);
    }

    // The platform behind a test: the recording printer, the settable clock, the asset paths and
    // the container the app is built from.
    TestPlatform t;
};

} // namespace

// The roll has a fixed width and grows in height, so forty lines still make one page.
TEST_F(ReprintTest, ThermalReceiptIsOnePageAsTallAsItsContent)
{
    const auto one = print(QStringLiteral("Thermal"), invoiceRow(), items(1));
    const auto forty = print(QStringLiteral("Thermal"), invoiceRow(), items(40));
    // The optionals are dereferenced below, so a missing document has to end the test here.
    ASSERT_TRUE(one && forty);
    EXPECT_EQ(one->pages, 1);
    EXPECT_EQ(forty->pages, 1);
    // 80 mm in PDF points: 80 / 25.4 x 72 = 226.77.
    EXPECT_NEAR(one->pageSize.width(), 226.77, 0.01);
    EXPECT_NEAR(forty->pageSize.width(), 226.77, 0.01);
    // Forty lines are 39 more than one, and each must add more than 15 points on average, 585 in
    // all. A page of fixed height would fail here.
    EXPECT_GT(forty->pageSize.height(), one->pageSize.height() + 39 * 15);
    EXPECT_TRUE(forty->text.contains(QStringLiteral("Item 40")));

    // The last job is the forty-line receipt, as it was printed second.
    const auto &job = t.printer.jobs.back();
    EXPECT_EQ(job.name, QStringLiteral("Invoice_INV-1"));
    ASSERT_TRUE(job.format.has_value());
    EXPECT_EQ(job.format->name, QStringLiteral("Thermal"));

    // The sums come from the single line: 2 x 100.00 = 200.00, and its 36.00 of tax is split into
    // 18.00 CGST and 18.00 SGST. The header's 800.00 and 26.25 are not what is expected.
    const QString &text = one->text;
    for (const char *expected :
         {"GUPTA STORES", "Invoice: #INV-1", "Date: 14 Dec 2025, 09:05 PM", "Mode: UPI", "Bill To:", "Anita Sharma",
          "Ph: 90000 12345", "Item", "Qty", "Total", "Subtotal:", "₹200.00", "CGST:", "₹18.00", "SGST:", "GRAND",
          "₹236.00", "Thank you for your business!"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The roll has no price, discount or rate columns. The blank after "GST" in the last of these
    // checks matters: "CGST:" and "SGST:" are on the receipt and would match without it.
    EXPECT_FALSE(text.contains(QStringLiteral("Price")));
    EXPECT_FALSE(text.contains(QStringLiteral("Disc")));
    EXPECT_FALSE(text.contains(QStringLiteral("GST ")));
    // Liberation Sans stands in for Helvetica: the same widths, embedded; the rupee sign it
    // lacks comes from Noto Sans.
    EXPECT_EQ(QSet<QString>(one->fonts.begin(), one->fonts.end()),
              (QSet<QString>{QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold"),
                             QStringLiteral("LiberationSans-Italic"), QStringLiteral("NotoSans-Regular"),
                             QStringLiteral("NotoSans-Bold")}));
    // Equal lists mean that no font is left for the viewer or printer to replace with one of its
    // own.
    EXPECT_EQ(one->embeddedFonts, one->fonts);
}

// Each sheet size is checked with the same three lines, which differ in discount and name.
TEST_F(ReprintTest, SheetLayoutsHaveTheirPagesAndColumns)
{
    const struct
    {
        // The layout key passed to the reprint. "Letter" and the empty key have no sheet of their
        // own and are expected to come out as A4.
        const char *key;
        // In points: A4 is 210 x 297 mm, and A5 is laid on its side, 210 x 148 mm, so both sheets
        // are equally wide.
        double width, height;
    } layouts[] = {{"A4", 595.28, 841.89}, {"A5", 595.28, 419.53}, {"Letter", 595.28, 841.89}, {"", 595.28, 841.89}};
    // The discount is per unit, so 12.5 on two pieces prints as -25.00. Soap then makes 175.00 +
    // 31.50 = 206.50, and with two lines of 236.00 the grand total is 678.50.
    std::vector<Row> rows{itemRow(QStringLiteral("Soap"), 12.5), itemRow(QStringLiteral("Rice"))};
    // A line without a product name still prints, as "Unknown Item".
    rows.push_back(itemRow(QString()));
    // A null discount counts as none, unlike a null price or total, which stops the print.
    rows.back().set(QStringLiteral("discount"), SqlValue());
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.key);
        const auto pdf = print(QString::fromLatin1(layout.key), invoiceRow(), rows);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->pages, 1);
        EXPECT_NEAR(pdf->pageSize.width(), layout.width, 0.01);
        EXPECT_NEAR(pdf->pageSize.height(), layout.height, 0.01);
        // The totals' label column (1.5 of 3.5 shares) is narrower than the bold label, which wraps.
        for (const char *expected :
             {"Item Description", "HSN", "Price", "Disc", "Rate", "GST", "-25.00", "Unknown Item", "Invoice: #INV-1",
              "GRAND", "TOTAL:", "₹678.50", "Place of Supply: 27-Maharashtra", "Tax Summary"})
            EXPECT_TRUE(pdf->text.contains(QString::fromUtf8(expected))) << expected;
        // Matches Rice's cells in column order, so a value in the wrong column fails even if it is
        // on the page. A line without a discount shows "-", and one without a unit is counted in
        // "pcs".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Rice\\s+3401\\s+2 pcs\\s+100.00\\s+-\\s+18%\\s+36.00\\s+236.00"))
                        .match(pdf->text)
                        .hasMatch())
            << pdf->text.toStdString();
    }
    // The jobs follow the order of the table above, one for each layout, so index 1 is the A5
    // sheet. Reordering the table breaks this.
    EXPECT_EQ(t.printer.jobs[1].format->name, QStringLiteral("A5"));
    EXPECT_GT(t.printer.jobs[1].format->width, t.printer.jobs[1].format->height);
}

// A receipt names a walk-in customer when the name is null or empty, and leaves out captions that
// would have nothing after them.
TEST_F(ReprintTest, CustomerAndShopLinesFollowWhatIsThere)
{
    const struct
    {
        // Null and empty are tried separately, since a stored row can hold either. A phone of
        // "N/A" counts as no phone.
        SqlValue name;
        SqlValue phone;
        const char *customer;
        const char *phoneLine; // nullptr: no phone line
    } cases[] = {
        {SqlValue(), SqlValue(), "Walk-in Customer", nullptr},
        {QString(), QStringLiteral("N/A"), "Walk-in Customer", nullptr},
        // A bare caption is left out, as the shop's own lines are.
        {QStringLiteral("Ravi"), QString(), "Ravi", nullptr},
        {QStringLiteral("Ravi"), QStringLiteral("98260 12345"), "Ravi", "Ph: 98260 12345"},
    };
    // Only the name and the address are filled in, so the shop's phone and GSTIN lines must vanish
    // together with their captions.
    const ShopDetails bare{QStringLiteral("Gupta Stores"), {}, QStringLiteral("Pune"), {}, {}};
    for (const auto &c : cases) {
        // A fresh copy in each round, so that one case's name and phone do not leak into the next.
        Row invoice = invoiceRow();
        invoice.set(QStringLiteral("customer_name"), c.name);
        invoice.set(QStringLiteral("customer_phone"), c.phone);
        const auto pdf = print(QStringLiteral("Thermal"), invoice, items(1), bare);
        ASSERT_TRUE(pdf);
        EXPECT_TRUE(pdf->text.contains(QString::fromLatin1(c.customer)));
        // "Ph:" is the caption of the customer's phone and "Phone:" that of the shop. Neither
        // contains the other, so the checks do not disturb each other.
        if (c.phoneLine)
            EXPECT_TRUE(pdf->text.contains(QString::fromLatin1(c.phoneLine))) << pdf->text.toStdString();
        else
            EXPECT_FALSE(pdf->text.contains(QStringLiteral("Ph:")));
        EXPECT_FALSE(pdf->text.contains(QStringLiteral("GSTIN")));
        EXPECT_FALSE(pdf->text.contains(QStringLiteral("Phone:")));
    }
}

// A stored date that cannot be parsed does not stop the print, as a bad amount does; the time
// handed to the reprint takes its place.
TEST_F(ReprintTest, UnreadableDateUsesThePrintTime)
{
    Row invoice = invoiceRow();
    invoice.set(QStringLiteral("created_at"), QStringLiteral("not a date"));
    t.clock.time = QDateTime(QDate(2026, 1, 2), QTime(9, 7));
    const auto pdf = print(QStringLiteral("A4"), invoice, items(1));
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->text.contains(QStringLiteral("02 Jan 2026, 09:07 AM")));
}

// An amount that is null or not a number must stop the print altogether, so that no bill goes out
// with a figure made up for it.
TEST_F(ReprintTest, MissingAmountsPrintNothing)
{
    for (const char *column : {"price", "gst_amount", "total"}) {
        // The first line stays good and the second is spoiled, which shows that the lines before a
        // bad one are not printed without it.
        std::vector<Row> rows = items(2);
        rows[1].set(QString::fromLatin1(column), SqlValue());
        EXPECT_FALSE(print(QStringLiteral("A4"), invoiceRow(), rows)) << column;
    }
    for (const char *column : {"subtotal", "cgst", "sgst", "total"}) {
        Row invoice = invoiceRow();
        // The header amounts are required to be readable too, even though the printed totals are
        // summed from the lines.
        invoice.set(QString::fromLatin1(column), QStringLiteral("abc"));
        EXPECT_FALSE(print(QStringLiteral("Thermal"), invoice, items(1))) << column;
    }
    // Covers both loops at once: nothing reached the printer in any of the seven cases.
    EXPECT_TRUE(t.printer.jobs.empty());
}

TEST_F(ReprintTest, LongSheetInvoicesContinueOnFurtherPages)
{
    const auto pdf = print(QStringLiteral("A5"), invoiceRow(), items(45));
    ASSERT_TRUE(pdf);
    // At least three pages, so there is one in the middle that is neither the first nor the last.
    ASSERT_GT(pdf->pages, 2);
    for (const QSizeF &size : pdf->pageSizes)
        EXPECT_NEAR(size.width(), 595.28, 0.01);
    // The whitespace after the number keeps "Item 4" from matching "Item 45". A count of exactly 1
    // catches a row lost at a page break as well as one printed on both sides of it.
    for (int i = 1; i <= 45; ++i)
        EXPECT_EQ(pdf->text.count(QRegularExpression(QStringLiteral("Item %1\\s").arg(i))), 1) << i;
    // The header row repeats on every page; totals and the closing line come after the last row.
    for (int p = 0; p < pdf->pages; ++p)
        EXPECT_TRUE(pdf->pageTexts[p].contains(QStringLiteral("Item Description"))) << p;
    const QString &last = pdf->pageTexts[pdf->pages - 1];
    EXPECT_TRUE(last.contains(QStringLiteral("GRAND")));
    // If the closing line were missing, its index would be -1 and the comparison would fail.
    EXPECT_GT(last.indexOf(QStringLiteral("Thank you")), last.indexOf(QStringLiteral("Item 45")));
    // The totals belong to the end of the invoice and are not repeated with the header row.
    EXPECT_EQ(pdf->text.count(QStringLiteral("GRAND")), 1);
}

// Covers the chooser alone: it reports the picked key to its callback and closes, and the callback
// here just notes the key.
TEST_F(ReprintTest, ChooserOffersFourLayoutsAndPrintsThePickedOne)
{
    MyApp app(*t.container);
    app.show();
    QStringList chosen;
    PrintHelper::showPrintOptions(app.homeScreen(), [&](const QString &key) { chosen << key; });
    ASSERT_EQ(app.overlays()->count(), 1);
    QWidget *sheet = app.overlays()->topPanel();
    QStringList titles;
    // The titles are compared as a list, so the order of the options counts as well as their
    // wording.
    for (auto *option : sheet->findChildren<QAbstractButton *>())
        titles << option->text();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Thermal Receipt (80mm)"), QStringLiteral("Thermal Receipt (58mm)"),
                           QStringLiteral("Professional Invoice (A4)"), QStringLiteral("Multi-part Invoice (A5)")}));
    // The option is found by its object name, which has to equal its title; renaming one without
    // the other leaves this lookup with nothing to click.
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("Multi-part Invoice (A5)")), Qt::LeftButton);
    EXPECT_EQ(app.overlays()->count(), 0);
    // What comes back is the layout key that the reprint takes, not the title shown, and it comes
    // exactly once.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("A5")});
}

TEST_F(ReprintTest, AmountsAndHeadingsNeverBreakAndTotalsReconcile)
{
    // An 80-character name and a discounted line: every amount stays whole on every layout.
    std::vector<Row> rows{itemRow(QStringLiteral("Organic Cold Pressed Groundnut Oil Family Pack With Free Steel "
                                                 "Container 5 Litre")),
                          itemRow(QStringLiteral("Sugar"), 5)};
    // A stored line total of another rounding: the line prints its own figures, 190.00 + 34.20.
    rows[1].set(QStringLiteral("total"), 226.8);
    // Amounts of a thousand and more are grouped in the Indian way in the columns too.
    rows.push_back(itemRow(QStringLiteral("Steel Almirah")));
    // 2 x 1,250.00 = 2,500.00, with 18 % tax of 450.00 making 2,950.00. Price, tax and total are
    // set together to keep the line consistent.
    rows[2].set(QStringLiteral("price"), 1250.0);
    rows[2].set(QStringLiteral("gst_amount"), 450.0);
    rows[2].set(QStringLiteral("total"), 2950.0);
    for (const char *key : {"A4", "A5", "Thermal", "Thermal58"}) {
        const auto pdf = print(QString::fromLatin1(key), invoiceRow(), rows);
        ASSERT_TRUE(pdf) << key;
        // Left as extracted, without joining lines, because an amount or heading broken over two
        // lines is exactly what must fail here.
        const QString text = pdf->text;
        EXPECT_FALSE(text.contains(QStringLiteral("2950.00"))) << key;
        // The grand total is 236.00 + 224.20 + 2,950.00 = 3,410.20.
        for (const char *whole : {"236.00", "224.20", "2,950.00", "₹3,410.20", "GRAND TOTAL:"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << key << " lost " << whole << "\n"
                                                                 << text.toStdString();
        // Picks A4 and A5, the layouts that have these columns. The second line's discount of 5 on
        // two pieces shows as -10.00.
        if (QString::fromLatin1(key).startsWith(QStringLiteral("A"))) {
            for (const char *heading : {"Qty", "Price", "Disc", "Total", "100.00", "-10.00", "1,250.00"})
                EXPECT_TRUE(text.contains(QString::fromLatin1(heading))) << key << " broke " << heading;
        }
        // The discount shows, so subtotal - discount + CGST + SGST is the grand total.
        EXPECT_TRUE(text.contains(QStringLiteral("Discount:"))) << key;
        EXPECT_TRUE(text.contains(QStringLiteral("- ₹10.00"))) << key;
    }
    const auto narrow = print(QStringLiteral("Thermal58"), invoiceRow(), rows);
    ASSERT_TRUE(narrow);
    // 58 mm in points: 58 / 25.4 x 72 = 164.41.
    EXPECT_NEAR(narrow->pageSize.width(), 164.41, 0.01);
    EXPECT_EQ(narrow->pages, 1);
}

// The first page carries the line too once there is more than one page, while an invoice of a
// single page goes without it.
TEST_F(ReprintTest, EveryContinuationPageNamesTheInvoiceAndItsPageCount)
{
    const auto pdf = print(QStringLiteral("A5"), invoiceRow(), items(12));
    ASSERT_TRUE(pdf);
    ASSERT_GT(pdf->pages, 1);
    for (int page = 0; page < pdf->pages; ++page)
        EXPECT_TRUE(pdf->pageTexts[page].simplified().contains(
            QStringLiteral("Invoice #INV-1 - Page %1 of %2").arg(page + 1).arg(pdf->pages)))
            << pdf->pageTexts[page].toStdString();
    EXPECT_TRUE(pdf->pageTexts[pdf->pages - 1].contains(QStringLiteral("Item 12")));
    const auto single = print(QStringLiteral("A4"), invoiceRow(), items(3));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->pages, 1);
    EXPECT_FALSE(single->text.contains(QStringLiteral("Page 1 of")));
}

// Devanagari must come back from the PDF in the order it was typed, not as loose glyphs, in the
// shop's name and address, the customer's name and the product's name.
TEST_F(ReprintTest, WhateverTheShopTypesPrintsAsTypedOnEveryLayout)
{
    Row invoice = invoiceRow();
    invoice.set(QStringLiteral("customer_name"), QString::fromUtf8("श्री क्षत्रिय"));
    const ShopDetails shop{QString::fromUtf8("गुप्ता किराना"), QStringLiteral("Ramesh"),
                           QString::fromUtf8("त्रिवेणी नगर, ₹ दर"), QStringLiteral("98765 43210"),
                           QStringLiteral("27ABCDE1234F1Z5")};
    const std::vector<Row> rows{itemRow(QString::fromUtf8("चीनी 1kg ₹45"))};
    for (const char *layout : {"Thermal", "Thermal58", "A4", "A5"}) {
        const auto pdf = print(QString::fromLatin1(layout), invoice, rows, shop);
        ASSERT_TRUE(pdf) << layout;
        // The thermal receipt prints the shop's name in capitals, which changes nothing here
        // because Devanagari has no upper case. The rupee sign sits among text of both scripts, so
        // several fonts may share a line.
        for (const char *typed : {"गुप्ता किराना", "त्रिवेणी नगर, ₹ दर", "श्री क्षत्रिय", "चीनी 1kg ₹45"})
            EXPECT_TRUE(pdf->text.contains(QString::fromUtf8(typed))) << layout << ": " << typed << "\n"
                                                                      << pdf->text.toStdString();
        EXPECT_EQ(pdf->embeddedFonts, pdf->fonts) << layout;
    }
}

// A line sold by weight below its MRP: the quantity with its unit, the MRP per kilogram and the
// line's saving under the name, and the bill's saving, on every layout. 1.250 kg at ₹95 with
// 5 % is ₹124.69 against ₹137.50 at the MRP.
TEST_F(ReprintTest, MeasuredLinesPrintTheirUnitAndTheirMrpOnEveryLayout)
{
    Row rice = itemRow(QStringLiteral("Loose Basmati"));
    // The tax of 36.00 and the total of 236.00 from the builder stay in the row, so the expected
    // saving comes out only if the line is worked out again from quantity, price and rate.
    rice.set(QStringLiteral("quantity"), 1.25);
    rice.set(QStringLiteral("price"), 95.0);
    rice.set(QStringLiteral("gst_percentage"), 5.0);
    rice.set(QStringLiteral("unit"), QStringLiteral("kg"));
    rice.set(QStringLiteral("mrp"), 110.0);
    const std::vector<Row> rows{rice, itemRow(QStringLiteral("Soap"))};
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58"}) {
        const auto pdf = print(QString::fromLatin1(layout), invoiceRow(), rows);
        ASSERT_TRUE(pdf) << layout;
        const QString text = pdf->text.simplified();
        // The price is before tax and the MRP includes it, so the saving compares 118.75 + 5.94 =
        // 124.69 with 1.25 x 110.00 = 137.50, which leaves 12.81. The bill's saving is the same,
        // as Soap adds none.
        for (const char *part : {"1.250 kg", "MRP ₹110.00 / kg", "saved ₹12.81", "You saved ₹12.81 on the MRP"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << layout << " lost " << part << "\n"
                                                                << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("MRP ₹")), 1) << layout; // Soap has none
    }
}

// Every layout is a tax invoice as the law reads one: it says so, says that no tax is payable
// on reverse charge, gives each line's quantity with its unit, and has the supplier's signature
// below "For <shop>"; a shop without a name has the signatory's line alone.
TEST_F(ReprintTest, EveryLayoutCarriesTheTaxInvoiceStatements)
{
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58"}) {
        // The line has no unit of its own, and "2 pcs" is expected all the same.
        const auto pdf = print(QString::fromLatin1(layout), invoiceRow(), {itemRow(QStringLiteral("Soap"))});
        ASSERT_TRUE(pdf) << layout;
        const QString text = pdf->text.simplified();
        for (const char *part :
             {"Tax payable on reverse charge: No", "For Gupta Stores", "Authorised Signatory", "2 pcs"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << layout << " lost " << part << "\n"
                                                                << text.toStdString();
        // The heading may be set in capitals on some layouts, hence the comparison without case.
        EXPECT_TRUE(text.contains(QStringLiteral("Tax Invoice"), Qt::CaseInsensitive)) << layout;
        // The signature comes after the grand total.
        EXPECT_LT(text.indexOf(QStringLiteral("842.50")), text.indexOf(QStringLiteral("Authorised Signatory")))
            << layout;
    }
    ShopDetails unnamed = kShop;
    unnamed.name.clear();
    const auto pdf = print(QStringLiteral("A4"), invoiceRow(), {itemRow(QStringLiteral("Soap"))}, unnamed);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->text.contains(QStringLiteral("Authorised Signatory")));
    // The capital and the blank matter: "Thank you for your business!" has a small "for" and does
    // not match, while a leftover "For " with no name behind it does.
    EXPECT_FALSE(pdf->text.contains(QStringLiteral("For ")));
}

// A business buyer in another state: every layout, the checkout's too, prints their GSTIN,
// address and state, the invoice's own place of supply, and IGST in place of CGST and SGST,
// adding up to the grand total. A bill of supply says so, with the composition statement,
// and prints no tax.
TEST_F(ReprintTest, BuyersPlacesOfSupplyAndBillsOfSupplyPrintOnEveryLayout)
{
    Row b2b = invoiceRow();
    b2b.set(QStringLiteral("customer_name"), QStringLiteral("Umang Stores"));
    b2b.set(QStringLiteral("customer_gstin"), QStringLiteral("29AAGCB7383J1Z4"));
    b2b.set(QStringLiteral("customer_address"), QStringLiteral("14 Residency Road, Bengaluru"));
    // State 29 differs from the shop's 27, which is what makes this a sale between states.
    b2b.set(QStringLiteral("customer_state"), QStringLiteral("29"));
    b2b.set(QStringLiteral("place_of_supply"), QStringLiteral("29"));
    b2b.set(QStringLiteral("cgst"), 0.0);
    b2b.set(QStringLiteral("sgst"), 0.0);
    // The same 36.00 of tax, now as IGST alone: 200.00 + 36.00 = 236.00. CGST and SGST are set to
    // zero in the header, and the line has its own IGST column that must agree.
    b2b.set(QStringLiteral("igst"), 36.0);
    b2b.set(QStringLiteral("total"), 236.0);
    Row line = itemRow(QStringLiteral("Soap"));
    line.set(QStringLiteral("igst"), 36.0);
    // Shared by the reprints and the checkout's document, so both are held to the same wording;
    // the second argument names the layout in a failure.
    const auto expectBuyer = [](const QString &text, const QString &where) {
        for (const char *part : {"Umang Stores", "GSTIN: 29AAGCB7383J1Z4", "14 Residency Road, Bengaluru",
                                 "State: 29-Karnataka", "Place of Supply: 29-Karnataka", "IGST", "236.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << where.toStdString() << " lost " << part << "\n"
                                                                << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("CGST"))) << where.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("27-Maharashtra"))) << where.toStdString(); // the shop's state
    };
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58"}) {
        const auto pdf = print(QString::fromLatin1(layout), b2b, {line});
        ASSERT_TRUE(pdf) << layout;
        expectBuyer(pdf->text.simplified(), QString::fromLatin1(layout));
    }
    // The checkout's document is made from a typed invoice and returned as bytes, without going
    // through the printer, so the rows are converted here as the helper does.
    Invoice invoice = Invoice::fromMap(b2b);
    invoice.items.append(InvoiceItem::fromMap(line));
    const std::optional<PdfFacts> checkout = readPdf(InvoiceDocument::checkout(invoice, kShop, QString()));
    ASSERT_TRUE(checkout);
    expectBuyer(checkout->text.simplified(), QStringLiteral("checkout"));

    // Under the composition scheme: no tax at all.
    Row supply = invoiceRow();
    supply.set(QStringLiteral("bill_of_supply"), qint64(1));
    supply.set(QStringLiteral("cgst"), 0.0);
    supply.set(QStringLiteral("sgst"), 0.0);
    supply.set(QStringLiteral("total"), 200.0);
    // Rate, tax and total are changed together: 2 x 100.00 with no tax is 200.00, which the header
    // above repeats.
    Row untaxed = itemRow(QStringLiteral("Soap"));
    untaxed.set(QStringLiteral("gst_percentage"), 0.0);
    untaxed.set(QStringLiteral("gst_amount"), 0.0);
    untaxed.set(QStringLiteral("total"), 200.0);
    Invoice bill = Invoice::fromMap(supply);
    bill.items.append(InvoiceItem::fromMap(untaxed));
    // Texts are gathered with their layout's name, so that one loop can hold the reprints and the
    // checkout's document to the same rules.
    std::vector<std::pair<QString, QString>> texts;
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58"}) {
        const auto pdf = print(QString::fromLatin1(layout), supply, {untaxed});
        ASSERT_TRUE(pdf) << layout;
        texts.push_back({QString::fromLatin1(layout), pdf->text.simplified()});
    }
    const std::optional<PdfFacts> checkoutSupply = readPdf(InvoiceDocument::checkout(bill, kShop, QString()));
    ASSERT_TRUE(checkoutSupply);
    texts.push_back({QStringLiteral("checkout"), checkoutSupply->text.simplified()});
    for (const auto &[where, text] : texts) {
        EXPECT_TRUE(text.contains(QStringLiteral("Bill of Supply"), Qt::CaseInsensitive)) << where.toStdString();
        // A roll may break the long statement over two lines; the words stay in order.
        EXPECT_TRUE(text.contains(QStringLiteral("Composition taxable person, not eligible to collect tax on")))
            << where.toStdString() << "\n"
            << text.toStdString();
        for (const char *tax : {"CGST", "SGST", "IGST", "Tax Summary", "Tax Invoice"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(tax))) << where.toStdString() << " has " << tax;
        EXPECT_TRUE(text.contains(QStringLiteral("200.00"))) << where.toStdString();
    }
}

// A credit note for one of two soaps (and 250 g of 1.5 kg of sugar) against a consumer's
// invoice that named its buyer: every layout carries what a credit note must (the words
// "Credit Note", its number and date, the invoice it is against with that invoice's date, the
// buyer's name, address and state, each line's taxable value, rate and tax, the refund, the
// signature), and its figures add up as printed.
TEST_F(ReprintTest, CreditNotesPrintEverythingTheyMustOnEveryLayout)
{
    Row sold = invoiceRow();
    sold.set(QStringLiteral("customer_name"), QString::fromUtf8("श्री क्षत्रिय"));
    sold.set(QStringLiteral("customer_address"), QStringLiteral("4 Station Road, Nashik"));
    // The buyer is in the shop's own state, so the refunded tax is split into CGST and SGST.
    sold.set(QStringLiteral("customer_state"), QStringLiteral("27"));
    Invoice invoice = Invoice::fromMap(sold);
    invoice.items.append(InvoiceItem::fromMap(itemRow(QString::fromUtf8("साबुन Soap"))));
    Row sugar = itemRow(QStringLiteral("Sugar"));
    // Only quantity, price and rate are brought in line with each other; the builder's stored tax
    // and total stay as they were, and the note's figures below do not follow from them.
    sugar.set(QStringLiteral("quantity"), 1.5);
    sugar.set(QStringLiteral("unit"), QStringLiteral("kg"));
    sugar.set(QStringLiteral("price"), 44.0);
    sugar.set(QStringLiteral("gst_percentage"), 5.0);
    sugar.set(QStringLiteral("hsn_code"), QStringLiteral("1701"));
    invoice.items.append(InvoiceItem::fromMap(sugar));

    CreditNote note;
    note.noteNumber = QStringLiteral("CN/25-26/000007");
    note.createdAt = QDateTime(QDate(2026, 1, 9), QTime(16, 30));
    note.refundMode = QStringLiteral("UPI");
    note.reason = QStringLiteral("Torn packet");
    // The second argument is the returned quantity in thousandths: 1000 is one piece, and 250 is
    // 0.250 kg.
    note.lines.push_back(CreditNotes::share({1, invoice.items[0], 0}, 1000)); // 100.00 + 9.00 + 9.00
    // 0.250 x 44.00 = 11.00. Half of 5 % is 0.275, which rounds to 0.28 for CGST and again for
    // SGST, so the line's tax is 0.56 and not 0.55.
    note.lines.push_back(CreditNotes::share({2, invoice.items[1], 0}, 250)); // 11.00 + 0.28 + 0.28
    // In paise: 118.00 + 11.56 = 129.56. Checked before printing, so that a wrong share is not
    // mistaken for a fault in a layout.
    ASSERT_EQ(note.total(), 11800 + 1156);

    // The reprints' layouts, and the checkout's A4 in its own face, as a return prints its note.
    const QString fonts = QDir(t.paths.assetsDir()).filePath(QStringLiteral("fonts"));
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58", "Checkout"}) {
        SCOPED_TRACE(layout);
        const auto done =
            PrintingService(t.printer, fonts).printCreditNote(QString::fromLatin1(layout), note, invoice, kShop);
        ASSERT_TRUE(waitFor(done));
        ASSERT_FALSE(t.printer.jobs.empty());
        // The slashes in the note's number become dashes in the job's name, while the printed note
        // keeps them.
        EXPECT_EQ(t.printer.jobs.back().name, QStringLiteral("Credit_Note_CN-25-26-000007"));
        const PdfFacts pdf = readPdf(t.printer.jobs.back().bytes);
        EXPECT_EQ(pdf.pages, 1);
        const QString text = pdf.text.simplified();
        // The note shows its own date with the time and the invoice's date without it. The sums
        // are those of the two lines: 100.00 + 11.00 = 111.00 taxable, and 9.00 + 0.28 = 9.28
        // CGST.
        for (const char *part : {"Credit Note: #CN/25-26/000007",
                                 "Date: 09 Jan 2026, 04:30 PM",
                                 "Against Tax Invoice: #INV-1",
                                 "Invoice Date: 14 Dec 2025",
                                 "Refund: UPI",
                                 "Reason: Torn packet",
                                 "श्री क्षत्रिय",
                                 "4 Station Road, Nashik",
                                 "State: 27-Maharashtra",
                                 "GSTIN: 27ABCDE1234F1Z5",
                                 "साबुन Soap",
                                 "1 pcs",
                                 "0.250 kg",
                                 "Taxable Value:",
                                 "111.00",
                                 "CGST:",
                                 "9.28",
                                 "TOTAL REFUND:",
                                 "₹129.56",
                                 "Tax payable on reverse charge: No",
                                 "For Gupta Stores",
                                 "Authorised Signatory"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << " lost " << part << "\n" << text.toStdString();
        if (!QString::fromLatin1(layout).startsWith(QStringLiteral("Thermal"))) {
            // The sheet's rows: taxable value, rate, the line's tax and its total.
            EXPECT_TRUE(text.contains(QStringLiteral("100.00 18% 18.00 118.00"))) << text.toStdString();
            // The line's tax is one figure here, 0.28 + 0.28 = 0.56, although the totals list CGST
            // and SGST apart.
            EXPECT_TRUE(text.contains(QStringLiteral("11.00 5% 0.56 11.56"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Tax Summary")));
        }
        EXPECT_EQ(pdf.embeddedFonts, pdf.fonts);
        // Compares two truths, so Roboto has to be there on the checkout's sheet and has to be
        // absent from the four others.
        EXPECT_EQ(pdf.fonts.contains(QStringLiteral("Roboto-Regular")), QByteArray(layout) == "Checkout")
            << pdf.fonts.join(QLatin1Char(',')).toStdString();
    }
}

// A bill paid in parts with cash handed over says so under its grand total on every layout, in
// the order a reader checks it: the parts adding up to the total, then the cash and the change;
// its mode line names the parts.
TEST_F(ReprintTest, PartsCashReceivedAndChangePrintUnderTheGrandTotal)
{
    Invoice invoice = Invoice::fromMap(invoiceRow());
    invoice.items.append(InvoiceItem::fromMap(itemRow(QStringLiteral("साबुन Soap"))));
    invoice.paymentMode = QStringLiteral("Split");
    // Each payment has its mode, its share of the bill in paise and, for cash, what was handed
    // over. The shares make 136.00 + 100.00 = 236.00, and the change is 200.00 - 136.00 = 64.00.
    invoice.payments = {Payment{QStringLiteral("Cash"), 13600, 20000},
                        Payment{QStringLiteral("UPI"), 10000, std::nullopt}};
    const QStringList expected{QStringLiteral("GRAND TOTAL: ₹236.00"), QStringLiteral("Cash: ₹136.00"),
                               QStringLiteral("UPI: ₹100.00"), QStringLiteral("Cash received: ₹200.00"),
                               QStringLiteral("Change: ₹64.00")};
    for (const char *layout : {"A4", "A5", "Thermal", "Thermal58", "Checkout"}) {
        SCOPED_TRACE(layout);
        QByteArray bytes;
        // "Checkout" is a name used by this loop and not a reprint key, so its document is made
        // directly.
        if (QLatin1String(layout) == QLatin1String("Checkout")) {
            bytes = InvoiceDocument::checkout(invoice, kShop, QString());
        } else {
            ASSERT_TRUE(waitFor(
                PrintingService(t.printer, {}).reprint(QString::fromLatin1(layout), invoice, kShop, t.clock.now())));
            bytes = t.printer.jobs.back().bytes;
        }
        const QString text = readPdf(bytes).text.simplified();
        // Where the last line was found. Each search starts from there, so a line that is present
        // but printed too early counts as missing.
        qsizetype at = 0;
        for (const QString &line : expected) {
            const qsizetype found = text.indexOf(line, at);
            EXPECT_GE(found, at) << line.toStdString() << "\n" << text.toStdString();
            // A line that is not found gives -1; keeping the larger value lets the remaining lines
            // still be checked from the last good place.
            at = std::max(at, found);
        }
        if (QLatin1String(layout) != QLatin1String("Checkout")) {
            // The parts are named in place of the stored mode, "Split".
            EXPECT_TRUE(text.contains(QStringLiteral("Mode: Cash + UPI"))) << text.toStdString();
        }
    }
}

// The UPI link follows NPCI's upi://pay form for UPI apps, each value
// percent-encoded as the published examples write it ("merchant%40pspbank", "Test%20deposit");
// a UPI ID is refused with the reason when it cannot be one.
TEST(UpiCodeTest, TheLinkIsPercentEncodedAndTheIdChecked)
{
    // The amount is in paise and is written with two decimals, 500000 as 5000.00. The last
    // argument becomes the "tn" value, where each slash is encoded as %2F.
    EXPECT_EQ(
        UpiCode::link(QStringLiteral("merchant@pspbank"), QStringLiteral("My Name Here"), 500000,
                      QStringLiteral("QM/26-27/000001")),
        QStringLiteral("upi://pay?pa=merchant%40pspbank&pn=My%20Name%20Here&am=5000.00&cu=INR&tn=QM%2F26-27%2F000001"));
    // Blanks around the ID are dropped, and an empty note leaves out "tn" altogether. The "&" in
    // the name has to become %26, or it would end the value and start another parameter.
    EXPECT_EQ(UpiCode::link(QStringLiteral(" gupta.stores@okaxis "), QStringLiteral("गुप्ता & Sons"), 7080, QString()),
              QStringLiteral("upi://"
                             "pay?pa=gupta.stores%40okaxis&pn=%E0%A4%97%E0%A5%81%E0%A4%AA%E0%A5%8D%E0%A4%A4%E0%A4%BE%"
                             "20%26%20Sons&am=70.80&cu=INR"));
    const struct
    {
        // The second string is a part of the expected reason; an empty one means that the ID is
        // accepted and no reason is given.
        const char *id, *said;
    } ids[] = {
        {"gupta.stores@okaxis", ""},
        {"98765-43210@ybl", ""},
        {"", "Type the shop's UPI ID"},
        {"guptastores", "has no \"@\""},
        {"gupta stores@okaxis", "is not a UPI ID"},
        {"gupta@ok axis", "is not a UPI ID"},
        {"gupta@okaxis&am=1", "is not a UPI ID"},
    };
    for (const auto &c : ids) {
        const QString why = UpiCode::problem(QString::fromUtf8(c.id));
        EXPECT_TRUE(*c.said ? why.contains(QString::fromUtf8(c.said)) : why.isEmpty())
            << c.id << ": " << why.toStdString();
    }
}

// A bill paid by UPI, wholly or in part, prints the code for its UPI amount, and a scanner reads
// back exactly the link: on a roll and on the checkout's sheet. A cash bill and a shop without a
// UPI ID print none.
TEST_F(ReprintTest, ABillPaidByUpiPrintsTheCodeAScannerReadsBack)
{
    ShopDetails shop = kShop;
    shop.upiId = QStringLiteral("gupta.stores@okaxis");
    // The payee named in the link is this name, not the shop's own, "Gupta Stores".
    shop.upiName = QStringLiteral("Gupta Stores Pune");
    Invoice invoice = Invoice::fromMap(invoiceRow());
    invoice.invoiceNumber = QStringLiteral("QM/26-27/000042");
    invoice.items.append(InvoiceItem::fromMap(itemRow(QStringLiteral("साबुन Soap"))));
    invoice.paymentMode = QStringLiteral("Split");
    // The code is for the UPI share alone, so the link asks for 100.00 and not for the bill's
    // 236.00.
    invoice.payments = {Payment{QStringLiteral("Cash"), 13600, std::nullopt},
                        Payment{QStringLiteral("UPI"), 10000, std::nullopt}};
    const QString link = QStringLiteral(
        "upi://pay?pa=gupta.stores%40okaxis&pn=Gupta%20Stores%20Pune&am=100.00&cu=INR&tn=QM%2F26-27%2F000042");
    // Settles the link's text first, so that a failure further down points to the drawn code and
    // not to its content.
    ASSERT_EQ(InvoiceDocument::upiLink(invoice, shop), link);
    ASSERT_TRUE(
        waitFor(PrintingService(t.printer, {}).reprint(QStringLiteral("Thermal58"), invoice, shop, t.clock.now())));
    // A list with the one link: a second code on the receipt would fail as well as a missing one.
    EXPECT_EQ(readCodes(t.printer.jobs.back().bytes), QStringList{link});
    EXPECT_TRUE(readPdf(t.printer.jobs.back().bytes)
                    .text.simplified()
                    .contains(QStringLiteral("UPI ₹100.00 to gupta.stores@okaxis")));
    EXPECT_EQ(readCodes(InvoiceDocument::checkout(invoice, shop, QString())), QStringList{link});

    invoice.paymentMode = QStringLiteral("Cash");
    // The shop still has its UPI ID here, so it is the mode of payment that keeps the code away.
    invoice.payments = {Payment{QStringLiteral("Cash"), 23600, std::nullopt}};
    EXPECT_EQ(readCodes(InvoiceDocument::checkout(invoice, shop, QString())), QStringList{});
    invoice.paymentMode = QStringLiteral("UPI");
    invoice.payments.clear(); // an older bill: its whole total
    // Without parts, the amount is the stored header total, 842.50 or 84250 paise, and not the
    // 236.00 that the line adds up to.
    EXPECT_EQ(InvoiceDocument::upiAmount(invoice), 84250);
    // The bill is still one paid by UPI; this time it is the shop without a UPI ID that leaves the
    // code out.
    EXPECT_EQ(readCodes(InvoiceDocument::checkout(invoice, kShop, QString())), QStringList{});
}
