#include "ui/products/product_dialog.h"

#include "core/utils/barcode.h"
#include "core/utils/number_format.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *field(const QString &label, QLineEdit *field, AppIcon icon, bool isNumber = false)
{
    if (isNumber)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return AppDialog::labelledField(label, field, icon);
}

// A scanner types the code into the barcode field and ends with Enter: that Enter moves on to
// the next field instead of saving a form half filled in.
class ScanEndsInField final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto *field = qobject_cast<QWidget *>(watched))
                    field->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

AppDialog *ProductDialog::create(const std::optional<Product> &product, std::function<void(const Product &)> onSave,
                                 std::function<QString(const Product &)> problemWith, std::function<QString()> shopCode)
{
    const bool editing = product.has_value();
    auto *dialog = new AppDialog(500);
    dialog->setObjectName(QStringLiteral("productDialog"));
    dialog->setHeader(editing ? AppIcon::Edit : AppIcon::Add, AppTheme::primary,
                      editing ? QObject::tr("Edit Product") : QObject::tr("Add New Product"));

    auto *name = new QLineEdit(editing ? product->name : QString());
    auto *hsn = new QLineEdit(editing ? product->hsnCode : QString());
    auto *barcode = new QLineEdit(editing ? product->barcode : QString());
    barcode->setObjectName(QStringLiteral("barcode"));
    barcode->installEventFilter(new ScanEndsInField(barcode));
    auto *price = new QLineEdit(editing ? NumberFormat::shortest(product->sellingPrice) : QString());
    auto *gst = new QLineEdit(editing ? NumberFormat::shortest(product->gstPercentage) : QString());
    auto *discount = new QLineEdit(editing ? NumberFormat::shortest(product->discountPercentage) : QStringLiteral("0"));
    auto *stock = new QLineEdit(editing ? QString::number(product->stockQuantity) : QString());

    QVBoxLayout *body = dialog->body();
    body->addWidget(AppTheme::label(QObject::tr("Basic Information"), 10, QFont::DemiBold, AppTheme::primary, dialog));
    body->addWidget(field(QObject::tr("Product Name"), name, AppIcon::Inventory));
    auto *codes = new QHBoxLayout;
    codes->setSpacing(12);
    codes->addWidget(field(QObject::tr("HSN Code (Optional)"), hsn, AppIcon::Code));
    codes->addWidget(field(QObject::tr("Barcode (Optional)"), barcode, AppIcon::Barcode));
    if (shopCode) {
        auto *make = new QPushButton(QObject::tr("Shop Code"), dialog);
        make->setObjectName(QStringLiteral("shopCode"));
        make->setToolTip(QObject::tr("Give a product without a barcode one of the shop's own (20...)"));
        make->setCursor(Qt::PointingHandCursor);
        QObject::connect(make, &QPushButton::clicked, barcode, [barcode, shopCode] {
            if (barcode->text().trimmed().isEmpty())
                barcode->setText(shopCode());
            barcode->setFocus();
        });
        codes->addWidget(make, 0, Qt::AlignBottom);
    }
    body->addLayout(codes);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    body->addWidget(divider);
    body->addWidget(
        AppTheme::label(QObject::tr("Pricing & Inventory"), 10, QFont::DemiBold, AppTheme::primary, dialog));
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(12);
    row1->addWidget(field(QObject::tr("Selling Price (₹)"), price, AppIcon::Rupee, true));
    row1->addWidget(field(QObject::tr("GST %"), gst, AppIcon::Receipt, true));
    body->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(12);
    row2->addWidget(field(QObject::tr("Discount %"), discount, AppIcon::Percent, true));
    row2->addWidget(field(QObject::tr("Initial Stock"), stock, AppIcon::Layers, true));
    body->addLayout(row2);
    auto *problem = AppTheme::label(QString(), 9, QFont::Medium, AppTheme::danger, dialog);
    problem->setObjectName(QStringLiteral("formProblem"));
    problem->setWordWrap(true);
    problem->hide();
    body->addWidget(problem);

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *save = dialog->addButton(editing ? QObject::tr("Update Product") : QObject::tr("Save Product"), true);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    const std::optional<qint64> id = editing ? product->id : std::nullopt;
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const auto refuse = [problem](const QString &why, QLineEdit *field) {
            problem->setText(why);
            problem->show();
            field->setFocus();
        };
        // A name of blanks would be an invisible row.
        if (name->text().trimmed().isEmpty())
            return refuse(QObject::tr("Enter the product's name."), name);
        if (price->text().trimmed().isEmpty())
            return refuse(QObject::tr("Enter the selling price."), price);
        Product edited;
        edited.id = id;
        edited.name = name->text();
        edited.hsnCode = hsn->text();
        edited.barcode = barcode->text().trimmed();
        edited.purchasePrice = 0;
        edited.sellingPrice = NumberFormat::parseDecimal(price->text());
        edited.gstPercentage = NumberFormat::parseDecimal(gst->text());
        edited.discountPercentage = NumberFormat::parseDecimal(discount->text());
        edited.stockQuantity = NumberFormat::parseWhole(stock->text());
        if (const QString why = Barcode::problem(edited.barcode); !why.isEmpty())
            return refuse(why, barcode);
        if (problemWith) {
            if (const QString why = problemWith(edited); !why.isEmpty())
                return refuse(why, barcode);
        }
        onSave(edited);
        dialog->dismiss();
    });
    return dialog;
}
