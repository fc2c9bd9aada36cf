#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

// Tells a barcode scanner from a person at the keyboard. A scanner acts as a keyboard that
// types a code's characters a few milliseconds apart and ends with Enter; a person's keys
// come far slower. Keys go where they were typed as always; when Enter ends a burst of
// enough characters typed at a scanner's speed, and the burst is a code (isCode says so),
// it is a scan: the field it went into gets back the text it had before, and the Enter goes
// no further.
class ScanReader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanReader)

public:
    // The longest gap between a scanner's keys, and the fewest characters of a code.
    static constexpr qint64 kScannerGapMs = 35;
    static constexpr int kShortestCode = 4;

    // Watches the keys sent to `scope` and the widgets in it, timed by `nowMs`.
    ScanReader(QWidget *scope, std::function<qint64()> nowMs, std::function<bool(const QString &)> isCode,
               QObject *parent = nullptr);
    ~ScanReader() override;

    // Watching starts and stops with the page's showing.
    void setActive(bool active);

signals:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inScope(QObject *watched) const;

    QWidget *_scope;
    std::function<qint64()> _nowMs;
    std::function<bool(const QString &)> _isCode;
    QString _burst;
    qint64 _lastKeyMs = 0;
    // The field the burst went into, and its text and cursor before it.
    QPointer<QLineEdit> _field;
    QString _fieldText;
    int _fieldCursor = 0;
    bool _active = false;
};
