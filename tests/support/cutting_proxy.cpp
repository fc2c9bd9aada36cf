/*
 * Relays TCP connections between a client and a server on the loopback, and can break the line at
 * the worst moment: after a COMMIT has gone to the server and before its answer reaches the
 * client. One thread accepts, and each client it takes on gets a relay thread that copies bytes
 * both ways. Sockets and threads are collected under _mutex and given back in the destructor.
 */
#include "support/cutting_proxy.h"

#include <QByteArray>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

bool sendAll(int socket, const char *data, ssize_t size)
{
    while (size > 0) {
        // send() may take just a part, hence the loop. MSG_NOSIGNAL turns a closed peer into an
        // error instead of a SIGPIPE, which by default ends the program.
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

// Port 0 in the zeroed address lets the kernel choose a free port, which getsockname() then reads
// back. The caller owns the returned socket.
int listenOnLoopback(int &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error("could not listen on the loopback");
    }
    port = ntohs(address.sin_port);
    return listener;
}

CuttingProxy::CuttingProxy(int targetPort)
    : _targetPort(targetPort)
{
    _listener = listenOnLoopback(_port);
    _acceptor = std::thread([this] { acceptLoop(); });
}

CuttingProxy::~CuttingProxy()
{
    _stopping = true;
    ::shutdown(_listener, SHUT_RDWR);
    _acceptor.join(); // no relay starts after this
    {
        std::lock_guard lock(_mutex);
        for (int socket : _sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread &relay : _relays)
        relay.join();
    ::close(_listener);
    // Closed only after the joins: a number closed earlier could be reused while a relay still
    // polls it.
    for (int socket : _sockets)
        ::close(socket);
}

QString CuttingProxy::through(const QString &uri) const
{
    QUrl url(uri);
    url.setPort(_port);
    QUrlQuery query(url);
    // The relay searches the passing bytes for COMMIT, which works only on an unencrypted
    // connection.
    query.addQueryItem(QStringLiteral("sslmode"), QStringLiteral("disable"));
    url.setQuery(query);
    return url.toString();
}

void CuttingProxy::acceptLoop()
{
    while (!_stopping) {
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0)
            return;
        if (_cut && _staysDown) {
            ::close(client);
            continue;
        }
        std::lock_guard lock(_mutex);
        _sockets.push_back(client);
        _relays.emplace_back([this, client] { relay(client); });
    }
}

void CuttingProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    {
        std::lock_guard lock(_mutex);
        _sockets.push_back(server);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(_targetPort));
    if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return;
    bool committing = false;
    pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    // Woken every 100 ms to see whether the relay is being stopped.
    while (!_stopping) {
        const int ready = ::poll(both, 2, 100);
        if (ready < 0)
            return;
        for (int side = 0; side < 2; ++side) {
            if (!(both[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(both[side].fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            const bool fromClient = side == 0;
            // Bytes are read and dropped but the line stays open, so both sides meet silence
            // rather than a closed connection.
            if (_swallowing)
                continue;
            // fetch_sub() returns the count before the step: with _passing at 2, the first two
            // COMMITs see 2 and 1 and go through, and the third sees 0 and has its answer cut off.
            if (fromClient && _armed && QByteArray::fromRawData(buffer, got).contains("COMMIT"))
                committing = _passing.fetch_sub(1) <= 0;
            if (!fromClient && committing) {
                // The server's answer to the COMMIT: held back, and the line cut.
                _armed = false;
                _cut = true;
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
            if (!sendAll(fromClient ? server : client, buffer, got))
                return;
        }
    }
}
