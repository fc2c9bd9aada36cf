#include "ui/home/home_screen.h"

#include "core/navigation/navigation_provider.h"
#include "core/platform/app_paths.h"
#include "core/providers/provider_container.h"
#include "ui/billing/billing_screen.h"
#include "ui/billing/invoice_history_screen.h"
#include "ui/customers/customers_screen.h"
#include "ui/home/dashboard_page.h"
#include "ui/products/products_screen.h"
#include "ui/reports/reports_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The pages in rail order: label, icon and how to build the page.
struct Destination
{
    const char *label;
    AppIcon icon;
    QWidget *(*create)(ProviderContainer &container);
};

const Destination kDestinations[] = {
    {"Home", AppIcon::Dashboard, [](ProviderContainer &c) -> QWidget * { return new DashboardPage(c); }},
    {"Billing", AppIcon::PointOfSale, [](ProviderContainer &c) -> QWidget * { return new BillingScreen(c); }},
    {"Invoices", AppIcon::Receipt, [](ProviderContainer &c) -> QWidget * { return new InvoiceHistoryScreen(c); }},
    {"Stock", AppIcon::Inventory, [](ProviderContainer &c) -> QWidget * { return new ProductsScreen(c); }},
    {"Reports", AppIcon::Insights, [](ProviderContainer &c) -> QWidget * { return new ReportsScreen(c); }},
    {"Customers", AppIcon::Person, [](ProviderContainer &c) -> QWidget * { return new CustomersScreen(c); }},
    {"Settings", AppIcon::Settings, [](ProviderContainer &c) -> QWidget * { return new SettingsScreen(c); }},
};
static_assert(std::size(kDestinations) == NavigationNotifier::kPageCount);

const QColor kSelectedColor{0x0D, 0x47, 0xA1};
const QColor kIdleColor{0x75, 0x75, 0x75};
const QColor kPillColor{0xBB, 0xDE, 0xFB};

// One destination of the rail: icon over label, with a pill behind the icon when selected.
class RailDestination final : public QAbstractButton
{
public:
    RailDestination(const Destination &destination, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(destination.icon)
    {
        setText(QString::fromLatin1(destination.label));
        setCheckable(true);
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {HomeScreen::kRailWidth, 72}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor color = selected ? kSelectedColor : kIdleColor;
        const QRectF pill(width() / 2.0 - 28, 6, 56, 32);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(kPillColor);
            p.drawRoundedRect(pill, 16, 16);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 0x10));
            p.drawRoundedRect(pill, 16, 16);
        }
        const int size = selected ? 28 : 24;
        p.drawPixmap(QPointF(pill.center().x() - size / 2.0, pill.center().y() - size / 2.0),
                     AppIcons::pixmap(_icon, color, size, selected));
        p.setPen(color);
        p.setFont(AppTheme::font(9, selected ? QFont::Bold : QFont::Medium));
        p.drawText(QRectF(0, pill.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop, text());
        // The keyboard's place: a ring around the icon and its label.
        if (hasFocus()) {
            p.setPen(QPen(kSelectedColor, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 12, 12);
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        update();
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QAbstractButton::focusOutEvent(event);
    }
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    AppIcon _icon;
};

} // namespace

HomeScreen::HomeScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _pages(new QStackedWidget(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("navigationRail"));
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setStyleSheet(
        QStringLiteral("QWidget#navigationRail { background: #FAFAFA; border-right: 1px solid #E0E0E0; }"));
    rail->setFixedWidth(kRailWidth);
    auto *railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 12, 1, 12);
    railLayout->setSpacing(4);

    auto *logo = new QLabel(rail);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap image(QDir(container.platform().paths->assetsDir()).filePath(QStringLiteral("icon.png")));
    if (!image.isNull())
        logo->setPixmap(image.scaled(QSize(84, 84), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setMaximumSize(108, 108);
    railLayout->addWidget(logo, 0, Qt::AlignHCenter);
    railLayout->addSpacing(12);

    for (int i = 0; i < int(std::size(kDestinations)); ++i) {
        auto *destination = new RailDestination(kDestinations[i], rail);
        _destinations.push_back(destination);
        railLayout->addWidget(destination);
        connect(destination, &QAbstractButton::clicked, this,
                [this, i] { _container.read(navigationProvider).setIndex(i); });
        const QKeySequence keys(Qt::CTRL | Qt::Key(Qt::Key_1 + i));
        destination->setToolTip(
            QStringLiteral("%1 (%2)").arg(destination->text(), keys.toString(QKeySequence::NativeText)));
        destination->setAccessibleName(destination->text());
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, i] {
            // Not while a dialog or sheet holds the keyboard.
            if (const OverlayHost *overlays = OverlayHost::of(this); overlays && overlays->count() > 0)
                return;
            _container.read(navigationProvider).setIndex(i);
        });
    }
    railLayout->addStretch(1);

    _pages->setObjectName(QStringLiteral("pages"));
    _pages->setStyleSheet(QStringLiteral("QStackedWidget#pages { background: white; }"));
    for (const Destination &destination : kDestinations)
        _pages->addWidget(destination.create(container));

    layout->addWidget(rail);
    layout->addWidget(_pages, 1);

    container.watch(navigationProvider, this, [this] { render(); });
    render();
}

QWidget *HomeScreen::page(int index) const
{
    return _pages->widget(index);
}

QWidget *HomeScreen::currentPage() const
{
    return _pages->currentWidget();
}

void HomeScreen::render()
{
    const int index = _container.read(navigationProvider).index();
    _pages->setCurrentIndex(index);
    _destinations[size_t(index)]->setChecked(true);
}
