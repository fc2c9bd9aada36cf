/*
 * One thread takes clients in turn, reads the startup packet of each, answers with an error and
 * closes the connection. The first four bytes of a packet give its length and the next four tell
 * an SSL request from a login. The listener is closed only after the thread has ended, so serve()
 * never accepts on a closed descriptor.
 */
#include "support/refusing_server.h"

#include "support/cutting_proxy.h"

#include <QByteArray>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads exactly `size` bytes, waiting at most a second for each part.
bool readExactly(int socket, char *into, int size)
{
    while (size > 0) {
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, 1000) <= 0)
            return false;
        const ssize_t got = ::recv(socket, into, size_t(size), 0);
        if (got <= 0)
            return false;
        into += got;
        size -= int(got);
    }
    return true;
}

// A startup packet: its length (itself included) first, then its body.
bool readPacket(int socket, QByteArray &body)
{
    char length[4];
    if (!readExactly(socket, length, 4))
        return false;
    const qint32 size = qFromBigEndian<qint32>(length);
    // The length counts its own four bytes and a four-byte code must follow, so 8 is the least,
    // leaving a body of 4 that serve() can read as a number.
    if (size < 8 || size > 10000)
        return false;
    body.resize(size - 4);
    return readExactly(socket, body.data(), int(body.size()));
}

} // namespace

RefusingServer::RefusingServer()
{
    _listener = listenOnLoopback(_port);
    _thread = std::thread([this] { serve(); });
}

RefusingServer::~RefusingServer()
{
    _stopping = true;
    ::shutdown(_listener, SHUT_RDWR);
    _thread.join();
    ::close(_listener);
}

void RefusingServer::serve()
{
    static constexpr qint32 kSslRequest = 80877103;
    while (!_stopping) {
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray body;
        bool ok = readPacket(client, body);
        if (ok && qFromBigEndian<qint32>(body.constData()) == kSslRequest) {
            // After the N the client sends its real startup packet on the same connection, and
            // that one counts as the login.
            ok = ::send(client, "N", 1, MSG_NOSIGNAL) == 1 && readPacket(client, body);
        }
        if (ok) {
            ++_logins;
            QByteArray fields;
            for (const char *field :
                 {"SFATAL", "VFATAL", "C28P01", "Mpassword authentication failed for user \"shop\""})
                fields.append(field).append('\0');
            fields.append('\0');
            QByteArray reply("E");
            char size[4];
            // The length counts itself but not the E before it: 70 bytes of fields give 74, in a
            // reply of 75.
            qToBigEndian<qint32>(qint32(fields.size() + 4), size);
            reply.append(size, 4).append(fields);
            ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        }
        ::close(client);
    }
}
