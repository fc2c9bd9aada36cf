#pragma once

#include "core/database/pg_connection.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The relay and the stand-in servers speak plain text: a counter pointed at them must be let
// use a server without TLS.
inline const ServerTrust kPlainAllowed{{}, true};

// A TCP socket listening on a free port of the loopback; the port chosen goes to `port`.
// Throws std::runtime_error when it cannot listen.
int listenOnLoopback(int &port);

// A TCP relay on the loopback in front of a server, for the moments no test can otherwise
// make: once armed, it lets a COMMIT through to the server, takes the server's answer and
// cuts the connection instead of passing it on. The server has committed; the client only
// knows its connection broke. Later connections are relayed whole, or refused. Or it goes
// silent. Plain text only: point a client at it with sslmode=disable.
class CuttingProxy
{
public:
    explicit CuttingProxy(int targetPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy &) = delete;
    CuttingProxy &operator=(const CuttingProxy &) = delete;

    int port() const { return _port; }
    // With staysDown, every connection after the cut is refused at once, as by a server gone.
    // With passing, that many COMMITs go through whole before the one that is cut.
    void armCommitCut(bool staysDown = false, int passing = 0)
    {
        _staysDown = staysDown;
        _passing = passing;
        _armed = true;
    }
    // From now on what either side sends is taken and dropped, as by a server or a line gone
    // silent: the client's own system still acknowledges what it sends.
    void swallow() { _swallowing = true; }
    // Whether a committed answer was held back and the connection cut.
    bool hasCut() const { return _cut; }
    // The URI through the relay: the given one with this port and TLS off.
    QString through(const QString &uri) const;

private:
    void acceptLoop();
    void relay(int client);

    int _targetPort;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false}, _armed{false}, _cut{false}, _staysDown{false}, _swallowing{false};
    std::atomic<int> _passing{0};
    std::thread _acceptor;
    std::mutex _mutex;
    std::vector<std::thread> _relays;
    std::vector<int> _sockets; // every socket open, closed at the end
};
