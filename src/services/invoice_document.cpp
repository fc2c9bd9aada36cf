#include "services/invoice_document.h"

#include "core/pdf/pdf_column_block.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_page_layout.h"
#include "core/pdf/pdf_row_block.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"
#include "core/pdf/pdf_table_block.h"
#include "core/pdf/pdf_text_block.h"
#include "core/utils/gstin.h"
#include "core/utils/number_format.h"
#include "services/upi_code.h"
#include "shop/products/units.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

#include <map>

namespace {

constexpr double kA4Width = 595.2756;
constexpr double kA4Height = 841.8898;
const PageFormat kCheckoutA4{QStringLiteral("A4"), kA4Width, kA4Height, 56.6929};
const PageFormat kThermal{QStringLiteral("Thermal"), 226.7717, 0, 10};
// 58 mm paper, printed only in its central 48 mm.
const PageFormat kThermal58{QStringLiteral("Thermal58"), 164.4094, 0, 14.1732};
const PageFormat kA4{QStringLiteral("A4"), kA4Width, kA4Height, 30};
const PageFormat kA5{QStringLiteral("A5"), kA4Width, 419.5276, 30};

const QString kThanks = QStringLiteral("Thank you for your business!");

// A row's discount: what the whole line takes off, so quantity x price - discount + GST reads
// as its total; "-" for none.
QString discounted(const LineFigures &line)
{
    return line.discount != 0 ? QString(QStringLiteral("-") + NumberFormat::groupedPaisa(line.discount))
                              : QStringLiteral("-");
}

QString rateText(double rate)
{
    return QString::number(rate, 'g', 10) + QLatin1Char('%');
}

// A sheet's HSN cell: the code as sold, or "-".
QString hsnCell(const InvoiceItem &item)
{
    const QString code = item.hsnCode.trimmed();
    return code.isEmpty() ? QStringLiteral("-") : code;
}

// A roll's first cell: the product's name as sold, and its tax particulars under it.
QString describedItem(const InvoiceItem &item)
{
    const QString name = item.productName.isEmpty() ? QStringLiteral("Unknown Item") : item.productName;
    const QString mrp = InvoiceDocument::mrpText(item);
    return name + QLatin1Char('\n') + InvoiceDocument::taxParticulars(item)
        + (mrp.isEmpty() ? QString() : QLatin1Char('\n') + mrp);
}

// A sheet's first cell: the product's name as sold, and its MRP under it where it had one.
QString namedItem(const InvoiceItem &item)
{
    const QString name = item.productName.isEmpty() ? QStringLiteral("Unknown Item") : item.productName;
    const QString mrp = InvoiceDocument::mrpText(item);
    return mrp.isEmpty() ? name : name + QLatin1Char('\n') + mrp;
}

// The rate-wise tax summary as a table: each rate's taxable value, CGST and SGST at half the
// rate each with their amounts, and a closing row of totals.
std::shared_ptr<PdfTableBlock> taxSummaryTable(const std::vector<InvoiceDocument::TaxRow> &byRate, bool inter,
                                               const PdfFont &font, const PdfFont &bold, double size,
                                               const QColor &headerBackground)
{
    const PdfTextStyle head{bold, size};
    const PdfTextStyle cell{font, size};
    const QStringList titles = inter
        ? QStringList{QStringLiteral("GST Rate"), QStringLiteral("Taxable Value"), QStringLiteral("IGST %"),
                      QStringLiteral("IGST")}
        : QStringList{QStringLiteral("GST Rate"), QStringLiteral("Taxable Value"), QStringLiteral("CGST %"),
                      QStringLiteral("CGST"),     QStringLiteral("SGST %"),        QStringLiteral("SGST")};
    PdfTableRow header;
    for (const QString &title : titles)
        header.push_back({title, head, PdfAlign::Right});
    std::vector<PdfTableRow> rows;
    InvoiceDocument::TaxRow sum;
    const auto row = [&](const QStringList &cells, const PdfTextStyle &style) {
        PdfTableRow r;
        for (const QString &c : cells)
            r.push_back({c, style, PdfAlign::Right});
        rows.push_back(std::move(r));
    };
    for (const InvoiceDocument::TaxRow &t : byRate) {
        if (inter)
            row({rateText(t.rate), NumberFormat::groupedPaisa(t.taxable), rateText(t.rate),
                 NumberFormat::groupedPaisa(t.igst)},
                cell);
        else
            row({rateText(t.rate), NumberFormat::groupedPaisa(t.taxable), rateText(t.rate / 2),
                 NumberFormat::groupedPaisa(t.cgst), rateText(t.rate / 2), NumberFormat::groupedPaisa(t.sgst)},
                cell);
        sum.taxable = NumberFormat::addPaisa(sum.taxable, t.taxable);
        sum.cgst = NumberFormat::addPaisa(sum.cgst, t.cgst);
        sum.sgst = NumberFormat::addPaisa(sum.sgst, t.sgst);
        sum.igst = NumberFormat::addPaisa(sum.igst, t.igst);
    }
    if (inter)
        row({QStringLiteral("Total"), NumberFormat::groupedPaisa(sum.taxable), QString(),
             NumberFormat::groupedPaisa(sum.igst)},
            head);
    else
        row({QStringLiteral("Total"), NumberFormat::groupedPaisa(sum.taxable), QString(),
             NumberFormat::groupedPaisa(sum.cgst), QString(), NumberFormat::groupedPaisa(sum.sgst)},
            head);
    PdfTableBlock::Style style;
    style.grid = false;
    style.rule = 0.5;
    style.padding = 2;
    style.maxLines = 0;
    style.headerBackground = headerBackground;
    // Every column as wide as its widest cell, so no heading or amount breaks.
    for (int column = 0; column < titles.size(); ++column) {
        double widest = 0;
        for (const PdfTableRow &r : rows)
            widest = std::max(widest, r[size_t(column)].style.font.width(r[size_t(column)].text, size));
        style.minimums.push_back(std::max(widest, bold.width(titles[column], size)) + 2 * style.padding);
    }
    return std::make_shared<PdfTableBlock>(style, header, std::move(rows));
}

// "Invoice #INV-1  -  Page 2 of 3", on every page of a document of more than one.
std::function<PdfBlockPtr(int, int)> pageLabel(const QString &number, const PdfFont &font, double size,
                                               const QString &kind = QStringLiteral("Invoice"))
{
    return [number, font, size, kind](int page, int pages) {
        return pdfText(QStringLiteral("%1 #%2  -  Page %3 of %4").arg(kind, number).arg(page).arg(pages), font, size,
                       PdfAlign::Center, 1);
    };
}

// The checkout invoice.

struct CheckoutFaces
{
    PdfFont regular;
    PdfFont bold;
    PdfFont helvetica;
};

PdfBlockPtr checkoutText(const QString &s, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left)
{
    return pdfText(s, font, size, align, 2);
}

// How the bill was paid, a line for each of InvoiceDocument::paymentLines under the grand total.
template <class Line> PdfBlockPtr paidLines(const Invoice &invoice, const Line &line)
{
    std::vector<PdfBlockPtr> lines;
    for (const auto &[label, value] : InvoiceDocument::paymentLines(invoice))
        lines.push_back(line(label + QLatin1Char(' ') + value));
    return PdfColumnBlock::make(lines);
}

// The UPI code for the bill's UPI amount, with its caption; an empty block for a bill without
// a UPI part or a shop without a UPI ID.
PdfBlockPtr upiBlock(const Invoice &invoice, const ShopDetails &shop, double side, const PdfTextStyle &style)
{
    const QString link = InvoiceDocument::upiLink(invoice, shop);
    if (link.isEmpty())
        return PdfSpaceBlock::make(0);
    return PdfColumnBlock::make({
        UpiCode::block(link, side,
                       QStringLiteral("UPI ") + NumberFormat::rupeesFromPaisa(InvoiceDocument::upiAmount(invoice))
                           + QStringLiteral(" to ") + shop.upiId.trimmed(),
                       style),
        PdfSpaceBlock::make(10),
    });
}

PdfTableRow checkoutHeader(const CheckoutFaces &f)
{
    const PdfTextStyle style{f.bold, 12};
    return {{QStringLiteral("Product"), style, PdfAlign::Left}, {QStringLiteral("HSN"), style, PdfAlign::Center},
            {QStringLiteral("Qty"), style, PdfAlign::Center},   {QStringLiteral("Price"), style, PdfAlign::Right},
            {QStringLiteral("Disc"), style, PdfAlign::Right},   {QStringLiteral("Rate"), style, PdfAlign::Right},
            {QStringLiteral("GST"), style, PdfAlign::Right},    {QStringLiteral("Total"), style, PdfAlign::Right}};
}

PdfTableRow checkoutRow(const InvoiceItem &item, const CheckoutFaces &f)
{
    const PdfTextStyle style{f.helvetica, 12};
    const LineFigures line = LineFigures::of(item);
    return {{item.mrp ? namedItem(item) : item.productName, style, PdfAlign::Left},
            {hsnCell(item), style, PdfAlign::Center},
            {Units::text(item.quantity, item.unit), style, PdfAlign::Center},
            {NumberFormat::groupedPaisa(NumberFormat::toPaisa(item.price)), style, PdfAlign::Right},
            {discounted(line), style, PdfAlign::Right},
            {rateText(item.gstPercentage), style, PdfAlign::Right},
            {NumberFormat::groupedPaisa(line.gst()), style, PdfAlign::Right},
            {NumberFormat::groupedPaisa(line.total()), style, PdfAlign::Right}};
}

// The supplier's signature: "For <shop>", room to sign, "Authorised Signatory".
PdfBlockPtr signature(const ShopDetails &shop, const PdfFont &font, const PdfFont &bold, double size, PdfAlign align,
                      double room)
{
    std::vector<PdfBlockPtr> lines;
    if (const QString name = InvoiceDocument::forShop(shop); !name.isEmpty())
        lines.push_back(pdfText(name, bold, size, align, 0));
    lines.push_back(PdfSpaceBlock::make(room));
    lines.push_back(pdfText(InvoiceDocument::kSignatory, font, size, align, 0));
    return PdfColumnBlock::make(lines);
}

// The reprints.

struct ReprintLayout
{
    bool thermal;
    PageFormat format;
    PdfFont normal;
    PdfFont bold;
    PdfFont italic;

    // The layout of the key ("Thermal", "Thermal58", "A5", or A4), in Helvetica; "Checkout" is
    // the checkout's A4, in Roboto from fontsDir where its faces are there.
    static ReprintLayout of(PdfDocument &document, const QString &layoutKey, const QString &fontsDir = {})
    {
        const PageFormat format = InvoiceDocument::pageFormat(layoutKey);
        const PdfFont helvetica = document.standardFont(PdfDocument::Standard::Helvetica);
        const PdfFont bold = document.standardFont(PdfDocument::Standard::HelveticaBold);
        const PdfFont italic = document.standardFont(PdfDocument::Standard::HelveticaOblique);
        if (layoutKey == InvoiceDocument::kCheckoutLayout && !fontsDir.isEmpty()) {
            const QDir fonts(fontsDir);
            return {false, format,
                    document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Regular.ttf"))).value_or(helvetica),
                    document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Bold.ttf"))).value_or(bold), italic};
        }
        return {format.name.startsWith(QStringLiteral("Thermal")), format, helvetica, bold, italic};
    }

    double body() const { return thermal ? 9 : 12; }
    double lines() const { return thermal ? 10 : 12; }
    double rule() const { return 0.5; }
};

// A reprint's text: wrapped to the width and printed whole, however many lines it takes.
PdfBlockPtr text(const QString &s, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left)
{
    return pdfText(s, font, size, align, 0);
}

std::vector<PdfBlockPtr> shopHeader(const ShopDetails &shop, const QString &place, const ReprintLayout &l)
{
    std::vector<PdfBlockPtr> blocks{
        text(shop.name.toUpper(), l.bold, l.thermal ? 16 : 24, PdfAlign::Center),
        PdfSpaceBlock::make(4),
        text(shop.address, l.normal, l.body(), PdfAlign::Center),
    };
    // On a sheet the place of supply shares the GSTIN's line; a roll has it with the invoice's facts.
    if (!shop.gstin.isEmpty())
        blocks.push_back(text(QStringLiteral("GSTIN: ") + shop.gstin
                                  + (l.thermal || place.isEmpty() ? QString() : QStringLiteral("  |  ") + place),
                              l.normal, l.body(), PdfAlign::Center));
    else if (!l.thermal && !place.isEmpty())
        blocks.push_back(text(place, l.normal, l.body(), PdfAlign::Center));
    if (!shop.phone.isEmpty())
        blocks.push_back(text(QStringLiteral("Phone: ") + shop.phone, l.normal, l.body(), PdfAlign::Center));
    return blocks;
}

PdfBlockPtr invoiceLines(const Invoice &invoice, const QString &date, const QString &placeOfSupply,
                         const ReprintLayout &l)
{
    const double size = l.lines();
    std::vector<PdfBlockPtr> customerLines{text(QStringLiteral("Bill To:"), l.bold, size),
                                           text(InvoiceDocument::billTo(invoice), l.normal, size)};
    for (const QString &line : InvoiceDocument::buyerLines(invoice))
        customerLines.push_back(text(line, l.normal, size));

    const QString title = InvoiceDocument::title(invoice);
    const QString number = QStringLiteral("Invoice: #") + invoice.invoiceNumber;
    if (l.thermal) {
        std::vector<PdfBlockPtr> blocks{
            text(title.toUpper(), l.bold, size, PdfAlign::Center),
            PdfSpaceBlock::make(4),
            text(number, l.bold, size),
            text(QStringLiteral("Date: ") + date, l.normal, size),
            text(QStringLiteral("Mode: ") + InvoiceDocument::modeText(invoice), l.normal, size),
        };
        if (!placeOfSupply.isEmpty())
            blocks.push_back(text(placeOfSupply, l.normal, size));
        blocks.push_back(text(InvoiceDocument::kReverseCharge, l.normal, size));
        if (invoice.billOfSupply)
            blocks.push_back(text(InvoiceDocument::kComposition, l.normal, size));
        blocks.push_back(PdfSpaceBlock::make(8));
        blocks.insert(blocks.end(), customerLines.begin(), customerLines.end());
        return PdfColumnBlock::make(blocks);
    }
    std::vector<PdfBlockPtr> invoiceFacts{
        text(title + QStringLiteral(": #") + invoice.invoiceNumber, l.bold, size, PdfAlign::Right),
        text(QStringLiteral("Date: ") + date, l.normal, size, PdfAlign::Right),
        text(QStringLiteral("Mode: ") + InvoiceDocument::modeText(invoice), l.normal, size, PdfAlign::Right),
        text(InvoiceDocument::kReverseCharge, l.normal, size, PdfAlign::Right),
    };
    if (invoice.billOfSupply)
        invoiceFacts.push_back(text(InvoiceDocument::kComposition, l.normal, size, PdfAlign::Right));
    const PdfBlockPtr right = PdfColumnBlock::make(invoiceFacts);
    return PdfRowBlock::make({{PdfColumnBlock::make(customerLines), 0, 1}, {right, 0, 1}});
}

// A reprint's lines: a roll's three columns (the item, its quantity, its total) or a sheet's
// titled ones, a row of cells for each line, the first cell at the left and the rest at the right.
std::shared_ptr<PdfTableBlock> linesTable(const ReprintLayout &l, const QStringList &sheetTitles,
                                          const std::vector<QStringList> &cellRows)
{
    const PdfTextStyle head{l.bold, l.body()};
    const PdfTextStyle cell{l.normal, l.body()};
    PdfTableBlock::Style style;
    style.grid = false;
    style.rule = l.rule();
    style.dashed = l.thermal;
    style.maxLines = 0; // a long product name wraps and prints whole
    if (l.thermal)
        style.shares = {3, 1, 1.5};
    else
        style.headerBackground = QColor(238, 238, 238);

    const QStringList titles =
        l.thermal ? QStringList{QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Total")} : sheetTitles;
    PdfTableRow header;
    for (int i = 0; i < titles.size(); ++i)
        header.push_back({titles[i], head, i == 0 ? PdfAlign::Left : PdfAlign::Center});

    std::vector<PdfTableRow> rows;
    for (const QStringList &cells : cellRows) {
        PdfTableRow row;
        for (int i = 0; i < cells.size(); ++i)
            row.push_back({cells[i], cell, i == 0 ? PdfAlign::Left : PdfAlign::Right});
        rows.push_back(std::move(row));
    }
    return std::make_shared<PdfTableBlock>(style, header, std::move(rows));
}

std::shared_ptr<PdfTableBlock> itemsTable(const Invoice &invoice, const ReprintLayout &l)
{
    std::vector<QStringList> rows;
    for (const InvoiceItem &item : invoice.items) {
        QStringList cells;
        const LineFigures line = LineFigures::of(item);
        if (l.thermal)
            cells << describedItem(item) << Units::text(item.quantity, item.unit);
        else
            cells << namedItem(item) << hsnCell(item) << Units::text(item.quantity, item.unit)
                  << NumberFormat::groupedPaisa(NumberFormat::toPaisa(item.price)) << discounted(line)
                  << rateText(item.gstPercentage) << NumberFormat::groupedPaisa(line.gst());
        cells << NumberFormat::groupedPaisa(line.total());
        rows.push_back(cells);
    }
    return linesTable(l,
                      {QStringLiteral("Item Description"), QStringLiteral("HSN"), QStringLiteral("Qty"),
                       QStringLiteral("Price"), QStringLiteral("Disc"), QStringLiteral("Rate"), QStringLiteral("GST"),
                       QStringLiteral("Total")},
                      rows);
}

// The least room between a totals label and its amount.
constexpr double kTotalsGap = 6;

// One totals line: the label keeps its natural width, so it never wraps; the amount takes the
// rest, at least a small gap away.
PdfBlockPtr totalRow(const QString &label, const QString &value, const ReprintLayout &l)
{
    const double size = l.thermal ? 10 : 12;
    return PdfRowBlock::make({
        {text(label, l.normal, size), 0, 0},
        {nullptr, kTotalsGap, 0},
        {text(value, l.normal, size, PdfAlign::Right), 0, 1},
    });
}

// What a totals block adds: its lines, each a label and an amount, then the grand total's,
// and the line under it (none when empty).
struct TotalLines
{
    std::vector<std::pair<QString, QString>> lines;
    QString grandLabel;
    QString grandValue;
    QString under;
    std::vector<std::pair<QString, QString>> after; // under the grand total: how it was paid
};

// The tax lines of a document's totals: IGST, or CGST and SGST; none on a bill of supply.
void addTaxLines(TotalLines &t, bool untaxed, bool interState, qint64 cgst, qint64 sgst, qint64 igst)
{
    const auto rs = [](qint64 paisa) -> QString { return NumberFormat::rupeesFromPaisa(paisa); };
    if (untaxed) {
        // A bill of supply charges no tax.
    } else if (interState) {
        t.lines.push_back({QStringLiteral("IGST:"), rs(igst)});
    } else {
        t.lines.push_back({QStringLiteral("CGST:"), rs(cgst)});
        t.lines.push_back({QStringLiteral("SGST:"), rs(sgst)});
    }
}

// An invoice's totals lines.
TotalLines invoiceTotals(const Invoice &invoice)
{
    const auto rs = [](qint64 paisa) -> QString { return NumberFormat::rupeesFromPaisa(paisa); };
    // With any discount, its total shows between the subtotal and the tax, and the rounding to
    // the rupee after the tax when the bill was rounded.
    const InvoiceDocument::Totals t = InvoiceDocument::totals(invoice);
    TotalLines out;
    out.lines.push_back({QStringLiteral("Subtotal:"), rs(t.subtotal)});
    if (t.discount != 0)
        out.lines.push_back({QStringLiteral("Discount:"), QStringLiteral("- ") + rs(t.discount)});
    addTaxLines(out, t.untaxed, t.interState, t.cgst, t.sgst, t.igst);
    if (t.roundOff != 0)
        out.lines.push_back({QStringLiteral("Round off:"), InvoiceDocument::roundOffText(t.roundOff)});
    out.grandLabel = QStringLiteral("GRAND TOTAL:");
    out.grandValue = rs(t.grand);
    if (t.saved > 0)
        out.under = InvoiceDocument::savedText(t.saved);
    out.after = InvoiceDocument::paymentLines(invoice);
    return out;
}

// The totals at the right edge; `beside`, when given, takes the room to their left.
PdfBlockPtr totalsBlock(const TotalLines &totals, const ReprintLayout &l, const PdfBlockPtr &beside = nullptr,
                        const PdfBlockPtr &below = nullptr)
{
    const double size = l.lines();
    const auto &lines = totals.lines;
    std::vector<PdfBlockPtr> rows;
    double needed = 0;
    for (const auto &[label, value] : lines) {
        rows.push_back(totalRow(label, value, l));
        needed = std::max(needed, l.normal.width(label, size) + kTotalsGap + l.normal.width(value, size));
    }
    // The grand total and its label stay on one line: on a narrow roll a large amount gets
    // smaller type rather than a line of its own.
    const QString &grandLabel = totals.grandLabel;
    const QString &grandValue = totals.grandValue;
    const double room = l.format.width - 2 * l.format.margin;
    double grandSize = size;
    while (grandSize > 6
           && l.bold.width(grandLabel, grandSize) + kTotalsGap + l.bold.width(grandValue, grandSize) > room)
        grandSize -= 0.5;
    const PdfBlockPtr grand = PdfRowBlock::make({
        {text(grandLabel, l.bold, grandSize), 0, 0},
        {nullptr, kTotalsGap, 0},
        {text(grandValue, l.bold, grandSize, PdfAlign::Right), 0, 1},
    });
    needed = std::max(needed, l.bold.width(grandLabel, grandSize) + kTotalsGap + l.bold.width(grandValue, grandSize));
    rows.push_back(PdfSpaceBlock::make(4));
    rows.push_back(PdfSpaceBlock::make(4));
    rows.push_back(grand);
    if (!totals.under.isEmpty()) {
        const QString &saved = totals.under;
        rows.push_back(PdfSpaceBlock::make(3));
        rows.push_back(text(saved, l.normal, size, PdfAlign::Right));
        needed = std::max(needed, l.normal.width(saved, size));
    }
    if (!totals.after.empty())
        rows.push_back(PdfSpaceBlock::make(4));
    for (const auto &[label, value] : totals.after) {
        rows.push_back(totalRow(label, value, l));
        needed = std::max(needed, l.normal.width(label, size) + kTotalsGap + l.normal.width(value, size));
    }
    if (below) {
        rows.push_back(PdfSpaceBlock::make(4));
        rows.push_back(below);
    }
    // The usual width, or more when a label and its amount need it; always at the right edge.
    const double widthWanted =
        std::min(l.format.width - 2 * l.format.margin, std::max(l.thermal ? 130.0 : 200.0, needed + 12));
    if (beside)
        return PdfRowBlock::make({{beside, 0, 1}, {nullptr, 12, 0}, {PdfColumnBlock::make(rows), widthWanted, 0}});
    return PdfRowBlock::make({{nullptr, 0, 1}, {PdfColumnBlock::make(rows), widthWanted, 0}});
}

} // namespace

QString InvoiceDocument::forShop(const ShopDetails &shop)
{
    const QString name = shop.name.trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("For ") + name;
}

QString InvoiceDocument::title(const Invoice &invoice)
{
    return invoice.billOfSupply ? QStringLiteral("Bill of Supply") : QStringLiteral("Tax Invoice");
}

QString InvoiceDocument::placeOfSupply(const Invoice &invoice, const ShopDetails &shop)
{
    const QString state = invoice.placeOfSupply.isEmpty() ? Gstin::placeOfSupply(shop.gstin)
                                                          : Gstin::placeOfSupply(invoice.placeOfSupply);
    return state.isEmpty() ? QString() : QStringLiteral("Place of Supply: ") + state;
}

QStringList InvoiceDocument::buyerLines(const Invoice &invoice)
{
    QStringList lines;
    if (invoice.registeredBuyer())
        lines << QStringLiteral("GSTIN: ") + invoice.customerGstin->trimmed();
    if (const QString address = invoice.customerAddress.value_or(QString()).trimmed(); !address.isEmpty())
        lines << address;
    if (const QString state = Gstin::placeOfSupply(invoice.customerState); !state.isEmpty())
        lines << QStringLiteral("State: ") + state;
    if (invoice.customerPhone && !invoice.customerPhone->isEmpty() && *invoice.customerPhone != QStringLiteral("N/A"))
        lines << QStringLiteral("Ph: ") + *invoice.customerPhone;
    return lines;
}

QString InvoiceDocument::billTo(const Invoice &invoice)
{
    const QString name = invoice.customerName.value_or(QString());
    return name.isEmpty() ? QStringLiteral("Walk-in Customer") : name;
}

InvoiceDocument::Totals InvoiceDocument::totals(const Invoice &invoice)
{
    const InvoiceFigures f = invoice.figures();
    Totals t;
    t.subtotal = f.subtotal;
    t.discount = f.discount;
    t.cgst = f.cgst;
    t.sgst = f.sgst;
    t.igst = f.igst;
    t.interState = invoice.interState();
    t.untaxed = invoice.billOfSupply;
    t.roundOff = f.roundOff;
    t.grand = f.grand();
    t.saved = f.saved;
    return t;
}

QString InvoiceDocument::savedText(qint64 paisa)
{
    return QStringLiteral("You saved %1 on the MRP").arg(NumberFormat::rupeesFromPaisa(paisa));
}

namespace {

// The rows' sums by rate, lowest rate first.
std::vector<InvoiceDocument::TaxRow> byRate(const std::vector<InvoiceDocument::TaxRow> &lines)
{
    std::map<double, InvoiceDocument::TaxRow> rates;
    for (const InvoiceDocument::TaxRow &line : lines) {
        InvoiceDocument::TaxRow &row = rates[line.rate];
        row.rate = line.rate;
        row.taxable = NumberFormat::addPaisa(row.taxable, line.taxable);
        row.cgst = NumberFormat::addPaisa(row.cgst, line.cgst);
        row.sgst = NumberFormat::addPaisa(row.sgst, line.sgst);
        row.igst = NumberFormat::addPaisa(row.igst, line.igst);
    }
    std::vector<InvoiceDocument::TaxRow> rows;
    for (const auto &entry : rates)
        rows.push_back(entry.second);
    return rows;
}

} // namespace

std::vector<InvoiceDocument::TaxRow> InvoiceDocument::taxSummary(const Invoice &invoice)
{
    std::vector<TaxRow> lines;
    for (const InvoiceItem &item : invoice.items) {
        const LineFigures line = LineFigures::of(item);
        lines.push_back({item.gstPercentage, line.taxable, line.cgst, line.sgst, line.igst});
    }
    return byRate(lines);
}

QString InvoiceDocument::mrpText(const InvoiceItem &item)
{
    if (!item.mrp)
        return {};
    QString text = QStringLiteral("MRP ") + NumberFormat::rupees(*item.mrp);
    if (item.unit != Units::kDefault)
        text += QStringLiteral(" / ") + item.unit;
    if (const qint64 saved = LineFigures::of(item).saved; saved > 0)
        text += QStringLiteral(" · saved ") + NumberFormat::rupeesFromPaisa(saved);
    return text;
}

QString InvoiceDocument::taxParticulars(const InvoiceItem &item)
{
    const QString rate = QStringLiteral("GST: ") + rateText(item.gstPercentage);
    return item.hsnCode.trimmed().isEmpty()
        ? rate
        : QStringLiteral("HSN: ") + item.hsnCode.trimmed() + QStringLiteral(" | ") + rate;
}

qint64 InvoiceDocument::upiAmount(const Invoice &invoice)
{
    if (invoice.payments.isEmpty())
        return invoice.paymentMode == Payments::kUpi ? NumberFormat::toPaisa(invoice.total) : 0;
    qint64 amount = 0;
    for (const Payment &part : invoice.payments) {
        if (part.mode == Payments::kUpi)
            amount = NumberFormat::addPaisa(amount, part.amount);
    }
    return amount;
}

QString InvoiceDocument::upiLink(const Invoice &invoice, const ShopDetails &shop)
{
    const qint64 amount = upiAmount(invoice);
    if (amount <= 0 || !UpiCode::problem(shop.upiId).isEmpty())
        return {};
    const QString payee = shop.upiName.trimmed().isEmpty() ? shop.name : shop.upiName;
    return UpiCode::link(shop.upiId, payee, amount, invoice.invoiceNumber);
}

QString InvoiceDocument::modeText(const Invoice &invoice)
{
    if (invoice.paymentMode != Payments::kSplit || invoice.payments.isEmpty())
        return invoice.paymentMode;
    QStringList modes;
    for (const Payment &part : invoice.payments)
        modes << part.mode;
    return modes.join(QStringLiteral(" + "));
}

std::vector<std::pair<QString, QString>> InvoiceDocument::paymentLines(const Invoice &invoice)
{
    std::vector<std::pair<QString, QString>> lines;
    const auto rs = [](qint64 paisa) { return NumberFormat::rupeesFromPaisa(paisa); };
    if (invoice.payments.size() > 1) {
        for (const Payment &part : invoice.payments)
            lines.push_back({part.mode + QLatin1Char(':'), rs(part.amount)});
    }
    for (const Payment &part : invoice.payments) {
        if (part.tendered) {
            lines.push_back({QStringLiteral("Cash received:"), rs(*part.tendered)});
            lines.push_back({QStringLiteral("Change:"), rs(part.change())});
        }
    }
    // On credit: what the customer owed, this bill's part, and what they owe now.
    qint64 credit = 0;
    for (const Payment &part : invoice.payments)
        if (part.mode == Payments::kCredit)
            credit = NumberFormat::addPaisa(credit, part.amount);
    if (invoice.balanceBefore && credit > 0) {
        lines.push_back({QStringLiteral("Previous balance:"), rs(*invoice.balanceBefore)});
        lines.push_back({QStringLiteral("This bill on credit:"), rs(credit)});
        lines.push_back({QStringLiteral("Balance due:"), rs(NumberFormat::addPaisa(*invoice.balanceBefore, credit))});
    }
    return lines;
}

QString InvoiceDocument::roundOffText(qint64 paisa)
{
    const QString amount = NumberFormat::rupeesFromPaisa(paisa < 0 ? -paisa : paisa);
    // Signed as every other amount is: "+₹0.47", "-₹0.25".
    return (paisa < 0 ? QStringLiteral("-") : QStringLiteral("+")) + amount;
}

QByteArray InvoiceDocument::checkout(const Invoice &invoice, const ShopDetails &shop, const QString &fontsDir)
{
    PdfDocument document;
    const PdfFont helvetica = document.standardFont(PdfDocument::Standard::Helvetica);
    const QDir fonts(fontsDir);
    const PdfFont regular =
        document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Regular.ttf"))).value_or(helvetica);
    const PdfFont bold = document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Bold.ttf"))).value_or(helvetica);
    const CheckoutFaces f{regular, bold, helvetica};
    const double width = kCheckoutA4.width - 2 * kCheckoutA4.margin;

    // Shop on the left, invoice on the right.
    // A line the profile leaves blank is left out, as on the reprints: no bare "GSTIN:".
    std::vector<PdfBlockPtr> shopLines{
        checkoutText(shop.name, bold, 20),
        pdfText(shop.address, regular, 12, PdfAlign::Left, 0), // in full, however many lines
    };
    if (!shop.gstin.isEmpty())
        shopLines.push_back(checkoutText(QStringLiteral("GSTIN: ") + shop.gstin, regular, 12));
    if (!shop.phone.isEmpty())
        shopLines.push_back(checkoutText(QStringLiteral("Phone: ") + shop.phone, regular, 12));
    const PdfBlockPtr shopBlock = PdfColumnBlock::make(std::move(shopLines));
    std::vector<PdfBlockPtr> invoiceFacts{
        checkoutText(title(invoice), bold, 24, PdfAlign::Right),
        checkoutText(QStringLiteral("#") + invoice.invoiceNumber, helvetica, 12, PdfAlign::Right),
        checkoutText(QStringLiteral("Date: ") + invoice.createdAt.toString(QStringLiteral("dd-MM-yyyy HH:mm")),
                     helvetica, 12, PdfAlign::Right),
    };
    if (const QString place = placeOfSupply(invoice, shop); !place.isEmpty())
        invoiceFacts.push_back(checkoutText(place, helvetica, 12, PdfAlign::Right));
    invoiceFacts.push_back(checkoutText(kReverseCharge, helvetica, 12, PdfAlign::Right));
    const PdfBlockPtr invoiceBlock = PdfColumnBlock::make(invoiceFacts);
    const double invoiceWidth = std::min(invoiceBlock->naturalWidth(), width / 2);
    const PdfBlockPtr header = PdfRowBlock::make({{shopBlock, 0, 1}, {nullptr, 12, 0}, {invoiceBlock, invoiceWidth, 0}},
                                                 PdfRowBlock::VAlign::Center);

    std::vector<PdfBlockPtr> blocks{header};
    if (invoice.billOfSupply) {
        blocks.push_back(PdfSpaceBlock::make(8));
        blocks.push_back(checkoutText(kComposition, bold, 12, PdfAlign::Center));
    }
    blocks.push_back(PdfSpaceBlock::make(20));
    blocks.push_back(PdfRuleBlock::make(1, 16));
    blocks.push_back(checkoutText(QStringLiteral("Bill To:"), bold, 12));
    blocks.push_back(checkoutText(billTo(invoice), helvetica, 12));
    const QStringList buyer = buyerLines(invoice);
    if (buyer.isEmpty())
        blocks.push_back(checkoutText(QString(), helvetica, 12));
    for (const QString &line : buyer)
        blocks.push_back(pdfText(line, helvetica, 12, PdfAlign::Left, 0));
    blocks.push_back(PdfSpaceBlock::make(20));

    // One page while the sale fits; a longer one continues on further A4 pages with the
    // header row repeated.
    PdfTableBlock::Style tableStyle;
    tableStyle.shares = {3, 1.2, 0.8, 1.5, 1.3, 1, 1.3, 1.8};
    tableStyle.headerBackground = QColor(224, 224, 224);
    tableStyle.maxLines = 0; // a long product name wraps and prints whole
    std::vector<PdfTableRow> rows;
    for (const InvoiceItem &item : invoice.items)
        rows.push_back(checkoutRow(item, f));
    blocks.push_back(std::make_shared<PdfTableBlock>(tableStyle, checkoutHeader(f), rows));

    // With any discount, its total shows between the subtotal and the tax, and the rounding to
    // the rupee after the tax when the bill was rounded.
    const Totals t = InvoiceDocument::totals(invoice);
    const auto line = [&](const QString &text) { return checkoutText(text, helvetica, 12, PdfAlign::Right); };
    std::vector<PdfBlockPtr> totalLines{line(QStringLiteral("Subtotal: ") + NumberFormat::rupeesFromPaisa(t.subtotal))};
    if (t.discount != 0)
        totalLines.push_back(line(QStringLiteral("Discount: -") + NumberFormat::rupeesFromPaisa(t.discount)));
    if (t.untaxed) {
        // A bill of supply charges no tax.
    } else if (t.interState) {
        totalLines.push_back(line(QStringLiteral("IGST: ") + NumberFormat::rupeesFromPaisa(t.igst)));
    } else {
        totalLines.push_back(line(QStringLiteral("CGST: ") + NumberFormat::rupeesFromPaisa(t.cgst)));
        totalLines.push_back(line(QStringLiteral("SGST: ") + NumberFormat::rupeesFromPaisa(t.sgst)));
    }
    if (t.roundOff != 0)
        totalLines.push_back(line(QStringLiteral("Round off: ") + roundOffText(t.roundOff)));
    const PdfBlockPtr totals = PdfColumnBlock::make({
        PdfColumnBlock::make(totalLines),
        PdfSpaceBlock::make(5),
        checkoutText(QStringLiteral("GRAND TOTAL: ") + NumberFormat::rupeesFromPaisa(t.grand), bold, 18,
                     PdfAlign::Right),
        t.saved > 0 ? line(savedText(t.saved)) : PdfSpaceBlock::make(0),
        paidLines(invoice, line),
    });
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(PdfRuleBlock::make(1, 16));
    // A bill of supply charges no tax: nothing to summarise.
    const PdfBlockPtr summary = PdfColumnBlock::make({
        invoice.billOfSupply
            ? PdfSpaceBlock::make(0)
            : PdfColumnBlock::make({
                checkoutText(QStringLiteral("Tax Summary"), bold, 10),
                PdfSpaceBlock::make(3),
                taxSummaryTable(taxSummary(invoice), invoice.interState(), helvetica, bold, 8, QColor(224, 224, 224)),
            }),
        PdfSpaceBlock::make(12),
        upiBlock(invoice, shop, 96, PdfTextStyle{helvetica, 9}),
    });
    // The supplier's signature goes with the totals, after the last row.
    blocks.push_back(PdfColumnBlock::make({
        PdfRowBlock::make({{summary, 0, 1}, {nullptr, 16, 0}, {totals, 0, 0}}),
        PdfSpaceBlock::make(24),
        signature(shop, regular, bold, 12, PdfAlign::Right, 40),
    }));

    PdfFlow flow;
    flow.blocks = std::move(blocks);
    flow.footer = checkoutText(kThanks, regular, 12, PdfAlign::Center);
    flow.pageLabel = pageLabel(invoice.invoiceNumber, helvetica, 9);
    PdfPageLayout::layOut(document, kCheckoutA4, flow);
    return document.save();
}

PageFormat InvoiceDocument::pageFormat(const QString &layoutKey)
{
    if (layoutKey == kCheckoutLayout)
        return kCheckoutA4;
    if (layoutKey == QStringLiteral("Thermal"))
        return kThermal;
    if (layoutKey == QStringLiteral("Thermal58"))
        return kThermal58;
    if (layoutKey == QStringLiteral("A5"))
        return kA5;
    return kA4;
}

QByteArray InvoiceDocument::reprint(const QString &layoutKey, const Invoice &invoice, const ShopDetails &shop,
                                    const QDateTime &now)
{
    PdfDocument document;
    const ReprintLayout l = ReprintLayout::of(document, layoutKey);
    const PageFormat &format = l.format;

    const QDateTime created = invoice.createdAt.isValid() ? invoice.createdAt : now;
    const QString date =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(created, QStringLiteral("dd MMM yyyy, hh:mm AP"));

    const QString place = placeOfSupply(invoice, shop);
    std::vector<PdfBlockPtr> blocks = shopHeader(shop, place, l);
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(PdfRuleBlock::make(l.rule(), 16, l.thermal));
    blocks.push_back(PdfSpaceBlock::make(5));
    blocks.push_back(invoiceLines(invoice, date, place, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(itemsTable(invoice, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    // The tax summary beside the totals (on sheets; a roll has no room for its six columns),
    // and the closing line, stay together after the last row.
    const PdfBlockPtr summary = l.thermal ? nullptr
        : invoice.billOfSupply            ? PdfSpaceBlock::make(0)
                                          : PdfColumnBlock::make({
                                              text(QStringLiteral("Tax Summary"), l.bold, 9),
                                              PdfSpaceBlock::make(3),
                                              taxSummaryTable(InvoiceDocument::taxSummary(invoice), invoice.interState(), l.normal,
                                                              l.bold, 8, QColor(238, 238, 238)),
                               });
    // The supplier's signature under the totals; on a sheet the closing line goes under the tax
    // summary beside them, so an A5 sale keeps to its one page.
    const PdfBlockPtr thanks = text(kThanks, l.italic, l.thermal ? 9 : 12, PdfAlign::Center);
    // A bill paid by UPI carries the code for its UPI amount.
    const PdfBlockPtr upi =
        upiBlock(invoice, shop, l.thermal ? 110 : 96, PdfTextStyle{l.normal, l.thermal ? 8.0 : 9.0});
    if (l.thermal)
        blocks.push_back(PdfColumnBlock::make({
            totalsBlock(invoiceTotals(invoice), l),
            PdfSpaceBlock::make(12),
            upi,
            signature(shop, l.normal, l.bold, 9, PdfAlign::Center, 24),
            PdfSpaceBlock::make(12),
            thanks,
        }));
    else
        blocks.push_back(totalsBlock(invoiceTotals(invoice), l,
                                     PdfColumnBlock::make({summary, PdfSpaceBlock::make(16), upi, thanks}),
                                     signature(shop, l.normal, l.bold, 10, PdfAlign::Right, 14)));
    PdfFlow flow;
    flow.blocks = std::move(blocks);
    flow.pageLabel = pageLabel(invoice.invoiceNumber, l.normal, 8);
    PdfPageLayout::layOut(document, format, flow);
    return document.save();
}

std::vector<InvoiceDocument::TaxRow> InvoiceDocument::taxSummary(const CreditNote &note)
{
    std::vector<TaxRow> lines;
    for (const CreditNoteLine &line : note.lines)
        lines.push_back({line.item.gstPercentage, line.taxable, line.cgst, line.sgst, line.igst});
    return byRate(lines);
}

QStringList InvoiceDocument::creditNoteFacts(const CreditNote &note, const Invoice &invoice)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QStringList facts{
        QStringLiteral("Credit Note: #") + note.noteNumber,
        QStringLiteral("Date: ") + english.toString(note.createdAt, QStringLiteral("dd MMM yyyy, hh:mm AP")),
        QStringLiteral("Against %1: #%2").arg(title(invoice), invoice.invoiceNumber),
        QStringLiteral("Invoice Date: ") + english.toString(invoice.createdAt, QStringLiteral("dd MMM yyyy")),
        QStringLiteral("Refund: ") + note.refundMode,
    };
    if (!note.reason.trimmed().isEmpty())
        facts << QStringLiteral("Reason: ") + note.reason.trimmed();
    return facts;
}

QByteArray InvoiceDocument::creditNote(const QString &layoutKey, const CreditNote &note, const Invoice &invoice,
                                       const ShopDetails &shop, const QString &fontsDir)
{
    PdfDocument document;
    const ReprintLayout l = ReprintLayout::of(document, layoutKey, fontsDir);
    const PageFormat &format = l.format;
    const double size = l.lines();
    const QString place = placeOfSupply(invoice, shop);
    std::vector<PdfBlockPtr> blocks = shopHeader(shop, place, l);
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(PdfRuleBlock::make(l.rule(), 16, l.thermal));
    // A roll says what it is above the facts; a sheet's first fact says it, in bold.
    if (l.thermal) {
        blocks.push_back(text(kCreditNote.toUpper(), l.bold, 12, PdfAlign::Center));
        blocks.push_back(PdfSpaceBlock::make(6));
    } else {
        blocks.push_back(PdfSpaceBlock::make(5));
    }

    // The buyer as the invoice named them, and the note's own facts with the invoice it is against.
    std::vector<PdfBlockPtr> buyer{text(QStringLiteral("Issued To:"), l.bold, size),
                                   text(billTo(invoice), l.normal, size)};
    for (const QString &line : buyerLines(invoice))
        buyer.push_back(text(line, l.normal, size));
    QStringList facts = creditNoteFacts(note, invoice);
    // On a sheet the refund and the reason share a line, so an A5 note keeps to its one page.
    if (!l.thermal && facts.size() > 5)
        facts[4] += QStringLiteral("  |  ") + facts.takeAt(5);
    if (l.thermal && !place.isEmpty())
        facts << place;
    facts << kReverseCharge;
    std::vector<PdfBlockPtr> factBlocks;
    for (int i = 0; i < facts.size(); ++i)
        factBlocks.push_back(
            text(facts[i], i == 0 ? l.bold : l.normal, size, l.thermal ? PdfAlign::Left : PdfAlign::Right));
    if (l.thermal) {
        blocks.insert(blocks.end(), factBlocks.begin(), factBlocks.end());
        blocks.push_back(PdfSpaceBlock::make(8));
        blocks.insert(blocks.end(), buyer.begin(), buyer.end());
    } else {
        blocks.push_back(
            PdfRowBlock::make({{PdfColumnBlock::make(buyer), 0, 1}, {PdfColumnBlock::make(factBlocks), 0, 1}}));
    }
    blocks.push_back(PdfSpaceBlock::make(10));

    // Each line: what came back, its taxable value, rate and tax, as the invoice priced it.
    std::vector<QStringList> rows;
    for (const CreditNoteLine &line : note.lines) {
        const QString quantity = Units::text(double(line.quantity) / 1000, line.item.unit);
        const qint64 tax = NumberFormat::addPaisa(NumberFormat::addPaisa(line.cgst, line.sgst), line.igst);
        QStringList cells;
        if (l.thermal)
            cells << describedItem(line.item) + QLatin1Char('\n') + QStringLiteral("Taxable ")
                    + NumberFormat::groupedPaisa(line.taxable) + QStringLiteral(" + GST ")
                    + NumberFormat::groupedPaisa(tax)
                  << quantity;
        else
            cells << (line.item.productName.isEmpty() ? QStringLiteral("Unknown Item") : line.item.productName)
                  << hsnCell(line.item) << quantity << NumberFormat::groupedPaisa(line.taxable)
                  << rateText(line.item.gstPercentage) << NumberFormat::groupedPaisa(tax);
        cells << NumberFormat::groupedPaisa(line.total());
        rows.push_back(cells);
    }
    blocks.push_back(linesTable(l,
                                {QStringLiteral("Item Description"), QStringLiteral("HSN"), QStringLiteral("Qty"),
                                 QStringLiteral("Taxable Value"), QStringLiteral("Rate"), QStringLiteral("GST"),
                                 QStringLiteral("Total")},
                                rows));
    blocks.push_back(PdfSpaceBlock::make(10));

    // The sums of the lines, the invoice's rounding when this note completes its return, and
    // the refund.
    TotalLines totals;
    const auto rs = [](qint64 paisa) -> QString { return NumberFormat::rupeesFromPaisa(paisa); };
    totals.lines.push_back({QStringLiteral("Taxable Value:"), rs(note.taxable())});
    addTaxLines(totals, invoice.billOfSupply, invoice.interState(), note.cgst(), note.sgst(), note.igst());
    if (note.roundOff != 0)
        totals.lines.push_back({QStringLiteral("Round off:"), roundOffText(note.roundOff)});
    totals.grandLabel = QStringLiteral("TOTAL REFUND:");
    totals.grandValue = rs(note.total());
    const PdfBlockPtr summary = l.thermal || invoice.billOfSupply
        ? PdfSpaceBlock::make(0)
        : PdfColumnBlock::make({
            text(QStringLiteral("Tax Summary"), l.bold, 9),
            PdfSpaceBlock::make(3),
            taxSummaryTable(taxSummary(note), invoice.interState(), l.normal, l.bold, 8, QColor(238, 238, 238)),
        });
    if (l.thermal)
        blocks.push_back(PdfColumnBlock::make({
            totalsBlock(totals, l),
            PdfSpaceBlock::make(12),
            signature(shop, l.normal, l.bold, 9, PdfAlign::Center, 24),
        }));
    else
        blocks.push_back(totalsBlock(totals, l, summary, signature(shop, l.normal, l.bold, 10, PdfAlign::Right, 14)));
    PdfFlow flow;
    flow.blocks = std::move(blocks);
    flow.pageLabel = pageLabel(note.noteNumber, l.normal, 8, kCreditNote);
    PdfPageLayout::layOut(document, format, flow);
    return document.save();
}
