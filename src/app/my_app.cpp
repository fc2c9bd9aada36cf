#include "app/my_app.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "services/data_service.h"
#include "services/server_check.h"
#include "services/server_feed.h"
#include "ui/home/home_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/custom_title_bar.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

MyApp::MyApp(ProviderContainer &container, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , _titleBar(new CustomTitleBar(kTitleBarHeight, QStringLiteral("Quillmart"), this))
    , _content(new QWidget(this))
    , _home(nullptr)
    , _overlays(new OverlayHost(_content))
    , _messenger(new Messenger(_content))
{
    setWindowTitle(QStringLiteral("Quillmart"));
    setObjectName(QStringLiteral("myApp"));
    container.setWindowProvider([window = QPointer<QWidget>(this)] { return window.data(); });
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#myApp { background: %1; }").arg(AppTheme::pageBackground.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    layout->addWidget(_content, 1);

    auto *contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    _home = new HomeScreen(container, _content);
    contentLayout->addWidget(_home);
    // Messages show over the page, never over the rail beside it.
    if (QWidget *rail = _home->findChild<QWidget *>(QStringLiteral("navigationRail")))
        _messenger->keepClear(rail);

    resize(kWindowSize);

    // The data file is checked once the start's first pages are asked for, behind them: a
    // damaged file is then refused, and every page says so with the data-problem card.
    deliver(container.read(dataServiceProvider).checkData(), this, [&container](const QFuture<void> &checked) {
        try {
            QFuture<void>(checked).waitForFinished();
        } catch (const DamagedDataError &) {
            container.rebuildDataHolders();
        } catch (...) {
            // Said by the pages that read it.
        }
    });

    // Counters on one shop server see each other's sales; its absence is said, and its return.
    ServerFeed &feed = container.read(serverFeedProvider);
    connect(&feed, &ServerFeed::serverLost, this, [this](const QString &why) {
        _messenger->showMessage(tr("⚠️ %1 Nothing is lost: Quillmart keeps trying and carries on when the server "
                                   "answers.")
                                    .arg(AppError::worded(ServerCheck::inShopWords(why)).words),
                                AppTheme::warning, 10000);
    });
    connect(&feed, &ServerFeed::passwordRefused, this, [this] {
        _messenger->showMessage(tr("❌ The shop server refused this counter's password, so Quillmart stops trying "
                                   "it. Type the password again in Settings, Shop server."),
                                AppTheme::danger, Messenger::kUntilDismissed);
    });
    connect(&feed, &ServerFeed::serverDistrusted, this, [this](const QString &why) {
        // For a while only: the pages and Settings keep saying it, and the way out is under it.
        _messenger->showMessage(QStringLiteral("❌ ") + why, AppTheme::danger, 12000);
    });
    connect(&feed, &ServerFeed::serverBack, this, [this] {
        _messenger->hideCurrent(); // the server's absence, said before, is over
        _messenger->showMessage(tr("✅ The shop server answers again: the pages show its data."), AppTheme::success,
                                5000);
    });
    feed.followData();

    connect(&container, &ProviderContainer::dataFileReplaced, this, [this] {
        _messenger->showMessage(tr("⚠️ The data file was replaced while Quillmart was open. It was opened again: "
                                   "the pages now show what it holds."),
                                AppTheme::warning, 8000);
    });
}

void MyApp::prepareAndShow()
{
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    centre();
    show();
    raise();
    activateWindow();
    setFocus();
    centre();
}

QRect MyApp::fittedGeometry(const QRect &workArea, QSize wanted)
{
    const QSize size = wanted.boundedTo(workArea.size());
    QRect frame(QPoint(), size);
    frame.moveCenter(workArea.center());
    // Rounding of odd sizes may push a pixel out: the top left corner stays inside.
    frame.moveTopLeft(QPoint(qMax(frame.left(), workArea.left()), qMax(frame.top(), workArea.top())));
    return frame;
}

void MyApp::centre()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = fittedGeometry(screen->availableGeometry(), kWindowSize);
    _normalSize = frame.size();
    // Not resizable while it is not maximised.
    setFixedSize(_normalSize);
    move(frame.topLeft());
}

void MyApp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setFixedSize(_normalSize);
}
