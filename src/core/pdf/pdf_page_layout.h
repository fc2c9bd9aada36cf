#pragma once

#include "core/pdf/page_format.h"
#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_table_block.h"

#include <functional>
#include <vector>

class PdfDocument;

// What goes on the pages of one document, and what happens when it does not fit.
struct PdfFlow
{
    enum class Overflow {
        // Further pages of the same format; a table continues with its header repeated.
        NewPages,
        // One page: the table's last rows make way for a note row, so that every other block
        // and the footer stay on the paper.
        CutTable,
    };

    std::vector<PdfBlockPtr> blocks; // top to bottom
    PdfBlockPtr footer; // pinned to the bottom margin of the last page; may be null
    Overflow overflow = Overflow::NewPages;
    // With CutTable: the note row that stands for the rows left out.
    std::function<PdfTableRow(int left)> cutNote;
    // When the document takes more than one page, this line goes at the foot of every page
    // (for example the invoice number and "Page 2 of 3").
    std::function<PdfBlockPtr(int page, int pages)> pageLabel;
};

// The one page layout engine of the program's documents.
namespace PdfPageLayout {

// Lays the flow out on pages of the format (a format of height 0 makes one page as tall as
// its content).
void layOut(PdfDocument &document, const PageFormat &format, const PdfFlow &flow);

} // namespace PdfPageLayout
