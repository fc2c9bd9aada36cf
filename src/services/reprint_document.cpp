/*
 * Lays out a stored invoice as a PDF, from the shop's heading to the closing thanks, and returns
 * its bytes. build picks the page format from the layout key, takes the fonts from the document
 * and bundles both in a Layout, which the helpers read to choose between the thermal and the sheet
 * form. The helpers only turn rows into blocks; nothing is placed on a page until the blocks are
 * gathered and handed to the page layout, and the document is saved after that. Of the amounts
 * printed, only the discount total is worked out here; the others are printed as stored.
 */
#include "services/reprint_document.h"

#include "core/pdf/pdf_column_block.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_page_layout.h"
#include "core/pdf/pdf_row_block.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"
#include "core/pdf/pdf_table_block.h"
#include "core/pdf/pdf_text_block.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"

#include <QLocale>
#include <QStringList>

namespace {

// Sizes are in points, 72 to the inch: 80 mm / 25.4 * 72 = 226.7717. The last figure is the
// margin, which comes off both sides and leaves 206.7717 points for the content.
const PageFormat kThermal{QStringLiteral("Thermal"), 226.7717, 0, 10};
// 58 mm paper, printed only in its central 48 mm.
const PageFormat kThermal58{QStringLiteral("Thermal58"), 164.4094, 0, 14.1732};
const PageFormat kA4{QStringLiteral("A4"), 595.2756, 841.8898, 30};
// A5 on its side, 210 mm wide and 148 mm high: as wide as A4, so whatever fits across one fits
// across the other.
const PageFormat kA5{QStringLiteral("A5"), 595.2756, 419.5276, 30};

// What the helpers need to know of the chosen layout. build fills it by position, so the order of
// the fields matters, above all that of the three fonts, which share one type.
struct Layout
{
    bool thermal;
    PageFormat format;
    PdfFont normal;
    PdfFont bold;
    PdfFont italic;

    // The point size of the shop's details and the item table; lines() is that of the invoice
    // details and the totals, one point larger on thermal.
    double body() const { return thermal ? 9 : 12; }
    double lines() const { return thermal ? 10 : 12; }
    double rule() const { return 0.5; }
};

PdfBlockPtr text(const QString &s, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left)
{
    return pdfText(s, font, size, align, 3);
}

// Reads with real, not realOr, so a missing or non-numeric amount throws out of build and no
// invoice is printed with a made-up figure.
QString money(const Row &row, const char *column)
{
    return NumberFormat::fixed2(row.real(QString::fromLatin1(column)));
}

// A whole number, a fraction and a text are each taken as stored, so an integer 3 prints as "3".
// An absent value or one of another type leaves the cell empty; unlike an amount, it does not stop
// the document.
QString quantity(const Row &item)
{
    const SqlValue *value = item.find(QStringLiteral("quantity"));
    if (!value)
        return {};
    if (const auto *i = std::get_if<qint64>(value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(value))
        return NumberFormat::shortest(*d);
    if (const auto *s = std::get_if<QString>(value))
        return *s;
    return {};
}

std::vector<PdfBlockPtr> shopHeader(const ShopDetails &shop, const Layout &l)
{
    std::vector<PdfBlockPtr> blocks{
        text(shop.name.toUpper(), l.bold, l.thermal ? 16 : 24, PdfAlign::Center),
        PdfSpaceBlock::make(4),
        text(shop.address, l.normal, l.body(), PdfAlign::Center),
    };
    // The GSTIN and the phone take a line only when set, so a shop without them shows no bare
    // label.
    if (!shop.gstin.isEmpty())
        blocks.push_back(text(QStringLiteral("GSTIN: ") + shop.gstin, l.normal, l.body(), PdfAlign::Center));
    if (!shop.phone.isEmpty())
        blocks.push_back(text(QStringLiteral("Phone: ") + shop.phone, l.normal, l.body(), PdfAlign::Center));
    return blocks;
}

PdfBlockPtr invoiceLines(const Row &invoice, const QString &date, const Layout &l)
{
    const QString name = invoice.textOr(QStringLiteral("customer_name"));
    const QString customer = name.isEmpty() ? QStringLiteral("Walk-in Customer") : name;
    const SqlValue *phone = invoice.find(QStringLiteral("customer_phone"));
    // "N/A" stands for no phone. The type is tested before std::get, which throws when the value
    // is null or a number.
    const bool hasPhone =
        phone && std::holds_alternative<QString>(*phone) && std::get<QString>(*phone) != QStringLiteral("N/A");
    const QString number = invoice.textOr(QStringLiteral("invoice_number"));
    const QString mode = invoice.textOr(QStringLiteral("payment_mode"));
    const double size = l.lines();

    std::vector<PdfBlockPtr> customerLines{text(QStringLiteral("Bill To:"), l.bold, size),
                                           text(customer, l.normal, size)};
    if (hasPhone)
        customerLines.push_back(text(QStringLiteral("Ph: ") + std::get<QString>(*phone), l.normal, size));

    // On thermal the two groups are stacked, the invoice's details above the customer's; on the
    // sheets they stand side by side, the customer on the left.
    if (l.thermal) {
        std::vector<PdfBlockPtr> blocks{
            text(QStringLiteral("Invoice: #") + number, l.bold, size),
            text(QStringLiteral("Date: ") + date, l.normal, size),
            text(QStringLiteral("Mode: ") + mode, l.normal, size),
            PdfSpaceBlock::make(8),
        };
        blocks.insert(blocks.end(), customerLines.begin(), customerLines.end());
        return PdfColumnBlock::make(blocks);
    }
    const PdfBlockPtr right = PdfColumnBlock::make({
        text(QStringLiteral("Invoice: #") + number, l.bold, size, PdfAlign::Right),
        text(QStringLiteral("Date: ") + date, l.normal, size, PdfAlign::Right),
        text(QStringLiteral("Mode: ") + mode, l.normal, size, PdfAlign::Right),
    });
    // Neither column has a fixed width and both have a share of 1, so they split the line equally.
    return PdfRowBlock::make({{PdfColumnBlock::make(customerLines), 0, 1}, {right, 0, 1}});
}

// Thermal has three columns and the sheets six. Titles and cells are matched by position alone, so
// a column added to one list must be added to the other at the same place, and on thermal to the
// shares too.
std::shared_ptr<PdfTableBlock> itemsTable(const std::vector<Row> &items, const Layout &l)
{
    const PdfTextStyle head{l.bold, l.body()};
    const PdfTextStyle cell{l.normal, l.body()};
    PdfTableBlock::Style style;
    style.grid = false;
    style.rule = l.rule();
    style.dashed = l.thermal;
    // Of the 206.77 points on 80 mm paper, these shares (5.5 in all) give the name about 112.8,
    // the quantity 37.6 and the total 56.4.
    if (l.thermal)
        style.shares = {3, 1, 1.5};
    else
        style.headerBackground = QColor(238, 238, 238);

    const QStringList titles = l.thermal
        ? QStringList{QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Total")}
        : QStringList{QStringLiteral("Item Description"),
                      QStringLiteral("Qty"),
                      QStringLiteral("Price"),
                      QStringLiteral("Disc"),
                      QStringLiteral("GST"),
                      QStringLiteral("Total")};
    PdfTableRow header;
    for (int i = 0; i < titles.size(); ++i)
        header.push_back({titles[i], head, i == 0 ? PdfAlign::Left : PdfAlign::Center});

    std::vector<PdfTableRow> rows;
    for (const Row &item : items) {
        const QString name = item.textOr(QStringLiteral("product_name"));
        QStringList cells{name.isEmpty() ? QStringLiteral("Unknown Item") : name, quantity(item)};
        if (!l.thermal) {
            // The discount of one unit, as stored: 5 shows as "-5.00", and none or a missing one
            // as "-". The price, tax and total have no such fallback and throw when missing.
            const double discount = item.realOr(QStringLiteral("discount"), 0);
            cells << money(item, "price")
                  << (discount > 0 ? QString(QStringLiteral("-") + NumberFormat::fixed2(discount))
                                   : QStringLiteral("-"))
                  << money(item, "gst_amount");
        }
        cells << money(item, "total");
        PdfTableRow row;
        for (int i = 0; i < cells.size(); ++i)
            row.push_back({cells[i], cell, i == 0 ? PdfAlign::Left : PdfAlign::Right});
        rows.push_back(std::move(row));
    }
    return std::make_shared<PdfTableBlock>(style, header, std::move(rows));
}

// Collects the lines as label and amount, measures the widest of them, and sets the whole block at
// that width against the right margin.
PdfBlockPtr totalsBlock(const Row &invoice, const std::vector<Row> &items, const Layout &l)
{
    const double size = l.lines();
    const auto rs = [&](const char *column) -> QString { return QStringLiteral("Rs. ") + money(invoice, column); };
    // With any discount, its total shows between the subtotal and the tax, so the lines add up.
    double discount = 0;
    // Stored per unit, so it is multiplied by the quantity: 5.00 off each of 3 pieces adds 15.00.
    // A row without a discount adds 0.
    for (const Row &item : items)
        discount += item.realOr(QStringLiteral("discount"), 0) * item.realOr(QStringLiteral("quantity"), 0);
    std::vector<std::pair<QString, QString>> lines{{QStringLiteral("Subtotal:"), rs("subtotal")}};
    if (discount > 0)
        lines.push_back({QStringLiteral("Discount:"), QStringLiteral("- Rs. ") + NumberFormat::fixed2(discount)});
    lines.push_back({QStringLiteral("CGST:"), rs("cgst")});
    lines.push_back({QStringLiteral("SGST:"), rs("sgst")});

    std::vector<PdfBlockPtr> rows;
    double needed = 0;
    for (const auto &[label, value] : lines) {
        // totalRow picks its own size, 10 or 12, while the width below is measured at lines(). The
        // two must stay equal, or the block is sized for text other than what is drawn.
        rows.push_back(ReprintDocument::totalRow(label, value, l.thermal, l.normal));
        needed = std::max(needed, l.normal.width(label, size) + l.normal.width(value, size));
    }
    const QString grandValue = rs("total");
    const PdfBlockPtr grand = PdfRowBlock::make({
        {text(QStringLiteral("GRAND TOTAL:"), l.bold, size), 0, 0},
        {text(grandValue, l.bold, size, PdfAlign::Right), 0, 1},
    });
    // Measured in bold, as it is drawn; the normal font's widths would not hold for this line.
    needed = std::max(needed, l.bold.width(QStringLiteral("GRAND TOTAL:"), size) + l.bold.width(grandValue, size));
    rows.push_back(PdfSpaceBlock::make(4));
    rows.push_back(PdfSpaceBlock::make(4));
    rows.push_back(grand);
    // The specified width, or more when a label and its amount need it; always at the right edge.
    const double widthWanted =
        std::min(l.format.width - 2 * l.format.margin, std::max(l.thermal ? 130.0 : 200.0, needed + 12));
    // The empty cell takes the spare width and pushes the totals to the right. On 80 mm paper,
    // lines needing 100 points get the minimum of 130, lines needing 150 get 162, and lines
    // needing 200 would get 212 but are held to the 206.77 between the margins.
    return PdfRowBlock::make({{nullptr, 0, 1}, {PdfColumnBlock::make(rows), widthWanted, 0}});
}

} // namespace

// Keys are compared with case, so "thermal" gives A4 as well.
PageFormat ReprintDocument::pageFormat(const QString &layoutKey)
{
    if (layoutKey == QStringLiteral("Thermal"))
        return kThermal;
    if (layoutKey == QStringLiteral("Thermal58"))
        return kThermal58;
    if (layoutKey == QStringLiteral("A5"))
        return kA5;
    return kA4;
}

PdfBlockPtr ReprintDocument::totalRow(const QString &label, const QString &value, bool isThermal, const PdfFont &font)
{
    const double size = isThermal ? 10 : 12;
    // The label keeps its natural width, so it never wraps; the amount takes the rest.
    return PdfRowBlock::make({
        {text(label, font, size), 0, 0},
        {text(value, font, size, PdfAlign::Right), 0, 1},
    });
}

QByteArray ReprintDocument::build(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                  const ShopDetails &shop, const QDateTime &now)
{
    PdfDocument document;
    const PageFormat format = pageFormat(layoutKey);
    // The flag comes from the format's name, not from the key, so it always agrees with the paper:
    // an unknown key such as "Thermal72" falls back to A4 and gets the A4 arrangement too.
    const Layout l{format.name.startsWith(QStringLiteral("Thermal")), format,
                   document.standardFont(PdfDocument::Standard::Helvetica),
                   document.standardFont(PdfDocument::Standard::HelveticaBold),
                   document.standardFont(PdfDocument::Standard::HelveticaOblique)};

    // A missing or unreadable creation time falls back to the time passed in, so the date line is
    // never blank for that reason.
    QDateTime created = DateTimeText::parse(invoice.textOr(QStringLiteral("created_at")));
    if (!created.isValid())
        created = now;
    // The locale is fixed, so month names and AM/PM do not follow the computer's language: 14:30
    // prints as "02:30 PM".
    const QString date =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(created, QStringLiteral("dd MMM yyyy, hh:mm AP"));

    std::vector<PdfBlockPtr> blocks = shopHeader(shop, l);
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(PdfRuleBlock::make(l.rule(), 16, l.thermal));
    blocks.push_back(PdfSpaceBlock::make(5));
    blocks.push_back(invoiceLines(invoice, date, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(itemsTable(items, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    // Totals and the closing line stay together after the last row.
    blocks.push_back(PdfColumnBlock::make({
        totalsBlock(invoice, items, l),
        PdfSpaceBlock::make(20),
        text(QStringLiteral("Thank you for your business!"), l.italic, l.thermal ? 9 : 12, PdfAlign::Center),
    }));
    PdfFlow flow;
    flow.blocks = std::move(blocks);
    const QString number = invoice.textOr(QStringLiteral("invoice_number"));
    // The page count is known only once the blocks are placed, so the label is a function called
    // with it. It holds its own copies of the number and the font. Invoice 12 on two pages starts
    // with "Invoice #12  -  Page 1 of 2".
    flow.pageLabel = [number, font = l.normal](int page, int pages) {
        return pdfText(QStringLiteral("Invoice #%1  -  Page %2 of %3").arg(number).arg(page).arg(pages), font, 8,
                       PdfAlign::Center, 1);
    };
    PdfPageLayout::layOut(document, format, flow);
    return document.save();
}
