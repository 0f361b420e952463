#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C in a terminal, the terminal closed)
// into a Qt signal delivered on the UI thread, so that Vorlin can shut down in order instead of
// dying mid-write. A signal that was ignored when Vorlin started (nohup) is left ignored.
class UnixSignals : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
    QList<int> m_installed;
};
