#pragma once

#include "core/pdf/page_format.h"
#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_table_block.h"

#include <functional>
#include <vector>

class PdfDocument;

// What goes on the pages of one document. What does not fit goes on further pages of the
// same format, a table continuing with its header repeated.
struct PdfFlow
{
    std::vector<PdfBlockPtr> blocks; // top to bottom
    PdfBlockPtr footer; // pinned to the bottom margin of the last page; may be null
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
