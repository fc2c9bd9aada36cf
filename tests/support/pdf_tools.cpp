/*
 * Learns what a PDF holds by writing its bytes to a temporary file, running command-line tools on
 * it and parsing what they print. Both readers go through run(), which passes on no exit code or
 * error: a tool that fails or is not installed gives empty text, seen by the caller as zero pages,
 * no fonts or no codes.
 */
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds; a tool still running then is killed when process is destroyed, and
    // what it had printed so far is returned.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

PdfFacts readPdf(const QByteArray &pdf)
{
    PdfFacts facts;
    QTemporaryFile file(QStringLiteral("quillmart-XXXXXX.pdf"));
    if (!file.open())
        return facts;
    file.write(pdf);
    // The tools open the file by name from their own process, so buffered bytes must reach it
    // first.
    file.flush();
    const QString path = file.fileName();

    // Without a page range pdfinfo prints one unnumbered size line, which the numbered pattern
    // below would not match.
    const QString info =
        run(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), path});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    facts.pages = pages.match(info).captured(1).toInt();
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        facts.pageSizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    if (!facts.pageSizes.isEmpty())
        facts.pageSize = facts.pageSizes.first();

    facts.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so two pages give three entries, the last one
    // empty.
    facts.pageTexts = facts.text.split(QLatin1Char('\f'));
    const QString raw = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // U+0915, newline, U+093F loses its newline, as U+093F is a combining mark; a newline before a
    // letter stays.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const bool breakBeforeMark = raw[i] == QLatin1Char('\n') && i + 1 < raw.size()
            && (raw[i + 1].category() == QChar::Mark_NonSpacing
                || raw[i + 1].category() == QChar::Mark_SpacingCombining);
        if (!breakBeforeMark)
            facts.drawnText += raw[i];
    }

    const QStringList lines = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'));
    // The first two lines are the column titles and the rule under them.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 5)
            continue;
        QString name = cols[0];
        // A subset font has six letters and a plus before its name: ABCDEF+NotoSans becomes
        // NotoSans.
        if (name.size() > 7 && name[6] == QLatin1Char('+'))
            name = name.mid(7);
        facts.fonts << name;
        // Columns from the right: object ID (2), uni, sub, emb.
        if (cols[cols.size() - 5] == QStringLiteral("yes"))
            facts.embeddedFonts << name;
    }
    return facts;
}

QStringList readCodes(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.pdf")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), file.fileName(),
         dir.filePath(QStringLiteral("page"))});
    QStringList codes;
    // pdftoppm pads page numbers to one width, so order by name is page order: page-02 comes
    // before page-10.
    for (const QFileInfo &page :
         QDir(dir.path()).entryInfoList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        const QString found =
            run(QStringLiteral("zbarimg"),
                {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), page.filePath()});
        for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            codes << line;
    }
    return codes;
}
