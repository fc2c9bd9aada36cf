/*
 * Draws a payment link as a QR code in a dialog, with the amount above it and the payee below. The
 * link is encoded before any widget is made, so a failure leaves nothing to undo: the caller gets
 * null and the error's message. The amount and payee are displayed as given and not compared with
 * the link, so the caller must pass the ones the link carries.
 */
#include "ui/billing/upi_qr_dialog.h"

#include "core/errors/app_error.h"
#include "core/utils/number_format.h"
#include "services/upi_code.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The code's modules, with four of quiet zone all round, as large as the widget allows.
class QrView final : public QWidget
{
public:
    QrView(UpiCode::Qr code, QWidget *parent)
        : QWidget(parent)
        , _code(std::move(code))
    {
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {240, 240}; }
    bool hasHeightForWidth() const override { return true; }
    // Square up to 240 pixels wide, and no taller beyond that.
    int heightForWidth(int width) const override { return qMin(width, 240); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Four quiet modules on each side add 8. A code of 25 modules makes 33; in a 240 by 240
        // view each is 240 / 33 = 7 pixels, the side is 231 and the origin (4, 4).
        const int modules = _code.size + 8;
        const int module = qMax(1, qMin(width(), height()) / modules); // whole pixels: sharp edges
        const int side = module * modules;
        const QPoint origin((width() - side) / 2, (height() - side) / 2);
        // White is painted under the quiet zone too, whatever the theme's background, because a
        // scanner needs that light border to find the code.
        p.fillRect(QRect(origin, QSize(side, side)), Qt::white);
        // The dark rectangles are in modules and leave out the quiet zone, hence the 4: at 7
        // pixels a module, one at (0, 0) starts 28 pixels inside the white square.
        for (const QRectF &dark : _code.dark)
            p.fillRect(QRectF(origin.x() + (dark.x() + 4) * module, origin.y() + (dark.y() + 4) * module,
                              dark.width() * module, dark.height() * module),
                       Qt::black);
    }

private:
    UpiCode::Qr _code;
};

} // namespace

AppDialog *UpiQrDialog::create(const QString &link, qint64 paisa, const QString &upiId, const QString &payee,
                               QString *why)
{
    UpiCode::Qr code;
    // Only an AppError becomes a null return; other exceptions pass on to the caller.
    try {
        code = UpiCode::qr(link);
    } catch (const AppError &e) {
        if (why)
            *why = e.message();
        return nullptr;
    }
    auto *dialog = new AppDialog(380);
    dialog->setObjectName(QStringLiteral("upiQrDialog"));
    dialog->setHeader(AppIcon::QrCode, AppTheme::primary, QObject::tr("Scan to Pay by UPI"));
    dialog->setProperty("upiLink", link);
    auto *body = new QWidget(dialog);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *amount = AppTheme::label(NumberFormat::rupeesFromPaisa(paisa), 18, QFont::Bold, AppTheme::primary, body);
    amount->setObjectName(QStringLiteral("upiAmount"));
    amount->setAlignment(Qt::AlignCenter);
    layout->addWidget(amount);
    auto *view = new QrView(code, body);
    view->setObjectName(QStringLiteral("upiCode"));
    view->setAccessibleName(QObject::tr("UPI code for %1 to %2").arg(NumberFormat::rupeesFromPaisa(paisa), upiId));
    layout->addWidget(view, 1);
    auto *to = AppTheme::label(payee + QStringLiteral("\n") + upiId, 10, QFont::Medium, AppTheme::onSurface, body);
    to->setObjectName(QStringLiteral("upiPayee"));
    to->setAlignment(Qt::AlignCenter);
    to->setWordWrap(true);
    layout->addWidget(to);
    dialog->letBodyScroll();
    dialog->body()->addWidget(body);
    QPushButton *done = dialog->addButton(QObject::tr("Done"), true);
    done->setObjectName(QStringLiteral("upiDone"));
    QObject::connect(done, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    return dialog;
}
