#include "core/platform/single_instance.h"

#include "core/platform/replace_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// The listening name of a folder's copy: short, and the same for every spelling of the path.
QString serverName(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("quillmart-") + QString::fromLatin1(digest.toHex().left(16));
}

const QByteArray kWake = "wake\n";

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , _name(serverName(folder))
    , _lock(QDir(folder).filePath(lockFileName()))
{
    makePrivateFolder(folder);
    // A lock left by a copy that was killed names a process that is gone: it is taken over.
    _lock.setStaleLockTime(0);
    _primary = _lock.tryLock(0);
    if (!_primary) {
        // Held by the running copy; anything else leaves it unknown, and unknown is not first.
        if (_lock.error() != QLockFile::LockFailedError) {
            const QString lockFile = QDir::toNativeSeparators(QDir(folder).filePath(lockFileName()));
            _lockProblem = _lock.error() == QLockFile::PermissionError
                ? QObject::tr("The lock file %1 cannot be made: this user may not write in that folder.").arg(lockFile)
                : QObject::tr("The lock file %1 cannot be made or read: the disk may be full or failing.")
                      .arg(lockFile);
        }
        return;
    }
    _server = new QLocalServer(this);
    QLocalServer::removeServer(_name); // a socket file a killed copy left behind
    if (!_server->listen(_name))
        return; // later starts then say the program is open instead of waking it
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(kWake.trimmed()))
                    emit wakeRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::wakeRunningCopy(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kWake);
    return socket.waitForBytesWritten(timeoutMs);
}
