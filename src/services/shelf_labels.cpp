/*
 * Draws barcode labels as PDF: shelf labels for a list of products, or one label for a weighed
 * bag. Both paths take the page size from format() and the label's place on it from gridOf(), work
 * down the label by a running `top`, and give drawBarcode() the height that is left. For a bag,
 * bagCode() checks the product and builds the code before a page is begun, and bagPrice() gives
 * both the printed price and the one a price layout encodes. Lengths are in PDF points, and what
 * cannot be labelled is thrown as AppError.
 */
#include "services/shelf_labels.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_text_block.h"
#include "core/utils/barcode.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <QObject>

#include <zint.h>

#include <memory>

namespace {

// Points in a millimetre: a point is 1/72 inch and an inch 25.4 mm, so a label 63.5 mm wide is 180
// points.
constexpr double kMm = 72.0 / 25.4;

struct Grid
{
    double labelWidth, labelHeight;
    int columns, rows;
    double left, top, gap; // page margins and the gap between columns
};

Grid gridOf(ShelfLabels::Sheet sheet)
{
    switch (sheet) {
    case ShelfLabels::Sheet::A4:
        // The figures fill the page together: across, 2 x 7.2 + 3 x 63.5 + 2 x 2.5 = 209.9 mm of
        // 210; down, 2 x 15.15 + 7 x 38.1 = 297 mm, with no gap between rows.
        return {63.5 * kMm, 38.1 * kMm, 3, 7, 7.2 * kMm, 15.15 * kMm, 2.5 * kMm};
    case ShelfLabels::Sheet::Roll80:
        return {80 * kMm, 40 * kMm, 1, 1, 0, 0, 0};
    case ShelfLabels::Sheet::Roll58:
        return {58 * kMm, 36 * kMm, 1, 1, 0, 0, 0};
    }
    return {};
}

// The symbology for the code: EAN and UPC-A as what they are, anything else as Code 128.
int symbologyOf(const QString &code)
{
    const QString kind = Barcode::kind(code);
    // The _CHK symbologies expect the check digit at the end of the code and verify it, where the
    // plain ones would add it.
    if (kind == QStringLiteral("UPC-A"))
        return BARCODE_UPCA_CHK;
    if (!kind.isEmpty())
        return BARCODE_EANX_CHK;
    return BARCODE_CODE128;
}

// Lets unique_ptr free the symbol on each way out of drawBarcode(), the throw after a failed
// encoding included.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// Draws the code's bars and digits into the box, as large as fits, centred.
void drawBarcode(PdfCanvas &canvas, const PdfFont &font, const QString &code, double x, double y, double width,
                 double height)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw AppError(QStringLiteral("Could not draw the barcode %1: out of memory").arg(code));
    symbol->symbology = symbologyOf(code);
    symbol->show_hrt = 1;
    const QByteArray data = code.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.data()), int(data.size()), 0);
    // Results below ZINT_ERROR are success or a warning, and a symbol with a warning is still
    // drawn. The message is copied before the throw frees the symbol that holds it.
    if (result >= ZINT_ERROR)
        throw AppError(
            QStringLiteral("Could not draw the barcode %1: %2").arg(code, QString::fromUtf8(symbol->errtxt)));
    const zint_vector *vector = symbol->vector;
    // One scale for both directions keeps the proportions: a 200 x 100 symbol in a 100 x 80 box
    // gets min(0.5, 0.8) = 0.5, is drawn 100 x 50 and starts 15 below the top of the box.
    const double scale = std::min(width / double(vector->width), height / double(vector->height));
    const double left = x + (width - double(vector->width) * scale) / 2;
    const double top = y + (height - double(vector->height) * scale) / 2;
    for (const zint_vector_rect *bar = vector->rectangles; bar; bar = bar->next)
        canvas.fillRect(left + bar->x * scale, top + bar->y * scale, bar->width * scale, bar->height * scale,
                        Qt::black);
    for (const zint_vector_string *digits = vector->strings; digits; digits = digits->next) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(digits->text), digits->length);
        const double size = digits->fsize * scale;
        const double textWidth = font.width(text, size);
        double textX = left + digits->x * scale;
        // zint's x is the middle of the string for halign 0, its left end for 1 and its right end
        // for 2.
        if (digits->halign == 0)
            textX -= textWidth / 2;
        else if (digits->halign == 2)
            textX -= textWidth;
        // zint places a string by its baseline.
        canvas.text(textX, top + digits->y * scale - font.ascent(size), font, size, text);
    }
}

} // namespace

namespace ShelfLabels {

PageFormat format(Sheet sheet)
{
    const Grid grid = gridOf(sheet);
    switch (sheet) {
    case Sheet::A4:
        return {QStringLiteral("A4"), 595.28, 841.89, 0};
    case Sheet::Roll80:
        return {QStringLiteral("80mm"), grid.labelWidth, grid.labelHeight, 0};
    case Sheet::Roll58:
        return {QStringLiteral("58mm"), grid.labelWidth, grid.labelHeight, 0};
    }
    return {};
}

QByteArray document(const std::vector<Product> &products, Sheet sheet)
{
    // Picked out first, so that a product without a barcode leaves no empty slot on the sheet. The
    // pointers are into `products`, which outlives the call.
    std::vector<const Product *> labelled;
    for (const Product &product : products) {
        if (!product.barcode.trimmed().isEmpty())
            labelled.push_back(&product);
    }
    if (labelled.empty())
        throw AppError(QStringLiteral("None of these products has a barcode: give them one in Stock first."));

    PdfDocument pdf;
    const PdfFont regular = pdf.standardFont(PdfDocument::Standard::Helvetica);
    const PdfFont bold = pdf.standardFont(PdfDocument::Standard::HelveticaBold);
    const PageFormat page = format(sheet);
    const Grid grid = gridOf(sheet);
    const int perPage = grid.columns * grid.rows;
    std::optional<PdfCanvas> canvas;
    for (size_t n = 0; n < labelled.size(); ++n) {
        const Product &product = *labelled[n];
        // On A4 a page begins at labels 0, 21, 42; on a roll, at each label. Label 0 gets here, so
        // the canvas is set before it is drawn on.
        if (n % size_t(perPage) == 0)
            canvas.emplace(pdf.addPage(page.width, page.height));
        // Slots run across, then down: on A4, label 25 is slot 4 of the second page, column 1 and
        // row 1, with its corner at 7.2 + 66 = 73.2 mm and 15.15 + 38.1 = 53.25 mm.
        const int slot = int(n % size_t(perPage));
        const double x = grid.left + (slot % grid.columns) * (grid.labelWidth + grid.gap);
        const double y = grid.top + (slot / grid.columns) * grid.labelHeight;
        const double pad = 3 * kMm;
        const double width = grid.labelWidth - 2 * pad;

        // The name whole, on at most two lines: smaller type for a long one.
        double size = 10;
        PdfTextBlock name(product.name, PdfTextStyle{bold, size}, PdfAlign::Center);
        // Half a point less each time the name needs more than two lines, with 6 the smallest size
        // tried. The block is built with its size, so it is made anew for each.
        while (size > 6 && name.lines(width).size() > 2) {
            size -= 0.5;
            name = PdfTextBlock(product.name, PdfTextStyle{bold, size}, PdfAlign::Center);
        }
        double top = y + pad;
        name.draw(*canvas, x + pad, top, width);
        top += name.height(width) + 1;
        // What the customer pays for one, as the bill rings it up: after discount, tax included.
        PdfTextBlock price(NumberFormat::rupeesFromPaisa(LineFigures::of(InvoiceItem::priced(product, 1)).total()),
                           PdfTextStyle{bold, 11}, PdfAlign::Center);
        price.draw(*canvas, x + pad, top, width);
        top += price.height(width) + 2;
        // The barcode takes the height left above the bottom padding, so a longer name makes the
        // bars shorter.
        drawBarcode(*canvas, regular, product.barcode.trimmed(), x + pad, top, width, y + grid.labelHeight - pad - top);
    }
    return pdf.save();
}

// Priced by the same InvoiceItem and LineFigures that document() uses for a quantity of 1, so
// shelf label, bag label and encoded price follow one calculation.
qint64 bagPrice(const Bag &bag)
{
    return LineFigures::of(InvoiceItem::priced(bag.product, bag.quantity)).total();
}

QString bagCode(const Bag &bag, const std::vector<ScaleBarcode::Layout> &layouts)
{
    const Product &product = bag.product;
    if (Units::isCounted(product.unit))
        throw AppError(QObject::tr("%1 is sold in %2: a bag label is for goods sold by weight or measure.")
                           .arg(product.name, product.unit));
    if (product.scaleCode.trimmed().isEmpty())
        throw AppError(QObject::tr("%1 has no scale code: give it the item code your weighing scale uses, under "
                                   "Stock.")
                           .arg(product.name));
    // Has to come before front(), which is undefined on an empty vector.
    if (layouts.empty())
        throw AppError(QObject::tr("No scale barcode layout is set: give one in Settings."));
    if (Units::thousandths(bag.quantity) <= 0)
        throw AppError(QObject::tr("A bag holds more than nothing."));
    const ScaleBarcode::Layout &layout = layouts.front();
    // Grams, or the thousandth of a litre or a metre, as the scale counts them.
    const bool small = product.unit == QLatin1String("g") || product.unit == QLatin1String("ml");
    // A price layout carries paise. Otherwise 1.25 kg is 1250 thousandths and goes in as 1250
    // grams, while 250 g is 250000 thousandths and is divided back to 250.
    const qint64 value = layout.price ? bagPrice(bag)
        : small                       ? Units::thousandths(bag.quantity) / 1000
                                      : Units::thousandths(bag.quantity);
    QString why;
    const std::optional<QString> code = ScaleBarcode::make(layout, product.scaleCode.trimmed(), value, &why);
    if (!code)
        throw AppError(why);
    return *code;
}

QByteArray bagDocument(const Bag &bag, const std::vector<ScaleBarcode::Layout> &layouts, Sheet sheet)
{
    // Made first, so that a bag that can have no code throws before a PDF is begun.
    const QString code = bagCode(bag, layouts);
    const Product &product = bag.product;
    PdfDocument pdf;
    const PdfFont regular = pdf.standardFont(PdfDocument::Standard::Helvetica);
    const PdfFont bold = pdf.standardFont(PdfDocument::Standard::HelveticaBold);
    const PageFormat page = format(sheet);
    const Grid grid = gridOf(sheet);
    PdfCanvas canvas = pdf.addPage(page.width, page.height);
    const double pad = 3 * kMm;
    const double x = grid.left + pad, width = grid.labelWidth - 2 * pad;
    double top = grid.top + pad;
    // Draws a centred block and moves `top` below it, so the order of the calls is the order down
    // the label.
    const auto line = [&](const QString &text, const PdfFont &font, double size) {
        PdfTextBlock block(text, PdfTextStyle{font, size}, PdfAlign::Center);
        block.draw(canvas, x, top, width);
        top += block.height(width) + 1;
    };
    // The name whole, on at most two lines: smaller type for a long one.
    double size = 10;
    PdfTextBlock name(product.name, PdfTextStyle{bold, size}, PdfAlign::Center);
    while (size > 6 && name.lines(width).size() > 2) {
        size -= 0.5;
        name = PdfTextBlock(product.name, PdfTextStyle{bold, size}, PdfAlign::Center);
    }
    name.draw(canvas, x, top, width);
    top += name.height(width) + 1;
    // Each fact kept whole on its line: the row breaks only between them.
    const auto whole = [](QString fact) { return fact.replace(QLatin1Char(' '), QChar(0x00A0)); };
    QStringList facts{
        whole(QObject::tr("Net %1").arg(Units::text(bag.quantity, product.unit))),
        whole(QObject::tr("%1 / %2").arg(NumberFormat::rupeesFromPaisa(product.customerPricePaisa()), product.unit))};
    if (product.mrp)
        facts << whole(QObject::tr("MRP %1 / %2").arg(NumberFormat::rupees(*product.mrp), product.unit));
    // The separator keeps its ordinary spaces, so a row too long for the label can break beside
    // the dot but not inside a fact.
    line(facts.join(QStringLiteral("  ·  ")), regular, 7.5);
    line(NumberFormat::rupeesFromPaisa(bagPrice(bag)), bold, 11);
    top += 1;
    drawBarcode(canvas, regular, code, x, top, width, grid.top + grid.labelHeight - pad - top);
    return pdf.save();
}

} // namespace ShelfLabels
