#include "services/upi_code.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_text_block.h"
#include "core/utils/number_format.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

#include <zint.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UpiCode", text);
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

class QrBlock final : public PdfBlock
{
public:
    QrBlock(UpiCode::Qr code, double side, PdfTextBlock caption)
        : _code(std::move(code))
        , _side(side)
        , _caption(std::move(caption))
    {
    }
    double height(double width) const override { return _side + 4 + _caption.height(width); }
    double naturalWidth() const override { return std::max(_side, _caption.naturalWidth()); }
    void draw(PdfCanvas &canvas, double x, double y, double width) const override
    {
        // Four modules of quiet zone all round, within the side, as scanners need.
        const double module = _side / (_code.size + 8);
        const double left = x + (width - _side) / 2 + 4 * module;
        const double top = y + 4 * module;
        for (const QRectF &dark : _code.dark)
            canvas.fillRect(left + dark.x() * module, top + dark.y() * module, dark.width() * module,
                            dark.height() * module, Qt::black);
        _caption.draw(canvas, x, y + _side + 4, width);
    }

private:
    UpiCode::Qr _code;
    double _side;
    PdfTextBlock _caption;
};

} // namespace

namespace UpiCode {

QString problem(const QString &upiId)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._-]{2,256}@[A-Za-z][A-Za-z0-9]{1,63}$"));
    const QString id = upiId.trimmed();
    if (id.isEmpty())
        return tr("Type the shop's UPI ID, such as guptastores@okaxis.");
    if (!id.contains(QLatin1Char('@')))
        return tr("\"%1\" is not a UPI ID: it has no \"@\" before the bank's name (guptastores@okaxis).").arg(id);
    if (!form.match(id).hasMatch())
        return tr("\"%1\" is not a UPI ID: use letters, digits, dots, hyphens or underscores, then \"@\" and the "
                  "bank's name (guptastores@okaxis).")
            .arg(id);
    return {};
}

QString link(const QString &upiId, const QString &payeeName, qint64 paisa, const QString &note)
{
    QString text = QStringLiteral("upi://pay?pa=") + encoded(upiId.trimmed()) + QStringLiteral("&pn=")
        + encoded(payeeName.trimmed()) + QStringLiteral("&am=") + encoded(NumberFormat::paisaText(paisa))
        + QStringLiteral("&cu=INR");
    if (!note.trimmed().isEmpty())
        text += QStringLiteral("&tn=") + encoded(note.trimmed());
    return text;
}

Qr qr(const QString &text)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw AppError(tr("Could not draw the UPI code: out of memory"));
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction M: a code printed on a roll still reads when smudged
    const QByteArray data = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.data()), int(data.size()), 0);
    if (result >= ZINT_ERROR)
        throw AppError(tr("Could not draw the UPI code: %1").arg(QString::fromUtf8(symbol->errtxt)));
    Qr code;
    code.size = symbol->width;
    const double scale = double(symbol->width) / double(symbol->vector->width);
    for (const zint_vector_rect *dark = symbol->vector->rectangles; dark; dark = dark->next)
        code.dark.emplace_back(dark->x * scale, dark->y * scale, dark->width * scale, dark->height * scale);
    return code;
}

PdfBlockPtr block(const QString &text, double side, const QString &caption, const PdfTextStyle &style)
{
    return std::make_shared<QrBlock>(qr(text), side, PdfTextBlock(caption, style, PdfAlign::Center));
}

} // namespace UpiCode
