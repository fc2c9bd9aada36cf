#include "ui/settings/settings_screen.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/platform/preferences.h"
#include "core/platform/process_launcher.h"
#include "core/platform/replace_file.h"
#include "core/providers/provider_container.h"
#include "services/bill_rounding.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/invoice_numbers.h"
#include "services/scale_layouts.h"
#include "shop/billing/invoice_series.h"
#include "ui/settings/shop_profile_card.h"
#include "ui/settings/shop_profile_dialog.h"
#include "ui/settings/shop_server_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/progress_spinner.h"
#include "ui/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kWarning = AppTheme::warning;
const QColor kBlueGrey{0x54, 0x6E, 0x7A};

using AppTheme::label;

// An action card: the whole card is one button.
class SettingsCard final : public QAbstractButton
{
public:
    explicit SettingsCard(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // As tall as its wrapped subtitle needs at the width it gets.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(240, 96); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->totalHeightForWidth(width) : QAbstractButton::heightForWidth(width);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() ? AppTheme::primary : QColor(0xE6, 0xE6, 0xE6), hasFocus() ? 2 : 1));
        p.setBrush(underMouse() ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }
};

} // namespace

SettingsScreen::SettingsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _backup(container, this, [&container] { return container.window(); })
    , _pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_pages);

    auto *loading = new QWidget(_pages);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _pages->addWidget(loading);

    auto *scroll = new QScrollArea(_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control and scrolls to each
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(20);
    layout->addWidget(label(tr("Settings & Profile"), 20, QFont::Bold, AppTheme::onSurface, content));

    _profileCard = new ShopProfileCard(content);
    connect(_profileCard, &ShopProfileCard::editRequested, this, [this] { _showEditShopProfile(); });
    layout->addWidget(_profileCard);

    // How bills are made: the grand total as the lines add up, or rounded to the rupee.
    auto *bills = new QHBoxLayout;
    bills->addWidget(label(tr("Bills"), 14, QFont::Bold, AppTheme::onSurface, content));
    bills->addStretch(1);
    auto *roundingLabel =
        label(tr("Round the grand total to the rupee"), 10, QFont::Medium, AppTheme::onSurfaceVariant, content);
    bills->addWidget(roundingLabel);
    _roundingSwitch = new ToggleSwitch(content);
    _roundingSwitch->setObjectName(QStringLiteral("roundToRupeeSwitch"));
    _roundingSwitch->setAccessibleName(tr("Round the grand total to the rupee"));
    _roundingSwitch->setToolTip(
        tr("Every counter's bills end in whole rupees, the difference printed as \"Round off\""));
    connect(_roundingSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        BillRounding::set(_container, on, this, [this, on](const QString &error) {
            if (!error.isEmpty()) {
                _roundingSwitch->setChecked(!on);
                message(tr("❌ Could not change how bills are rounded: ") + error, AppTheme::danger);
                return;
            }
            if (_details)
                _details->roundToRupee = on;
            message(on ? tr("Bills are now rounded to the rupee.") : tr("Bills now show their exact total."),
                    AppTheme::success, 4000);
        });
    });
    bills->addWidget(_roundingSwitch);
    layout->addLayout(bills);
    // The codes the shop's weighing scale prints: each layout's prefix, and whether the value
    // after the item code is the weight or the price.
    auto *scale = new QHBoxLayout;
    scale->addStretch(1);
    auto *scaleLabel = label(tr("Scale barcodes"), 10, QFont::Medium, AppTheme::onSurfaceVariant, content);
    scale->addWidget(scaleLabel);
    auto *scaleField =
        new QLineEdit(ScaleLayouts::text(ScaleLayouts::read(_container.platform().preferences)), content);
    scaleField->setObjectName(QStringLiteral("scaleBarcodes"));
    scaleField->setAccessibleName(tr("Scale barcodes"));
    scaleField->setToolTip(tr("The prefix of each code the weighing scale prints, and what follows the item code: "
                              "\"21 weight, 23 price\"; the item and value digits after it when they are not 5 "
                              "and 5 (\"25 weight 4/6\")"));
    scaleField->setMinimumWidth(scaleField->fontMetrics().horizontalAdvance(QStringLiteral("21 weight, 23 price"))
                                + 40);
    scaleLabel->setBuddy(scaleField);
    connect(scaleField, &QLineEdit::editingFinished, this, [this, scaleField] {
        Preferences *preferences = _container.platform().preferences;
        const QString kept = ScaleLayouts::text(ScaleLayouts::read(preferences));
        QString why;
        const auto layouts = ScaleLayouts::parse(scaleField->text(), &why);
        if (!layouts) {
            message(QStringLiteral("❌ ") + why, AppTheme::danger, 8000);
            scaleField->setText(kept);
            return;
        }
        const QString typed = ScaleLayouts::text(*layouts);
        scaleField->setText(typed);
        if (typed == kept)
            return;
        ScaleLayouts::keep(preferences, *layouts);
        message(tr("Scale barcodes are now read as %1.").arg(typed), AppTheme::success, 4000);
    });
    scale->addWidget(scaleField);
    layout->addLayout(scale);
    // The invoices' series: the shop's prefix, then the financial year and the number in it.
    auto *numbers = new QHBoxLayout;
    numbers->addStretch(1);
    auto *numbersLabel = label(tr("Invoice numbers (prefix)"), 10, QFont::Medium, AppTheme::onSurfaceVariant, content);
    numbers->addWidget(numbersLabel);
    auto *prefixField = new QLineEdit(InvoiceNumbers::prefix(_container.platform().preferences), content);
    prefixField->setObjectName(QStringLiteral("invoicePrefix"));
    prefixField->setAccessibleName(tr("Invoice numbers (prefix)"));
    prefixField->setToolTip(tr("1 to 3 letters: invoices are then numbered QM/26-27/000001, QM/26-27/000002 … "
                               "without gaps, from 1 again each 1 April. Blank: numbered by the moment of sale "
                               "(INV-…)."));
    prefixField->setMaxLength(InvoiceSeries::kLongestPrefix + 2);
    prefixField->setMinimumWidth(prefixField->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + 40);
    numbersLabel->setBuddy(prefixField);
    connect(prefixField, &QLineEdit::editingFinished, this, [this, prefixField] {
        Preferences *preferences = _container.platform().preferences;
        const QString kept = InvoiceNumbers::prefix(preferences);
        const QString typed = InvoiceSeries::normalised(prefixField->text());
        if (!typed.isEmpty()) {
            if (const QString why = InvoiceSeries::problem(typed); !why.isEmpty()) {
                message(QStringLiteral("❌ ") + why, AppTheme::danger, 8000);
                prefixField->setText(kept);
                return;
            }
        }
        prefixField->setText(typed);
        if (typed == kept)
            return;
        InvoiceNumbers::keep(preferences, typed);
        const QDate today = _container.platform().clock->now().date();
        message(typed.isEmpty() ? tr("Invoices are now numbered by the moment of sale (INV-…).")
                                : tr("Invoices are now numbered in the series %1, each number after the last one "
                                     "recorded.")
                                      .arg(InvoiceSeries::stem(typed, today) + QStringLiteral("000001")),
                AppTheme::success, 5000);
    });
    numbers->addWidget(prefixField);
    layout->addLayout(numbers);
    // The name this counter's drawer goes by: its days and Z reports are its own.
    auto *till = new QHBoxLayout;
    till->addStretch(1);
    auto *tillLabel = label(tr("Counter name"), 10, QFont::Medium, AppTheme::onSurfaceVariant, content);
    till->addWidget(tillLabel);
    auto *counterField = new QLineEdit(CounterName::of(_container.platform().preferences), content);
    counterField->setObjectName(QStringLiteral("counterName"));
    counterField->setAccessibleName(tr("Counter name"));
    counterField->setToolTip(tr("The name of this counter's cash drawer on its X and Z reports. Counters on one shop "
                                "server each need their own."));
    counterField->setMaxLength(40);
    counterField->setMinimumWidth(counterField->fontMetrics().horizontalAdvance(QStringLiteral("Counter 1 (front)"))
                                  + 40);
    tillLabel->setBuddy(counterField);
    connect(counterField, &QLineEdit::editingFinished, this, [this, counterField] {
        const QString kept = CounterName::of(_container.platform().preferences);
        const QString typed = counterField->text().trimmed();
        if (typed == kept || typed.isEmpty()) {
            counterField->setText(kept);
            return;
        }
        // A day open under the old name would be left open for good: it is closed first.
        deliver(_container.read(dataServiceProvider).loadDay(kept), this,
                [this, counterField, kept, typed](const QFuture<std::optional<Day>> &done) {
                    std::optional<Day> day;
                    try {
                        day = done.result();
                    } catch (...) {
                        message(QStringLiteral("❌ ") + describeCurrentException(), AppTheme::danger, 8000);
                        counterField->setText(kept);
                        return;
                    }
                    if (day && !day->closed()) {
                        message(tr("❌ The day at %1 is open: close it (Reports, Day's Close) before renaming the "
                                   "counter.")
                                    .arg(kept),
                                AppTheme::danger, 8000);
                        counterField->setText(kept);
                        return;
                    }
                    CounterName::keep(_container.platform().preferences, typed);
                    message(tr("This counter is now called %1.").arg(typed), AppTheme::success, 4000);
                });
    });
    till->addWidget(counterField);
    layout->addLayout(till);

    auto *management = new QHBoxLayout;
    management->addWidget(label(tr("Data Management"), 14, QFont::Bold, AppTheme::onSurface, content));
    management->addStretch(1);
    management->addWidget(label(tr("Daily Auto-Backup"), 10, QFont::Medium, AppTheme::onSurfaceVariant, content));
    _switch = new ToggleSwitch(content);
    _switch->setObjectName(QStringLiteral("autoBackupSwitch"));
    _switch->setAccessibleName(tr("Daily Auto-Backup"));
    _switch->setToolTip(tr("Take a backup each day when the program starts"));
    connect(_switch, &QAbstractButton::clicked, this, [this](bool on) { _toggleAutoBackup(on); });
    management->addWidget(_switch);
    layout->addLayout(management);

    _cards = new QWidget(content);
    auto *cards = new QHBoxLayout(_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    cards->addWidget(_buildSettingsCard(
        AppTheme::seed, AppIcon::Backup, [this] { _handleBackup(); }, tr("Securely save your data locally"),
        tr("Manual Backup")));
    cards->addWidget(_buildSettingsCard(
        kWarning, AppIcon::Restore, [this] { _handleRestore(); }, tr("Import a previous backup file"),
        tr("Restore Data")));
    cards->addWidget(_buildSettingsCard(
        kBlueGrey, AppIcon::Folder, [this] { _openBackupFolder(); }, tr("Open the local backup folder"),
        tr("View Backups")));
    layout->addWidget(_cards);
    auto *server = new ShopServerCard(_container, content);
    connect(server, &ShopServerCard::switched, this,
            [this](const QString &text) { message(text, AppTheme::success, 6000); });
    layout->addWidget(server);
    layout->addStretch(1);
    auto *footer = label(QStringLiteral("Quillmart v1.0.0"), 9, QFont::Normal, AppTheme::grey, content);
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);
    scroll->setWidget(content);
    // A field reached by its shortcut letter (Alt+H for the server's host) comes into view, as
    // one reached by Tab does.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, content](QWidget *, QWidget *now) {
        if (now && content->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    _pages->addWidget(scroll);

    _refreshShopDetails();
    _loadBackupSettings();
}

QAbstractButton *SettingsScreen::card(const QString &title) const
{
    return _cards->findChild<QAbstractButton *>(title);
}

QString SettingsScreen::profileText(const QString &role) const
{
    return _profileCard->text(role);
}

void SettingsScreen::renderProfile()
{
    _profileCard->setDetails(_details.value_or(ShopDetails{}));
    _roundingSwitch->setChecked(_details && _details->roundToRupee);
}

void SettingsScreen::_refreshShopDetails()
{
    deliver(_container.read(dataServiceProvider).loadShopDetails(), this, [this](const QFuture<ShopDetails> &done) {
        delete _profileProblem;
        try {
            _details = done.result();
            _details->roundToRupee = BillRounding::follow(_container, *_details, this);
            _profileCard->show();
        } catch (...) {
            // The page still opens, for its backups and restores; where the profile stands, what
            // is wrong with the data, in place of blank fields.
            const QString error = describeCurrentException();
            qWarning().noquote() << QStringLiteral("Profile Error: ") + error;
            _details = ShopDetails{};
            _profileCard->hide();
            _profileProblem = DataProblem::card(_container, error, _profileCard->parentWidget(), true);
            auto *layout = static_cast<QBoxLayout *>(_profileCard->parentWidget()->layout());
            layout->insertWidget(layout->indexOf(_profileCard) + 1, _profileProblem);
        }
        renderProfile();
        _pages->setCurrentIndex(1);
    });
}

void SettingsScreen::_loadBackupSettings()
{
    _switch->setChecked(_backup.isAutoBackupEnabled());
}

void SettingsScreen::_toggleAutoBackup(bool enabled)
{
    _switch->setChecked(enabled);
    _backup.setAutoBackup(enabled);
    if (enabled)
        message(tr("✅ Daily Auto Backups Enabled"), AppTheme::success);
    else
        message(tr("⚠️ Daily Auto Backups Disabled"), kWarning);
}

QAbstractButton *SettingsScreen::_buildSettingsCard(const QColor &colour, AppIcon icon, std::function<void()> onTap,
                                                    const QString &subtitle, const QString &title, bool isLoading)
{
    auto *button = new SettingsCard(_cards);
    button->setObjectName(title);
    button->setAccessibleName(title);
    button->setText(title);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    auto *iconBox = new QStackedWidget(button);
    iconBox->setObjectName(QStringLiteral("iconBox"));
    iconBox->setFixedSize(48, 48);
    iconBox->addWidget(AppIcons::tile(icon, colour, 48, 26, 12, iconBox));
    auto *spinner = new ProgressSpinner(iconBox);
    iconBox->addWidget(spinner);
    iconBox->setCurrentIndex(isLoading ? 1 : 0);
    layout->addWidget(iconBox);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, 11, QFont::Bold, AppTheme::onSurface, button));
    QLabel *sub = label(subtitle, 9, QFont::Normal, AppTheme::grey, button);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    auto *arrow = new QLabel(button);
    arrow->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, AppTheme::grey, 20));
    layout->addWidget(arrow);
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QAbstractButton::clicked, this, std::move(onTap));
    return button;
}

void SettingsScreen::setBusy(bool busy, const QString &cardTitle)
{
    _busy = busy;
    // The spinner turns on the card of the work under way, and stops on every card.
    for (const QString &title : {tr("Manual Backup"), tr("Restore Data")})
        if (QAbstractButton *c = card(title))
            c->findChild<QStackedWidget *>(QStringLiteral("iconBox"))
                ->setCurrentIndex(busy && title == cardTitle ? 1 : 0);
}

void SettingsScreen::message(const QString &text, const QColor &colour, int durationMs)
{
    // The outcome of what the owner just did, at once: a value typed again after a refusal is
    // answered then, not after the refusal's time is up.
    if (Messenger *messenger = Messenger::of(this))
        messenger->showNow(text, colour, durationMs);
}

void SettingsScreen::_handleBackup()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host || _busy) // one backup or restore at a time
        return;
    const AppDialog::Confirmation question = AppDialog::confirmation(
        440, QStringLiteral("backupDialog"), AppIcon::Backup, AppTheme::primary, tr("Create Manual Backup?"),
        tr("Do you want to securely save a backup of your database right now?"), AppTheme::onSurfaceVariant,
        tr("Yes, Backup Now"), QStringLiteral("confirm"), false);
    AppDialog *dialog = question.dialog;
    QPushButton *confirm = question.confirm;
    connect(confirm, &QPushButton::clicked, this, [this, dialog] {
        dialog->dismiss();
        if (_busy)
            return;
        setBusy(true, tr("Manual Backup"));
        deliver(_backup.createBackup(false), this, [this](const QFuture<QString> &done) {
            try {
                message(tr("✅ Backup Saved: ") + done.result(), AppTheme::success);
            } catch (const BackupSourceMissingError &e) {
                message(tr("❌ Backup Failed: ") + QStringLiteral("Exception: ") + e.message(), AppTheme::danger);
            } catch (...) {
                message(tr("❌ Backup Failed: ") + AppError::inPlainWords(describeCurrentException()), AppTheme::danger);
            }
            setBusy(false);
        });
    });
    host->showDialog(dialog, true);
    confirm->setFocus(); // a backup changes nothing: Enter takes it
}

void SettingsScreen::_handleRestore()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host || _busy)
        return;
    const AppDialog::Confirmation question = AppDialog::confirmation(
        460, QStringLiteral("restoreDialog"), AppIcon::Restore, kWarning, tr("Restore Database?"),
        tr("⚠️ Warning: this replaces all of the shop's current data with the backup's.\n\nMake sure you choose a "
           "valid backup file."),
        AppTheme::danger, tr("Restore Now"), QStringLiteral("confirm"), true);
    AppDialog *dialog = question.dialog;
    QPushButton *cancel = question.cancel;
    QPushButton *confirm = question.confirm;
    connect(confirm, &QPushButton::clicked, this, [this, dialog] {
        dialog->dismiss();
        if (_busy)
            return;
        setBusy(true, tr("Restore Data"));
        deliver(_backup.restoreBackup(), this, [this](const RestoreResult &result) {
            setBusy(false);
            switch (result.status) {
            case RestoreResult::Status::Restored: {
                // Every holder drops what it read from the old file.
                _container.rebuildDataHolders();
                OverlayHost *overlays = OverlayHost::of(this);
                if (!overlays)
                    return;
                auto *done = new AppDialog(440);
                done->setObjectName(QStringLiteral("restoredDialog"));
                done->setHeader(AppIcon::Restore, AppTheme::success, tr("Restore Successful"));
                QLabel *body = label(tr("Please close and restart the application to load the restored data."), 10,
                                     QFont::Normal, AppTheme::onSurfaceVariant, done);
                body->setWordWrap(true);
                done->body()->addWidget(body);
                QPushButton *close = done->addButton(tr("Close App Now"), true);
                close->setObjectName(QStringLiteral("closeApp"));
                connect(close, &QPushButton::clicked, this, [this] { _container.platform().launcher->exit(0); });
                overlays->showDialog(done, false);
                close->setFocus();
                break;
            }
            case RestoreResult::Status::Refused:
                message(QStringLiteral("⚠️ ") + AppError::asSentence(result.message) + tr(" Nothing was changed."),
                        kWarning, 6000);
                break;
            case RestoreResult::Status::Cancelled:
                message(tr("Restore cancelled: nothing was changed."), kWarning, 4000);
                break;
            case RestoreResult::Status::Failed:
                // The same words, and why.
                message(tr("❌ Restore failed: ") + AppError::inPlainWords(result.message), kWarning, 8000);
                break;
            }
        });
    });
    host->showDialog(dialog, true);
    cancel->setFocus();
}

void SettingsScreen::_openBackupFolder()
{
    // The folder may not exist before the first backup: make it so the file manager opens.
    const QString folder = _backup.backupFolder();
    makePrivateFolder(folder);
    _container.platform().launcher->openFolder(QDir::toNativeSeparators(folder));
}

void SettingsScreen::_showEditShopProfile()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    if (!_details) {
        // Not loaded yet: read the stored profile first, then open.
        deliver(_container.read(dataServiceProvider).loadShopDetails(), this, [this](const ShopDetails &details) {
            _details = details;
            renderProfile();
            _pages->setCurrentIndex(1);
            _showEditShopProfile();
        });
        return;
    }
    auto open = std::make_shared<QPointer<AppDialog>>();
    AppDialog *dialog = ShopProfileDialog::create(*_details, [this, open](const ShopDetails &typed) {
        deliver(_container.read(dataServiceProvider).saveShopDetails(typed), this,
                [this, dialog = *open](const QFuture<void> &done) {
                    try {
                        QFuture<void>(done).waitForFinished();
                    } catch (...) {
                        // The dialog stays open with what was typed; the page keeps the old values.
                        const QString error = describeCurrentException();
                        qWarning().noquote() << QStringLiteral("Profile Error: ") + error;
                        message(tr("❌ Could not save the profile: ") + error, AppTheme::danger);
                        if (dialog)
                            ShopProfileDialog::saveFailed(dialog);
                        return;
                    }
                    if (dialog)
                        dialog->dismiss();
                    _refreshShopDetails();
                    message(tr("✅ Profile details updated successfully!"), AppTheme::success);
                });
    });
    *open = dialog;
    host->showDialog(dialog, true);
    if (auto *first = dialog->findChild<QLineEdit *>(tr("Shop Name")))
        first->setFocus();
}
