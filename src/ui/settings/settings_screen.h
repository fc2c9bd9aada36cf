#pragma once

#include "core/utils/shop_details.h"
#include "services/backup_service.h"
#include "ui/theme/app_icons.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class ShopProfileCard;
class ToggleSwitch;

// The shop's profile and the protection of its data: the daily backup switch, a manual
// backup, a restore and the backup folder.
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    explicit SettingsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool isLoaded() const { return _details.has_value(); }
    bool isBusy() const { return _busy; }
    ToggleSwitch *autoBackupSwitch() const { return _switch; }
    ToggleSwitch *roundToRupeeSwitch() const { return _roundingSwitch; }
    QAbstractButton *card(const QString &title) const;
    // The profile card's texts, by role: "name", "owner", "address", "phone", "gstin".
    QString profileText(const QString &role) const;
    const BackupService &backupService() const { return _backup; }

private:
    void _handleBackup();
    void _handleRestore();
    void _openBackupFolder();
    void _showEditShopProfile();
    void _refreshShopDetails();
    void _loadBackupSettings();
    void _toggleAutoBackup(bool enabled);
    void renderProfile();
    void setBusy(bool busy, const QString &cardTitle = {});
    void message(const QString &text, const QColor &colour, int durationMs = 4000);

    QAbstractButton *_buildSettingsCard(const QColor &colour, AppIcon icon, std::function<void()> onTap,
                                        const QString &subtitle, const QString &title, bool isLoading = false);

    ProviderContainer &_container;
    BackupService _backup;
    std::optional<ShopDetails> _details;
    bool _busy = false;

    QStackedWidget *_pages;
    ShopProfileCard *_profileCard;
    QPointer<QWidget> _profileProblem; // in the card's place while the data cannot be read
    ToggleSwitch *_switch;
    ToggleSwitch *_roundingSwitch;
    QWidget *_cards;
};
