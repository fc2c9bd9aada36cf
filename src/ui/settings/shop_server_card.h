#pragma once

#include "services/shop_server.h"

#include <QFrame>

class ProviderContainer;
class QCheckBox;
class QLabel;
class QToolButton;
class QLineEdit;
class QPushButton;

// "Shop server": where this counter keeps the shop's data. The address of a PostgreSQL
// server (host, port, database, user) and its password, kept in the desktop keyring; a test
// of it; the switch to it, with or without moving this counter's file into it first; and
// the way back to the file on this computer.
class ShopServerCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShopServerCard)

public:
    explicit ShopServerCard(ProviderContainer &container, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }
    QString result() const;

signals:
    // What a switch came to, for the page's messages.
    void switched(const QString &message);

private:
    // The address in the fields, or an empty one with the cause shown.
    std::optional<ServerAddress> address();
    // What is trusted of the server at the address: its kept certificate (the saved server's,
    // or the one a test of this address found), and the box for unencrypted connections.
    ServerTrust trustFor(const ServerAddress &address) const;
    // The certificate to trust from now on for the address in the fields.
    void trustCertificate(const ServerAddress &address, const QString &certificate);
    void follow(const QFuture<void> &trusted);
    void test();
    void use(bool moveData);
    void useFile();
    void showState();
    void setBusy(bool busy);
    void showResult(const QString &text, const QColor &colour);

    ProviderContainer &_container;
    ShopServer &_server;
    QLabel *_state;
    QLineEdit *_host, *_port, *_database, *_user, *_password;
    QPushButton *_test, *_use, *_move, *_file;
    QCheckBox *_allowPlain;
    QLabel *_plainWarning;
    QPushButton *_trustNew;
    // A certificate found by a test of an address that is not the saved one, and the one a test
    // found in place of the trusted one.
    std::optional<std::pair<ServerAddress, QString>> _tested, _offered;
    QLabel *_result;
    QToolButton *_detailsButton;
    QLabel *_details;
    bool _busy = false;
};
