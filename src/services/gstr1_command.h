#pragma once

#include <QString>

class DataService;

// `quillmart --gstr1 PERIOD --out FOLDER`: the period's GSTR-1 written without a window, for
// an accountant's script. Waits for the database thread: for the command line only, where no
// window needs the thread that calls it.
namespace Gstr1Command {

struct Outcome
{
    int status = 0; // 0 written; 1 not written, with the reason
    QString said; // what to print: the folder written, or why nothing was
};

Outcome run(DataService &data, const QString &period, const QString &folder);

} // namespace Gstr1Command
