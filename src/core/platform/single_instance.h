#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per data folder. The first start holds a lock file in the
// folder and listens for later starts; a later start finds the lock held, asks the running
// copy to come forward, and ends without touching the data.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the folder's running copy.
    bool isPrimary() const { return _primary; }
    // Why it cannot be told whether another copy runs (the lock could not be made or read: a
    // full disk, a folder that cannot be written); empty when it can. The data must not be
    // opened then: two copies writing one file would lose sales.
    QString lockProblem() const { return _lockProblem; }
    // From a later start: asks the running copy to show its window; true when it answered.
    bool wakeRunningCopy(int timeoutMs = 3000) const;

    static QString lockFileName() { return QStringLiteral("quillmart.lock"); }

signals:
    // A later start asked this copy to come forward.
    void wakeRequested();

private:
    QString _name;
    QLockFile _lock;
    bool _primary = false;
    QString _lockProblem;
    QLocalServer *_server = nullptr;
};
