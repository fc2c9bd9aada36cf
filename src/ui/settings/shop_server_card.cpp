/*
 * Builds the settings card that points a counter at a shop server or back at its own file, and
 * runs the slow steps as futures whose outcome comes back through deliver. The test, use and
 * useFile actions share one pattern: leave at once when busy, set busy, start the work, and clear
 * busy first in the callback. Certificates link them: a test notes what it found, trustFor hands
 * that to the next attempt, and a successful switch saves what the server came back with. After a
 * switch the saved address must be updated before the feed, the data holders and the card's own
 * state are refreshed, since showState reads it.
 */
#include "ui/settings/shop_server_card.h"

#include "core/async/deliver.h"
#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "services/server_feed.h"
#include "services/server_transfer.h"
#include "ui/theme/app_theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is the handle by which a style sheet or findChild can reach the field. The
// parent owns it, so the card keeps a plain pointer and deletes nothing.
QLineEdit *field(const QString &name, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(34);
    edit->setMaximumWidth(520);
    return edit;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *push = new QPushButton(text, parent);
    push->setObjectName(name);
    push->setMinimumHeight(36);
    push->setAutoDefault(true); // Enter presses the focused one
    return push;
}

} // namespace

// The container and the server service are held by reference, so both must outlive the card. The
// order of the body matters: the saved values are filled in before the checkbox is connected, and
// showState comes last because it touches the buttons and labels made above it.
ShopServerCard::ShopServerCard(ProviderContainer &container, QWidget *parent)
    : QFrame(parent)
    , _container(container)
    , _server(container.read(shopServerProvider))
{
    setObjectName(QStringLiteral("shopServerCard"));
    // The selector names this one object because QLabel is itself a QFrame: a bare QFrame rule
    // would draw the border and rounded corners round the labels inside the card too. It matches
    // by the object name set just above.
    setStyleSheet(QStringLiteral("QFrame#shopServerCard { background: white; border: 1px solid #E6E6E6; "
                                 "border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(AppTheme::label(tr("Shop server"), 14, QFont::Bold, AppTheme::onSurface, this));
    _state = AppTheme::label(QString(), 10, QFont::Normal, AppTheme::onSurfaceVariant, this);
    _state->setObjectName(QStringLiteral("serverState"));
    _state->setWordWrap(true);
    layout->addWidget(_state);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setSpacing(8);
    _host = field(QStringLiteral("serverHost"), tr("192.168.1.10 or shop-server"), this);
    _port = field(QStringLiteral("serverPort"), QString::number(ServerAddress::kDefaultPort), this);
    // The validator limits what can be typed to the port range, but a field can still be empty, so
    // the text is checked again in address().
    _port->setValidator(new QIntValidator(1, 65535, _port));
    _database = field(QStringLiteral("serverDatabase"), QStringLiteral("quillmart"), this);
    _user = field(QStringLiteral("serverUser"), tr("The server's user for Quillmart"), this);
    _password = field(QStringLiteral("serverPassword"), tr("Kept in the desktop keyring"), this);
    _password->setEchoMode(QLineEdit::Password);
    // The ampersand in a label marks its shortcut letter, which moves the focus to the buddy
    // field. Screen readers get the text without it: "P&ort" answers to Alt+O and is read as
    // "Port". The letters H, o, D, U and w differ, so no two rows compete for one shortcut.
    const auto row = [form, this](const QString &text, QLineEdit *edit) {
        QLabel *name = AppTheme::label(text, 10, QFont::Medium, AppTheme::onSurface, this);
        name->setBuddy(edit);
        edit->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        form->addRow(name, edit);
    };
    row(tr("&Host"), _host);
    row(tr("P&ort"), _port);
    row(tr("&Database"), _database);
    row(tr("&User"), _user);
    row(tr("Pass&word"), _password);
    layout->addLayout(form);

    _allowPlain = new QCheckBox(tr("Allow unencrypted connections (not recommended)"), this);
    _allowPlain->setObjectName(QStringLiteral("allowUnencrypted"));
    layout->addWidget(_allowPlain);
    _plainWarning = AppTheme::label(tr("⚠️ Unencrypted connections are allowed: on a server without TLS, anyone on "
                                       "the shop's network can read the password and every sale."),
                                    10, QFont::Medium, AppTheme::danger, this);
    _plainWarning->setObjectName(QStringLiteral("unencryptedWarning"));
    _plainWarning->setWordWrap(true);
    layout->addWidget(_plainWarning);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    _test = button(QStringLiteral("testConnection"), tr("Test connection"), this);
    _use = button(QStringLiteral("useServer"), tr("Use this server"), this);
    _move = button(QStringLiteral("moveToServer"), tr("Move this shop's data to the server"), this);
    _file = button(QStringLiteral("useFile"), tr("Use this computer's file"), this);
    for (QPushButton *push : {_test, _use, _move, _file})
        buttons->addWidget(push);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(_test, &QPushButton::clicked, this, &ShopServerCard::test);
    // The lambdas pass moveData explicitly. Connected directly, use(bool) would receive the
    // checked flag of clicked(bool), which is false for these buttons, and the move would become a
    // plain switch.
    connect(_use, &QPushButton::clicked, this, [this] { use(false); });
    connect(_move, &QPushButton::clicked, this, [this] { use(true); });
    connect(_file, &QPushButton::clicked, this, &ShopServerCard::useFile);

    _result = AppTheme::label(QString(), 10, QFont::Normal, AppTheme::onSurface, this);
    _result->setObjectName(QStringLiteral("serverResult"));
    _result->setWordWrap(true);
    _result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _result->hide();
    layout->addWidget(_result);
    // The technical text of a failure, under "Details".
    _detailsButton = new QToolButton(this);
    _detailsButton->setObjectName(QStringLiteral("serverDetailsButton"));
    _detailsButton->setText(tr("Details"));
    _detailsButton->setCheckable(true);
    _detailsButton->setAutoRaise(true);
    _detailsButton->hide();
    layout->addWidget(_detailsButton, 0, Qt::AlignLeft);
    _details = AppTheme::label(QString(), 9, QFont::Normal, AppTheme::grey, this);
    _details->setObjectName(QStringLiteral("serverDetails"));
    _details->setWordWrap(true);
    _details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _details->hide();
    layout->addWidget(_details);
    // Visibility follows the button's checked state, so showResult can fold the details away just
    // by unchecking the button.
    connect(_detailsButton, &QToolButton::toggled, _details, &QWidget::setVisible);
    _trustNew = button(QStringLiteral("trustCertificate"), tr("Trust the New Certificate"), this);
    _trustNew->hide();
    layout->addWidget(_trustNew, 0, Qt::AlignLeft);
    connect(_trustNew, &QPushButton::clicked, this, [this] {
        if (!_offered)
            return;
        // The pair is copied out before _offered is reset, because the names would otherwise refer
        // to a value that is already destroyed.
        const auto [server, certificate] = *_offered;
        _offered.reset();
        _trustNew->hide();
        trustCertificate(server, certificate);
        showResult(tr("✅ The certificate SHA-256 %1 is trusted for %2 from now on.").arg(certificate, server.account()),
                   AppTheme::success);
    });

    // The fields start from the saved server, if there is one. The password field is left empty.
    const ServerAddress saved = _server.saved();
    if (!saved.isEmpty()) {
        _host->setText(saved.host);
        _port->setText(QString::number(saved.port));
        _database->setText(saved.database);
        _user->setText(saved.user);
        _allowPlain->setChecked(_server.savedTrust().allowUnencrypted);
    }
    // Set by hand once, since the toggled signal is connected only afterwards. That order also
    // keeps loading the saved tick from being taken for a user's change, which would call trust
    // and rebuild the data holders while the card is being built.
    _plainWarning->setVisible(_allowPlain->isChecked());
    connect(_allowPlain, &QCheckBox::toggled, this, [this](bool allowed) {
        _plainWarning->setVisible(allowed);
        // The saved server is used so at once; another address, when it is switched to.
        if (!_server.saved().isEmpty())
            follow(_server.trust({_server.savedTrust().certificate, allowed}));
    });
    showState();
}

// The saved server's certificate comes first, then the one noted by the last test, and that only
// for the very address tested. If a test was made of host A and the field now says host B, B gets
// no certificate and counts as a server not met before. The tick for unencrypted connections is
// read from the box, not from what was saved.
ServerTrust ShopServerCard::trustFor(const ServerAddress &address) const
{
    ServerTrust trust;
    trust.allowUnencrypted = _allowPlain->isChecked();
    if (address == _server.saved())
        trust.certificate = _server.savedTrust().certificate;
    else if (_tested && _tested->first == address)
        trust.certificate = _tested->second;
    return trust;
}

// For the saved server the trust is stored and the pages are refreshed. For another address it is
// kept in _tested until a switch succeeds or a later test replaces it, so trying out a server
// changes nothing about the one in use.
void ShopServerCard::trustCertificate(const ServerAddress &address, const QString &certificate)
{
    if (address == _server.saved())
        follow(_server.trust({certificate, _allowPlain->isChecked()}));
    else
        _tested = std::make_pair(address, certificate);
}

void ShopServerCard::follow(const QFuture<void> &trusted)
{
    // The pages and the feed read the server again with what is trusted now.
    deliver(trusted, this, [this](const QFuture<void> &) {
        _container.read(serverFeedProvider).followData();
        _container.rebuildDataHolders();
    });
}

// isVisible is also false while a parent is hidden, so the answer is empty when the card is not on
// screen, even if a result has been set.
QString ShopServerCard::result() const
{
    return _result->isVisible() ? _result->text() : QString();
}

// Offers just the direction that makes sense: back to the file when a server is saved, moving the
// data when none is. It reads the saved address, so call it after remember or rememberFile. The
// closing setBusy applies the enabled states again once the visible buttons have changed.
void ShopServerCard::showState()
{
    const ServerAddress saved = _server.saved();
    _state->setText(saved.isEmpty() ? tr("This counter keeps the shop's data in a file on this computer. Counters "
                                         "that share one shop use a PostgreSQL server on the shop's network.")
                                    : tr("This counter works on the shop server %1.").arg(saved.account()));
    _file->setVisible(!saved.isEmpty());
    _move->setVisible(saved.isEmpty());
    setBusy(_busy);
}

// While a test runs, the focused Test button stays enabled and the other three are disabled. Since
// that one can still be pressed, test, use and useFile must each check _busy themselves.
void ShopServerCard::setBusy(bool busy)
{
    _busy = busy;
    // The pressed button keeps its focus (a disabled one would pass it on, and the page would
    // scroll after it); a press while busy does nothing.
    for (QPushButton *push : {_test, _use, _move, _file})
        push->setEnabled(!busy || push->hasFocus());
}

// The text is split into the words for the user and the technical details, which get their own
// folded label. Each new result replaces the old details and folds them, so details of an earlier
// failure cannot stay open under a later message.
void ShopServerCard::showResult(const QString &text, const QColor &colour)
{
    const AppError::Worded worded = AppError::worded(text);
    _result->setText(worded.words);
    _result->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    _result->show();
    _details->setText(worded.details);
    _detailsButton->setChecked(false);
    _detailsButton->setVisible(!worded.details.isEmpty());
    // The result shows under the buttons, scrolled into view where the page scrolls.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            // The Details button lies below the result, so scrolling to it when it is shown brings
            // the end of the message into view as well. The cast gives both branches of the
            // condition one pointer type.
            scroll->ensureWidgetVisible(_detailsButton->isVisible() ? static_cast<QWidget *>(_detailsButton) : _result,
                                        0, 24);
            break;
        }
    }
}

// fromFields reports bad input by throwing. That is turned into a red message and an empty
// optional here, so test and use simply return before they become busy.
std::optional<ServerAddress> ShopServerCard::address()
{
    try {
        return ServerAddress::fromFields(_host->text(), _port->text(), _database->text(), _user->text());
    } catch (const AppError &e) {
        showResult(QStringLiteral("❌ ") + AppError::asSentence(e.message()), AppTheme::danger);
        return std::nullopt;
    }
}

void ShopServerCard::test()
{
    if (_busy)
        return;
    const std::optional<ServerAddress> server = address();
    if (!server)
        return;
    setBusy(true);
    showResult(tr("Trying %1…").arg(server->account()), AppTheme::onSurfaceVariant);
    // An offer belongs to the test that made it. It is withdrawn before a new test starts, so the
    // button cannot trust a certificate found at an earlier address.
    _offered.reset();
    _trustNew->hide();
    // The address is captured by value, because the user may edit the fields while the check is
    // running.
    deliver(ShopServer::test(*server, _password->text(), trustFor(*server)), this,
            [this, server = *server](const ServerCheck &check) {
                setBusy(false);
                // Reaching the server is not enough for green: it must also be empty or hold this
                // same shop. A server that answers but holds something else is shown in red.
                const bool good = check.reached
                    && (check.holds == ServerCheck::Holds::Nothing || check.holds == ServerCheck::Holds::ThisShop);
                // A certificate met for the first time is noted without asking. One that differs
                // from a kept certificate is only offered below, and is trusted when the user
                // presses the button.
                if (check.firstCertificate)
                    trustCertificate(server, check.certificate);
                showResult(check.summary(), good ? AppTheme::success : AppTheme::danger);
                if (!check.keptCertificate.isEmpty()) {
                    _offered = std::make_pair(server, check.certificate);
                    _trustNew->show();
                }
            });
}

// With moveData the file's data is copied to the server first; without it the counter just
// switches. Nothing is remembered until the future has succeeded, so after a failure the saved
// address is still the old one.
void ShopServerCard::use(bool moveData)
{
    if (_busy)
        return;
    const std::optional<ServerAddress> server = address();
    if (!server)
        return;
    setBusy(true);
    showResult(moveData ? tr("Copying this shop's data to %1…").arg(server->account())
                        : tr("Connecting to %1…").arg(server->account()),
               AppTheme::onSurfaceVariant);
    deliver(_server.use(*server, _password->text(), moveData, trustFor(*server)), this,
            [this, server = *server, moveData](const QFuture<ServerSwitch> &done) {
                setBusy(false);
                ServerSwitch outcome;
                try {
                    // result() throws again whatever the work threw. The unknown outcome must be
                    // caught first, because the general handler says that nothing was copied,
                    // which cannot be claimed in that case.
                    outcome = done.result();
                } catch (const MoveOutcomeUnknownError &e) {
                    showResult(QStringLiteral("⚠️ ") + e.message(), AppTheme::warning);
                    return;
                } catch (...) {
                    showResult(QStringLiteral("❌ ") + AppError::asSentence(describeCurrentException())
                                   + (moveData ? tr(" Nothing was copied, and this counter still uses its file.")
                                               : tr(" This counter still uses the data it had.")),
                               AppTheme::danger);
                    return;
                }
                // remember comes before the refreshes and showState, which depend on the saved
                // address. The tested certificate can then be dropped, as trustFor now finds the
                // saved one for this address.
                _server.remember(server, {outcome.certificate, _allowPlain->isChecked()});
                _tested.reset();
                _password->clear();
                _container.read(serverFeedProvider).followData();
                _container.rebuildDataHolders();
                showState();
                const QString text = moveData
                    ? tr("✅ This shop's data was copied to %1, checked, and this counter "
                         "now works on it. The file on this computer is unchanged.")
                          .arg(server.account())
                    : tr("✅ This counter now works on the shop server %1.").arg(server.account());
                showResult(text, AppTheme::success);
                emit switched(text);
                // The keyring answers on its own time; one that could not keep the password is said.
                deliver(outcome.keyringNote, this, [this, text](const QString &note) {
                    // The note may arrive after the user has started something else. It is added
                    // only if the success message is still the one shown, so it cannot overwrite a
                    // newer result.
                    if (!note.isEmpty() && result() == text)
                        showResult(text + QStringLiteral("\n⚠️ ") + note, AppTheme::warning);
                });
            });
}

// No address or password is needed for the way back, so the fields are not read and a mistake in
// them does not stand in the way.
void ShopServerCard::useFile()
{
    if (_busy)
        return;
    setBusy(true);
    deliver(_server.useFile(), this, [this](const QFuture<void> &done) {
        setBusy(false);
        try {
            // The future carries no value, so waiting on it serves to throw a stored exception
            // again here, where it can be shown.
            QFuture<void>(done).waitForFinished();
        } catch (...) {
            showResult(QStringLiteral("❌ ") + AppError::asSentence(describeCurrentException()), AppTheme::danger);
            return;
        }
        _server.rememberFile();
        _container.read(serverFeedProvider).followData();
        _container.rebuildDataHolders();
        showState();
        const QString text = tr("✅ This counter now keeps the shop's data in the file on this computer. The "
                                "server's data is unchanged.");
        showResult(text, AppTheme::success);
        emit switched(text);
    });
}
