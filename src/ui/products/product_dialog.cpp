#include "ui/products/product_dialog.h"

#include "core/utils/barcode.h"
#include "core/utils/number_format.h"
#include "shop/products/units.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

QWidget *field(const QString &label, QLineEdit *field, AppIcon icon)
{
    return AppDialog::labelledField(label, field, icon);
}

// A number field, read as a person types it ("1,299", "₹1,299.50", "18%"), with what is wrong
// with it said under it as it is typed.
struct NumberField
{
    QLineEdit *edit = nullptr;
    QLabel *why = nullptr;
    double blank = 0; // the value of an empty field
    QString blankProblem; // or why it cannot be empty
    std::function<QString(double)> rule; // what the value may be

    // The value, or nothing with the reason in why.
    std::optional<double> read(QString *problem) const
    {
        QString typedWrong;
        std::optional<double> value = NumberFormat::readTyped(edit->text(), &typedWrong);
        if (!value && !typedWrong.isEmpty()) {
            *problem = typedWrong;
            return std::nullopt;
        }
        if (!value) {
            if (!blankProblem.isEmpty()) {
                *problem = blankProblem;
                return std::nullopt;
            }
            value = blank;
        }
        if (const QString wrong = rule(*value); !wrong.isEmpty()) {
            *problem = wrong;
            return std::nullopt;
        }
        return value;
    }

    // Says the reason under the field; a blank field is not wrong until Save.
    void judge() const
    {
        QString problem;
        if (!edit->text().trimmed().isEmpty())
            read(&problem);
        why->setText(problem);
        why->setVisible(!problem.isEmpty());
        edit->setAccessibleDescription(problem);
    }
};

// The field, with what is wrong with it said in `reasons`, the full width under its row (a
// reason wraps there without squeezing the fields beside it).
QWidget *numberField(const QString &label, NumberField &number, AppIcon icon, const QString &name, QWidget *parent,
                     QVBoxLayout *reasons)
{
    number.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    number.why = AppTheme::label(QString(), 9, QFont::Medium, AppTheme::danger, parent);
    number.why->setObjectName(name + QStringLiteral("Problem"));
    number.why->setWordWrap(true);
    number.why->hide();
    reasons->addWidget(number.why);
    QObject::connect(number.edit, &QLineEdit::textChanged, number.why, [number] { number.judge(); });
    return AppDialog::labelledField(label, number.edit, icon);
}

bool inPaise(double value)
{
    const double paise = value * 100;
    return std::abs(paise - std::round(paise)) < 1e-6;
}

// A scanner types the code into the barcode field and ends with Enter: that Enter moves on to
// the next field instead of saving a form half filled in.
class ScanEndsInField final : public QObject
{
public:
    ScanEndsInField(QObject *parent, QWidget *next)
        : QObject(parent)
        , _next(next)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                _next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *_next;
};

} // namespace

AppDialog *ProductDialog::create(const std::optional<Product> &product, std::function<void(const Product &)> onSave,
                                 std::function<QString(const Product &)> problemWith, std::function<QString()> shopCode,
                                 int hsnDigits)
{
    const bool editing = product.has_value();
    auto *dialog = new AppDialog(500);
    dialog->setObjectName(QStringLiteral("productDialog"));
    dialog->letBodyScroll();
    dialog->setHeader(editing ? AppIcon::Edit : AppIcon::Add, AppTheme::primary,
                      editing ? QObject::tr("Edit Product") : QObject::tr("Add New Product"));

    auto *name = new QLineEdit(editing ? product->name : QString());
    auto *hsn = new QLineEdit(editing ? product->hsnCode : QString());
    hsn->setInputMethodHints(Qt::ImhDigitsOnly);
    hsn->setToolTip(QObject::tr("The goods' HSN code (or a service's SAC): 4, 6 or 8 digits"));
    auto *barcode = new QLineEdit(editing ? product->barcode : QString());
    barcode->setObjectName(QStringLiteral("barcode"));
    auto *price = new QLineEdit(editing ? NumberFormat::plain(product->sellingPrice) : QString());
    auto *gst = new QLineEdit(editing ? NumberFormat::plain(product->gstPercentage) : QString());
    auto *discount = new QLineEdit(editing ? NumberFormat::plain(product->discountPercentage) : QStringLiteral("0"));
    auto *unit = new QComboBox;
    unit->setObjectName(QStringLiteral("unit"));
    unit->addItems(Units::codes());
    unit->setCurrentText(editing && Units::isKnown(product->unit) ? product->unit : Units::kDefault);
    unit->setAccessibleName(QObject::tr("Unit"));
    auto *stock = new QLineEdit(editing ? Units::figure(product->stockQuantity, product->unit) : QString());
    auto *mrp = new QLineEdit(editing && product->mrp ? NumberFormat::plain(*product->mrp) : QString());
    auto *scaleCode = new QLineEdit(editing ? product->scaleCode : QString());
    scaleCode->setObjectName(QStringLiteral("scaleCode"));
    scaleCode->setMaxLength(ProductRules::kScaleCodeDigits);
    scaleCode->setInputMethodHints(Qt::ImhDigitsOnly);
    scaleCode->setToolTip(QObject::tr("The %1-digit item code the weighing scale prints in its barcodes")
                              .arg(ProductRules::kScaleCodeDigits));
    // Stock below zero comes only from sales: an edit may keep it, not type it.
    const double stockShown = editing ? product->stockQuantity : 0;
    NumberField priceField{price, nullptr, 0, QObject::tr("Enter the selling price."), [](double value) {
                               if (const QString why = ProductRules::priceProblem(value); !why.isEmpty())
                                   return why;
                               return inPaise(value)
                                   ? QString()
                                   : QObject::tr("A price is in rupees and paise: two decimals at most.");
                           }};
    NumberField gstField{gst, nullptr, 0, QString(), ProductRules::gstProblem};
    NumberField discountField{discount, nullptr, 0, QString(), ProductRules::discountProblem};
    NumberField stockField{stock, nullptr, 0, QString(), [stockShown, unit](double value) {
                               if (const QString why = Units::problem(value, unit->currentText()); !why.isEmpty())
                                   return why;
                               if (value < 0 && Units::thousandths(value) == Units::thousandths(stockShown))
                                   return QString();
                               return ProductRules::stockProblem(value, unit->currentText());
                           }};
    // Blank: the product has no MRP.
    NumberField mrpField{mrp, nullptr, -1, QString(),
                         [](double value) { return value == -1 ? QString() : ProductRules::priceProblem(value); }};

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
    // What stops the save, said near the top, where the name and the codes are; a figure's
    // reason is also said under its own field, and the scale code's under it.
    auto *problem = AppTheme::label(QString(), 9, QFont::Medium, AppTheme::danger, dialog);
    problem->setObjectName(QStringLiteral("formProblem"));
    problem->setWordWrap(true);
    problem->hide();
    body->addWidget(problem);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    body->addWidget(divider);
    body->addWidget(
        AppTheme::label(QObject::tr("Pricing & Inventory"), 10, QFont::DemiBold, AppTheme::primary, dialog));
    auto *reasons1 = new QVBoxLayout;
    auto *reasons2 = new QVBoxLayout;
    reasons1->setSpacing(2);
    reasons2->setSpacing(2);
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(12);
    row1->addWidget(numberField(QObject::tr("Selling Price (₹)"), priceField, AppIcon::Rupee, QStringLiteral("price"),
                                dialog, reasons1));
    row1->addWidget(
        numberField(QObject::tr("GST %"), gstField, AppIcon::Receipt, QStringLiteral("gst"), dialog, reasons1));
    body->addLayout(row1);
    body->addLayout(reasons1);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(12);
    row2->addWidget(numberField(QObject::tr("Discount %"), discountField, AppIcon::Percent, QStringLiteral("discount"),
                                dialog, reasons2));
    row2->addWidget(numberField(editing ? QObject::tr("Stock") : QObject::tr("Opening Stock"), stockField,
                                AppIcon::Layers, QStringLiteral("stock"), dialog, reasons2));
    body->addLayout(row2);
    body->addLayout(reasons2);
    // What the product is sold in, the most it may be sold for, and the scale's code for it.
    auto *reasons3 = new QVBoxLayout;
    reasons3->setSpacing(2);
    auto *row3 = new QHBoxLayout;
    row3->setSpacing(12);
    auto *unitBox = new QWidget(dialog);
    auto *unitLayout = new QVBoxLayout(unitBox);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->setSpacing(4);
    unitLayout->addWidget(AppTheme::label(QObject::tr("Unit"), 9, QFont::Medium, AppTheme::onSurfaceVariant, unitBox));
    unit->setMinimumHeight(40);
    unitLayout->addWidget(unit);
    row3->addWidget(unitBox);
    row3->addWidget(numberField(QObject::tr("MRP (₹, Optional)"), mrpField, AppIcon::Rupee, QStringLiteral("mrp"),
                                dialog, reasons3));
    row3->addWidget(field(QObject::tr("Scale Code (Optional)"), scaleCode, AppIcon::Barcode));
    body->addLayout(row3);
    body->addLayout(reasons3);
    auto *scaleCodeWhy = AppTheme::label(QString(), 9, QFont::Medium, AppTheme::danger, dialog);
    scaleCodeWhy->setObjectName(QStringLiteral("scaleCodeProblem"));
    scaleCodeWhy->setWordWrap(true);
    scaleCodeWhy->hide();
    reasons3->addWidget(scaleCodeWhy);
    // Stock of a counted unit is whole: judged again when the unit changes.
    QObject::connect(unit, &QComboBox::currentTextChanged, stock, [stockField] { stockField.judge(); });

    // Name, codes (HSN, barcode, the shop's own code), then the figures.
    barcode->installEventFilter(new ScanEndsInField(barcode, price));
    QWidget *const order[] = {name,  hsn, barcode,  dialog->findChild<QPushButton *>(QStringLiteral("shopCode")),
                              price, gst, discount, stock,
                              unit,  mrp, scaleCode};
    QWidget *previous = nullptr;
    for (QWidget *widget : order) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // An HSN code is checked as it is left: 4, 6 or 8 digits.
    QObject::connect(hsn, &QLineEdit::editingFinished, problem, [hsn, problem, hsnDigits] {
        const QString why = ProductRules::hsnProblem(hsn->text(), hsnDigits);
        if (!why.isEmpty()) {
            problem->setText(why);
            problem->show();
        } else if (problem->text().contains(QObject::tr("HSN code"))) {
            problem->hide();
        }
    });
    // A code is checked as it is left: its length, its digits, its check digit.
    QObject::connect(barcode, &QLineEdit::editingFinished, problem, [barcode, problem] {
        const QString why = Barcode::problem(barcode->text().trimmed());
        if (!why.isEmpty()) {
            problem->setText(why);
            problem->show();
        } else if (problem->text().contains(QObject::tr("barcode"), Qt::CaseInsensitive)) {
            problem->hide();
        }
    });

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *save = dialog->addButton(editing ? QObject::tr("Update Product") : QObject::tr("Save Product"), true);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    const std::optional<qint64> id = editing ? product->id : std::nullopt;
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const auto refuse = [problem, scaleCode, scaleCodeWhy](const QString &why, QLineEdit *field) {
            problem->setText(why);
            problem->show();
            scaleCodeWhy->setText(why);
            scaleCodeWhy->setVisible(field == scaleCode);
            field->setFocus();
        };
        // A name of blanks would be an invisible row.
        if (name->text().trimmed().isEmpty())
            return refuse(QObject::tr("Enter the product's name."), name);
        const auto read = [&](const NumberField &number, double *into) {
            QString why;
            const std::optional<double> value = number.read(&why);
            if (!value) {
                number.why->setText(why);
                number.why->show();
                refuse(why, number.edit);
                return false;
            }
            *into = *value;
            return true;
        };
        double sellingPrice = 0, gstRate = 0, discountPercent = 0, stockCount = 0, mrpValue = -1;
        if (!read(priceField, &sellingPrice) || !read(gstField, &gstRate) || !read(discountField, &discountPercent)
            || !read(stockField, &stockCount) || !read(mrpField, &mrpValue))
            return;
        Product edited;
        edited.id = id;
        edited.name = name->text();
        edited.hsnCode = hsn->text();
        edited.barcode = barcode->text().trimmed();
        edited.purchasePrice = 0;
        edited.sellingPrice = sellingPrice;
        edited.gstPercentage = gstRate;
        edited.discountPercentage = discountPercent;
        edited.stockQuantity = Units::held(stockCount);
        edited.unit = unit->currentText();
        if (mrpValue >= 0)
            edited.mrp = mrpValue;
        edited.scaleCode = scaleCode->text().trimmed();
        if (const QString why = Barcode::problem(edited.barcode); !why.isEmpty())
            return refuse(why, barcode);
        // Said once, under the MRP.
        if (const QString why = ProductRules::mrpProblem(edited); !why.isEmpty()) {
            mrpField.why->setText(why);
            mrpField.why->show();
            problem->hide();
            mrp->setFocus();
            return;
        }
        if (const QString why = ProductRules::hsnProblem(edited.hsnCode, hsnDigits); !why.isEmpty())
            return refuse(why, hsn);
        edited.hsnCode = ProductRules::hsnNormalised(edited.hsnCode);
        if (const QString why = ProductRules::scaleCodeProblem(edited.scaleCode); !why.isEmpty())
            return refuse(why, scaleCode);
        if (problemWith) {
            if (const QString why = problemWith(edited); !why.isEmpty())
                return refuse(why, barcode);
        }
        onSave(edited);
        dialog->dismiss();
    });
    return dialog;
}
