/*
 * Builds the card that tells the user the shop's data cannot be read. The two public overloads
 * choose the location line, the advice and the Settings action, and both end in the five-argument
 * overload in the unnamed namespace, which lays out the widgets. A saved server address decides
 * whether the card speaks of the shop server or of the local data file.
 */
#include "ui/widgets/data_problem.h"

#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/navigation/navigation_provider.h"
#include "core/platform/app_paths.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "services/server_check.h"
#include "services/shop_server.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/page_scaffold.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace DataProblem {

namespace {

// Splits the error with AppError::worded: its words are always visible in the danger colour, while
// its details, if there are any, wait behind a toggle button.
QWidget *card(const QString &error, const QString &where, const QString &hint, std::function<void()> openSettings,
              QWidget *parent)
{
    QFrame *card = PageScaffold::card(parent, QStringLiteral("dataProblem"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    layout->addWidget(AppIcons::tile(AppIcon::Warning, AppTheme::danger, 56, 30, 14, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    const auto line = [card, texts](const QString &text, int size, QFont::Weight weight, const QColor &colour,
                                    const QString &name) {
        QLabel *label = AppTheme::label(text, size, weight, colour, card);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(label);
    };
    line(QObject::tr("The shop's data cannot be read"), 14, QFont::Bold, AppTheme::onSurface,
         QStringLiteral("problemTitle"));
    // The cause in the shop's words; SQLite's own, when there are any, under "Details".
    const AppError::Worded cause = AppError::worded(error);
    line(cause.words, 10, QFont::Normal, AppTheme::danger, QStringLiteral("problemCause"));
    line(where, 10, QFont::Normal, AppTheme::grey, QStringLiteral("problemFile"));
    line(hint, 10, QFont::Normal, AppTheme::onSurface, QStringLiteral("problemHint"));
    if (!cause.details.isEmpty()) {
        auto *details = new QToolButton(card);
        details->setObjectName(QStringLiteral("problemDetailsButton"));
        details->setText(QObject::tr("Details"));
        details->setCheckable(true);
        details->setToolButtonStyle(Qt::ToolButtonTextOnly);
        details->setAutoRaise(true);
        texts->addWidget(details, 0, Qt::AlignLeft);
        line(cause.details, 9, QFont::Normal, AppTheme::grey, QStringLiteral("problemDetails"));
        // The lambda returns nothing, so the label it has just added is fetched by its object
        // name. The name must match the one passed above, or findChild gives null and the next
        // line dereferences it.
        QLabel *technical = card->findChild<QLabel *>(QStringLiteral("problemDetails"));
        // Starts hidden to agree with the button, which starts unchecked; each toggle then passes
        // its checked state to setVisible.
        technical->hide();
        QObject::connect(details, &QToolButton::toggled, technical, &QWidget::setVisible);
    }
    // An empty function means no button; calling one would throw std::bad_function_call.
    if (openSettings) {
        auto *settings =
            new QPushButton(AppIcons::icon(AppIcon::Settings, Qt::white, 18), QObject::tr("Open Settings"), card);
        settings->setObjectName(QStringLiteral("openSettings"));
        // The lambda keeps its own copy of the callback, and with the card as context the
        // connection ends when the card is destroyed.
        QObject::connect(settings, &QPushButton::clicked, card, [openSettings] { openSettings(); });
        texts->addWidget(settings, 0, Qt::AlignLeft);
    }
    layout->addLayout(texts, 1);
    return card;
}

} // namespace

QWidget *card(const QString &error, const QString &dataFile, std::function<void()> openSettings, QWidget *parent)
{
    return card(error, QObject::tr("Data file: %1").arg(QDir::toNativeSeparators(dataFile)),
                QObject::tr("Nothing has been changed. Restore a backup from Settings (Restore Data), or move the "
                            "file elsewhere and start the program again for a new shop."),
                std::move(openSettings), parent);
}

QWidget *card(ProviderContainer &container, const QString &error, QWidget *parent, bool onSettings)
{
    std::function<void()> openSettings;
    if (!onSettings)
        openSettings = [&container] {
            // Indexes start at 0, so with 6 pages this would be 5: Settings has to stay the last
            // page. The container is captured by reference and must outlive the card.
            container.read(navigationProvider).setIndex(NavigationNotifier::kPageCount - 1);
        };
    const ServerAddress server = ShopServer::savedIn(*container.platform().preferences);
    if (!server.isEmpty()) {
        // The server's own text (libpq's, or SQL's) only under "Details".
        const bool distrusted = error.contains(QLatin1String("shows a certificate other than"));
        // The phrase is searched for in the raw error, before inShopWords rewords it, so it has to
        // stay the same as in the message that carries it. A match replaces the advice to wait
        // with advice on the certificate.
        return card(ServerCheck::inShopWords(error), QObject::tr("Shop server: %1").arg(server.account()),
                    distrusted ? QObject::tr("Nothing has been changed. If the server was given a new certificate, "
                                             "accept it in Settings: Test connection, then Trust the New "
                                             "Certificate. If not, another computer may be answering as the server.")
                               : QObject::tr("Nothing has been changed. Quillmart tries the server again by itself and "
                                             "shows its data as soon as it answers; check that the server computer "
                                             "is on and on the network, or choose another server in Settings."),
                    openSettings, parent);
    }
    // With no server saved, the path shown is the data directory joined with the database's file
    // name.
    return card(error, QDir(container.platform().paths->appDataDir()).filePath(DatabaseHelper::kFileName), openSettings,
                parent);
}

} // namespace DataProblem
