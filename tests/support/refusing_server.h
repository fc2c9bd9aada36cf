#pragma once

#include <atomic>
#include <thread>

// A stand-in for a shop server on the loopback that answers every login with PostgreSQL's
// "password authentication failed" (SQLSTATE 28P01), and counts the logins tried. Plain text:
// point a client at it with sslmode=disable (an SSL request is declined).
class RefusingServer
{
public:
    RefusingServer();
    ~RefusingServer();
    RefusingServer(const RefusingServer &) = delete;
    RefusingServer &operator=(const RefusingServer &) = delete;

    int port() const { return _port; }
    int logins() const { return _logins.load(); }

private:
    void serve();

    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _logins{0};
    std::thread _thread;
};
