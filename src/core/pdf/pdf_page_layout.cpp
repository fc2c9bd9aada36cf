#include "core/pdf/pdf_page_layout.h"

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_document.h"

#include <optional>

namespace {

constexpr double kSlack = 1e-6;

double heightOf(const std::vector<PdfBlockPtr> &blocks, double width)
{
    double total = 0;
    for (const auto &block : blocks)
        total += block->height(width);
    return total;
}

// With CutTable: the flow's one table cut to what fits beside everything else.
std::vector<PdfBlockPtr> cutToFit(const PdfFlow &flow, double width, double contentHeight)
{
    std::vector<PdfBlockPtr> blocks = flow.blocks;
    const double footer = flow.footer ? flow.footer->height(width) : 0;
    if (heightOf(blocks, width) + footer <= contentHeight + kSlack)
        return blocks;
    for (auto &block : blocks) {
        const auto *table = dynamic_cast<const PdfTableBlock *>(block.get());
        if (!table)
            continue;
        const double fixed = heightOf(blocks, width) - table->height(width) + footer;
        double room = contentHeight - fixed - table->headerHeight(width)
            - table->heightOf(flow.cutNote(table->rowCount()), width);
        int shown = 0;
        for (; shown < table->rowCount(); ++shown) {
            room -= table->rowHeight(shown, width);
            if (room < 0)
                break;
        }
        block = table->slice(0, shown, {flow.cutNote(table->rowCount() - shown)});
        break;
    }
    return blocks;
}

} // namespace

void PdfPageLayout::layOut(PdfDocument &document, const PageFormat &format, const PdfFlow &flow)
{
    const double width = format.width - 2 * format.margin;
    const double footerHeight = flow.footer ? flow.footer->height(width) : 0;
    if (format.height <= 0) {
        const double height = heightOf(flow.blocks, width) + footerHeight + 2 * format.margin;
        PdfCanvas canvas(document.addPage(format.width, height), height);
        double y = format.margin;
        for (const auto &block : flow.blocks) {
            block->draw(canvas, format.margin, y, width);
            y += block->height(width);
        }
        if (flow.footer)
            flow.footer->draw(canvas, format.margin, y, width);
        return;
    }

    const double contentHeight = format.height - 2 * format.margin;
    const std::vector<PdfBlockPtr> blocks = flow.overflow == PdfFlow::Overflow::CutTable && flow.cutNote
        ? cutToFit(flow, width, contentHeight)
        : flow.blocks;

    const double bottom = format.height - format.margin;
    std::optional<PdfCanvas> canvas;
    double y = 0;
    const auto newPage = [&] {
        canvas.emplace(document.addPage(format.width, format.height), format.height);
        y = format.margin;
    };
    newPage();
    for (const auto &block : blocks) {
        const auto *table = dynamic_cast<const PdfTableBlock *>(block.get());
        if (!table || y + block->height(width) <= bottom + kSlack) {
            if (y + block->height(width) > bottom + kSlack && y > format.margin)
                newPage();
            block->draw(*canvas, format.margin, y, width);
            y += block->height(width);
            continue;
        }
        int first = 0;
        while (first < table->rowCount()) {
            double used = table->headerHeight(width);
            int count = 0;
            while (first + count < table->rowCount()
                   && y + used + table->rowHeight(first + count, width) <= bottom + kSlack)
                used += table->rowHeight(first + count++, width);
            if (count == 0 && y > format.margin) {
                newPage();
                continue;
            }
            count = std::max(count, 1);
            const auto slice = table->slice(first, count);
            slice->draw(*canvas, format.margin, y, width);
            y += slice->height(width);
            first += count;
            if (first < table->rowCount())
                newPage();
        }
    }
    if (flow.footer) {
        if (y + footerHeight > bottom + kSlack)
            newPage();
        flow.footer->draw(*canvas, format.margin, bottom - footerHeight, width);
    }
}
