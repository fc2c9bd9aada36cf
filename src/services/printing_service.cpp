#include "services/printing_service.h"

#include "core/async/deliver.h"
#include "core/async/run_in_pool.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_column_block.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_page_layout.h"
#include "core/pdf/pdf_row_block.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"
#include "core/pdf/pdf_table_block.h"
#include "core/pdf/pdf_text_block.h"
#include "core/platform/app_paths.h"
#include "core/platform/platform.h"
#include "core/platform/print_facility.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/reprint_document.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

namespace {

const PageFormat kA4{QStringLiteral("A4"), 595.2756, 841.8898, 56.6929};

struct Faces
{
    PdfFont regular;
    PdfFont bold;
    PdfFont helvetica;
};

PdfBlockPtr text(const QString &s, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left)
{
    return pdfText(s, font, size, align, 2);
}

PdfBlockPtr divider()
{
    return PdfRuleBlock::make(1, 16);
}

PdfTableRow tableHeader(const Faces &f)
{
    const PdfTextStyle style{f.bold, 12};
    return {{QStringLiteral("Product"), style, PdfAlign::Left}, {QStringLiteral("Qty"), style, PdfAlign::Center},
            {QStringLiteral("Price"), style, PdfAlign::Right},  {QStringLiteral("Disc"), style, PdfAlign::Right},
            {QStringLiteral("GST"), style, PdfAlign::Right},    {QStringLiteral("Total"), style, PdfAlign::Right}};
}

PdfTableRow tableRow(const InvoiceItem &item, const Faces &f)
{
    const PdfTextStyle style{f.helvetica, 12};
    const QString discount =
        item.discount > 0 ? QString(QStringLiteral("-") + NumberFormat::fixed2(item.discount)) : QStringLiteral("-");
    return {{item.productName, style, PdfAlign::Left},
            {QString::number(item.quantity), style, PdfAlign::Center},
            {NumberFormat::fixed2(item.price), style, PdfAlign::Right},
            {discount, style, PdfAlign::Right},
            {NumberFormat::fixed2(item.gstAmount), style, PdfAlign::Right},
            {NumberFormat::fixed2(item.total), style, PdfAlign::Right}};
}

} // namespace

PrintingService::PrintingService(PrintFacility &facility, QString fontsDir, WindowProvider dialogParent)
    : _facility(&facility)
    , _fontsDir(std::move(fontsDir))
    , _dialogParent(std::move(dialogParent))
{
}

QFuture<void> PrintingService::print(QFuture<QByteArray> document, const QString &jobName,
                                     const std::optional<PageFormat> &format)
{
    return deliver(document, QCoreApplication::instance(),
                   [facility = _facility, jobName, format, parent = _dialogParent](const QByteArray &bytes) {
                       // Whatever paper the dialog asks for, the document stays as laid out.
                       return facility->layoutPdf(parent ? parent() : nullptr, jobName, format,
                                                  [bytes](const PageFormat &) { return bytes; });
                   })
        .unwrap()
        .then([](bool) {});
}

QFuture<void> PrintingService::printInvoice(const Invoice &invoice, const ShopDetails &shop)
{
    return print(runInPool([invoice, shop, fonts = _fontsDir] { return _generatePdf(invoice, shop, fonts); }),
                 QStringLiteral("Invoice_") + invoice.invoiceNumber, std::nullopt);
}

QFuture<void> PrintingService::reprint(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                       const ShopDetails &shop, const QDateTime &now)
{
    const QString jobName = QStringLiteral("Invoice_") + invoice.textOr(QStringLiteral("invoice_number"));
    return print(runInPool([=] { return ReprintDocument::build(layoutKey, invoice, items, shop, now); }), jobName,
                 ReprintDocument::pageFormat(layoutKey))
        .onFailed([jobName] {
            qWarning().noquote() << QStringLiteral("Print Error: ") + jobName + QStringLiteral(": ")
                    + describeCurrentException();
        });
}

QByteArray PrintingService::_generatePdf(const Invoice &invoice, const ShopDetails &shop, const QString &fontsDir)
{
    PdfDocument document;
    const PdfFont helvetica = document.standardFont(PdfDocument::Standard::Helvetica);
    const QDir fonts(fontsDir);
    const PdfFont regular =
        document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Regular.ttf"))).value_or(helvetica);
    const PdfFont bold = document.loadTrueType(fonts.filePath(QStringLiteral("Roboto-Bold.ttf"))).value_or(helvetica);
    const Faces f{regular, bold, helvetica};

    const double margin = kA4.margin;
    const double width = kA4.width - 2 * margin;

    // 1. Shop on the left, invoice on the right.
    const PdfBlockPtr shopBlock = PdfColumnBlock::make({
        text(shop.name, bold, 20),
        pdfText(shop.address, regular, 12, PdfAlign::Left, 0), // in full, however many lines
        text(QStringLiteral("GSTIN: ") + shop.gstin, regular, 12),
        text(QStringLiteral("Phone: ") + shop.phone, regular, 12),
    });
    const PdfBlockPtr invoiceBlock = PdfColumnBlock::make({
        text(QStringLiteral("INVOICE"), bold, 24, PdfAlign::Right),
        text(QStringLiteral("#") + invoice.invoiceNumber, helvetica, 12, PdfAlign::Right),
        text(QStringLiteral("Date: ") + invoice.createdAt.toString(QStringLiteral("dd-MM-yyyy HH:mm")), helvetica, 12,
             PdfAlign::Right),
    });
    const double invoiceWidth = std::min(invoiceBlock->naturalWidth(), width / 2);
    const PdfBlockPtr header = PdfRowBlock::make({{shopBlock, 0, 1}, {nullptr, 12, 0}, {invoiceBlock, invoiceWidth, 0}},
                                                 PdfRowBlock::VAlign::Center);

    const QString customer = invoice.customerName.value_or(QString());
    std::vector<PdfBlockPtr> top{
        header,
        PdfSpaceBlock::make(20),
        divider(),
        text(QStringLiteral("Bill To:"), bold, 12),
        text(customer.isEmpty() ? QStringLiteral("Walk-in Customer") : customer, helvetica, 12),
        text(invoice.customerPhone.value_or(QString()), helvetica, 12),
        PdfSpaceBlock::make(20),
    };

    // With any discount, its total shows between the subtotal and the tax, so the lines add up.
    double discount = 0;
    for (const InvoiceItem &item : invoice.items)
        discount += item.discount * double(item.quantity);
    std::vector<PdfBlockPtr> totalLines{
        text(QStringLiteral("Subtotal: ") + NumberFormat::fixed2(invoice.subtotal), helvetica, 12, PdfAlign::Right)};
    if (discount > 0)
        totalLines.push_back(
            text(QStringLiteral("Discount: -") + NumberFormat::fixed2(discount), helvetica, 12, PdfAlign::Right));
    const PdfBlockPtr totals = PdfColumnBlock::make({
        PdfColumnBlock::make(totalLines),
        text(QStringLiteral("CGST: ") + NumberFormat::fixed2(invoice.cgst), helvetica, 12, PdfAlign::Right),
        text(QStringLiteral("SGST: ") + NumberFormat::fixed2(invoice.sgst), helvetica, 12, PdfAlign::Right),
        PdfSpaceBlock::make(5),
        text(QStringLiteral("GRAND TOTAL: Rs. ") + NumberFormat::fixed2(invoice.total), bold, 18, PdfAlign::Right),
    });
    const std::vector<PdfBlockPtr> bottom{PdfSpaceBlock::make(10), divider(),
                                          PdfRowBlock::make({{nullptr, 0, 1}, {totals, 0, 0}})};
    const PdfBlockPtr closing = text(QStringLiteral("Thank you for your business!"), regular, 12, PdfAlign::Center);

    // One page while the sale fits; a longer one continues on further A4 pages with the
    // header row repeated, every page carrying the invoice number and its page count.
    PdfTableBlock::Style tableStyle;
    tableStyle.shares = {3, 1, 1.5, 1.5, 1.5, 2};
    tableStyle.headerBackground = QColor(224, 224, 224);
    std::vector<PdfTableRow> rows;
    for (const InvoiceItem &item : invoice.items)
        rows.push_back(tableRow(item, f));

    PdfFlow flow;
    flow.blocks = top;
    flow.blocks.push_back(std::make_shared<PdfTableBlock>(tableStyle, tableHeader(f), rows));
    flow.blocks.insert(flow.blocks.end(), bottom.begin(), bottom.end());
    flow.footer = closing;
    flow.pageLabel = [&helvetica, number = invoice.invoiceNumber](int page, int pages) {
        return pdfText(QStringLiteral("Invoice #%1  -  Page %2 of %3").arg(number).arg(page).arg(pages), helvetica, 9,
                       PdfAlign::Center, 1);
    };
    PdfPageLayout::layOut(document, kA4, flow);
    return document.save();
}

const Provider<PrintingService> printingServiceProvider{
    "printingServiceProvider",
    [](ProviderContainer &container) {
        return std::make_unique<PrintingService>(
            *container.platform().printFacility,
            QDir(container.platform().paths->assetsDir()).filePath(QStringLiteral("fonts")),
            [&container] { return container.window(); });
    },
    false};
