#include "ui/settings/lost_data_prompt.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/platform/process_launcher.h"
#include "core/providers/provider_container.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/custom_title_bar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

LostDataPrompt::LostDataPrompt(ProviderContainer &container, Open open)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , _container(container)
    , _open(std::move(open))
    , _backups(container, this, [this] { return this; })
{
    setObjectName(QStringLiteral("lostDataPrompt"));
    setWindowTitle(QStringLiteral("Quillmart"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#lostDataPrompt { background: %1; }").arg(AppTheme::pageBackground.name()));
}

void LostDataPrompt::checkThenOpen(ProviderContainer &container, Open open)
{
    auto *prompt = new LostDataPrompt(container, std::move(open));
    deliver(prompt->_backups.lostDataOffer(), prompt, [prompt](const QFuture<std::optional<BackupOffer>> &found) {
        std::optional<BackupOffer> offer;
        try {
            offer = found.result();
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Could not look for backups: ") + describeCurrentException();
        }
        if (offer)
            prompt->ask(*offer);
        else
            prompt->finish({});
    });
}

void LostDataPrompt::ask(const BackupOffer &offer)
{
    _offer = offer;
    const QString live = QDir::toNativeSeparators(offer.livePath);
    _dialog = new AppDialog(520, this);
    _dialog->setHeader(AppIcon::Restore, AppTheme::warning,
                       offer.liveFileEmpty ? tr("The shop's data file is empty")
                                           : tr("The shop's data file is missing"));

    const QString cause = offer.liveFileEmpty
        ? tr("The data file %1 is empty: a disk fault or an interrupted copy may have emptied it.").arg(live)
        : tr("There is no data file at %1: it may have been deleted or moved.").arg(live);
    const QLocale locale(QLocale::English, QLocale::India);
    const QString backup = tr("The newest backup was taken on %1 and holds %2 invoices:\n%3")
                               .arg(locale.toString(offer.taken, QStringLiteral("d MMM yyyy, h:mm AP")),
                                    locale.toString(offer.invoices), QDir::toNativeSeparators(offer.path));
    QLabel *body = AppTheme::label(cause + QStringLiteral("\n\n") + backup + QStringLiteral("\n\n")
                                       + tr("Restore this backup, or start a new, empty shop?"),
                                   10, QFont::Normal, AppTheme::onSurfaceVariant, _dialog);
    body->setObjectName(QStringLiteral("offer"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _dialog->body()->addWidget(body);
    _problem = AppTheme::label(QString(), 10, QFont::Medium, AppTheme::danger, _dialog);
    _problem->setObjectName(QStringLiteral("problem"));
    _problem->setWordWrap(true);
    _problem->hide();
    _dialog->body()->addWidget(_problem);

    _startNew = _dialog->addButton(tr("Start a New Shop"));
    _startNew->setObjectName(QStringLiteral("startNew"));
    _restore = _dialog->addButton(tr("Restore Backup"), true);
    _restore->setObjectName(QStringLiteral("restoreNewest"));
    connect(_startNew, &QPushButton::clicked, this, [this] { finish({}); });
    connect(_restore, &QPushButton::clicked, this, &LostDataPrompt::restore);

    // The program's own window: its title bar (drag, minimise, close) over its dialog.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleBar = new CustomTitleBar(40, QStringLiteral("Quillmart"), this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->maximizeButton()->hide(); // the question has the size it needs
    layout->addWidget(titleBar);
    auto *page = new QVBoxLayout;
    page->setContentsMargins(24, 24, 24, 24);
    page->addWidget(_dialog);
    layout->addLayout(page);
    // As tall as its wrapped text needs, whatever the font and scale.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    show();
    raise();
    activateWindow();
    _restore->setFocus();
}

void LostDataPrompt::restore()
{
    _restore->setEnabled(false);
    _startNew->setEnabled(false);
    _problem->hide();
    deliver(_backups.restoreFrom(_offer.path), this, [this](const RestoreResult &result) {
        if (result.restored()) {
            const QLocale locale(QLocale::English, QLocale::India);
            finish(tr("✅ Restored the backup of %1 (%2 invoices).")
                       .arg(locale.toString(_offer.taken, QStringLiteral("d MMM yyyy, h:mm AP")),
                            locale.toString(_offer.invoices)));
            return;
        }
        _problem->setText(tr("❌ The backup could not be restored: ") + AppError::inPlainWords(result.message));
        _problem->show();
        _restore->setEnabled(true);
        _startNew->setEnabled(true);
        _restore->setFocus();
    });
}

void LostDataPrompt::finish(const QString &message)
{
    _settled = true;
    // The window opens before this one closes, so the program never stands without one.
    const Open open = std::move(_open);
    open(message);
    close();
    deleteLater();
}

void LostDataPrompt::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!_settled) {
        // Neither chosen: nothing is made, and the program ends as it found things.
        _settled = true;
        _container.platform().launcher->exit(0);
    }
}
