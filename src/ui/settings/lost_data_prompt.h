#pragma once

#include "services/backup_service.h"

#include <QWidget>

#include <functional>

class AppDialog;
class ProviderContainer;
class QLabel;
class QPushButton;

// Before the shop opens: when its data file is missing or empty while the backup folder
// holds a sound backup, asks whether to restore the newest one (its date and invoice count
// shown) or to start a new, empty shop, so a lost file is never silently replaced by a
// blank shop. Closing the question ends the program with nothing changed.
class LostDataPrompt final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LostDataPrompt)

public:
    // What to do once the data is settled: open the window, telling the shop `message` (empty
    // when there is nothing to tell).
    using Open = std::function<void(const QString &message)>;

    // Looks for a backup to offer (on the database thread); opens at once when there is none.
    static void checkThenOpen(ProviderContainer &container, Open open);

    AppDialog *dialog() const { return _dialog; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    LostDataPrompt(ProviderContainer &container, Open open);
    void ask(const BackupOffer &offer);
    void restore();
    void finish(const QString &message);

    ProviderContainer &_container;
    Open _open;
    BackupService _backups;
    BackupOffer _offer;
    AppDialog *_dialog = nullptr;
    QLabel *_problem = nullptr;
    QPushButton *_restore = nullptr;
    QPushButton *_startNew = nullptr;
    bool _settled = false;
};
