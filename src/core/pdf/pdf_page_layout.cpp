#include "core/pdf/pdf_page_layout.h"

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"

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

struct Placement
{
    int page;
    PdfBlockPtr block;
    double y;
};

// The height of the blocks after `index` up to and including the first that holds content
// (spaces and rules lead up to it): what must follow a table's last rows on their page.
double followerHeight(const std::vector<PdfBlockPtr> &blocks, size_t index, double width)
{
    double total = 0;
    for (size_t i = index + 1; i < blocks.size(); ++i) {
        total += blocks[i]->height(width);
        if (!dynamic_cast<const PdfSpaceBlock *>(blocks[i].get())
            && !dynamic_cast<const PdfRuleBlock *>(blocks[i].get()))
            break;
    }
    return total;
}

} // namespace

void PdfPageLayout::layOut(PdfDocument &document, const PageFormat &format, const PdfFlow &flow)
{
    const double width = format.width - 2 * format.margin;
    const double footerHeight = flow.footer ? flow.footer->height(width) : 0;
    if (format.height <= 0) {
        const double height = heightOf(flow.blocks, width) + footerHeight + 2 * format.margin;
        PdfCanvas canvas = document.addPage(format.width, height);
        double y = format.margin;
        for (const auto &block : flow.blocks) {
            block->draw(canvas, format.margin, y, width);
            y += block->height(width);
        }
        if (flow.footer)
            flow.footer->draw(canvas, format.margin, y, width);
        return;
    }

    const std::vector<PdfBlockPtr> &blocks = flow.blocks;
    // Room kept at each page's foot for its page label, should there be more than one page.
    const double labelRoom = flow.pageLabel ? flow.pageLabel(1, 2)->height(width) + 4 : 0;

    // First place everything, so the page count is known when the pages are drawn.
    const auto place = [&](double reserve) {
        std::vector<Placement> placements;
        const double bottom = format.height - format.margin - reserve;
        int page = 0;
        double y = format.margin;
        const auto newPage = [&] {
            ++page;
            y = format.margin;
        };
        for (size_t b = 0; b < blocks.size(); ++b) {
            const PdfBlockPtr &block = blocks[b];
            const auto *table = dynamic_cast<const PdfTableBlock *>(block.get());
            const double h = block->height(width);
            if (!table || y + h + followerHeight(blocks, b, width) <= bottom + kSlack) {
                if (y + h > bottom + kSlack && y > format.margin)
                    newPage();
                placements.push_back({page, block, y});
                y += h;
                continue;
            }
            const double after = followerHeight(blocks, b, width);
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
                // What follows (the totals) never stands alone: the last two rows go over with it.
                if (first + count == table->rowCount() && y + used + after > bottom + kSlack && count > 1)
                    count -= std::min(2, count - 1);
                // Nor does it follow a lone last row: a page break leaves at least two for the end.
                const int remaining = table->rowCount() - (first + count);
                if (remaining == 1 && count > 2)
                    --count;
                const auto slice = table->slice(first, count);
                placements.push_back({page, slice, y});
                y += slice->height(width);
                first += count;
                if (first < table->rowCount())
                    newPage();
            }
        }
        if (flow.footer && y + footerHeight > bottom + kSlack)
            newPage();
        return std::make_pair(placements, page + 1);
    };
    auto [placements, pages] = place(0);
    if (pages > 1 && flow.pageLabel)
        std::tie(placements, pages) = place(labelRoom);

    // Pages are written in order, each whole before the next begins.
    const double bottom = format.height - format.margin - (pages > 1 ? labelRoom : 0);
    auto next = placements.cbegin();
    for (int p = 0; p < pages; ++p) {
        PdfCanvas canvas = document.addPage(format.width, format.height);
        for (; next != placements.cend() && next->page == p; ++next)
            next->block->draw(canvas, format.margin, next->y, width);
        if (flow.footer && p == pages - 1)
            flow.footer->draw(canvas, format.margin, bottom - footerHeight, width);
        if (pages > 1 && flow.pageLabel) {
            const PdfBlockPtr label = flow.pageLabel(p + 1, pages);
            label->draw(canvas, format.margin, format.height - format.margin - label->height(width), width);
        }
    }
}
