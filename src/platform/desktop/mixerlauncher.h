#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QUrl;

// Starts the desktop's mixer (pavucontrol) on its input-devices tab, the Linux form of the
// recording mixer. A mixer that cannot be started, or that starts and exits with an error within
// WatchMs (no display, a broken toolkit), is reported through failed(); the UI never waits for it.
// A mixer that outlives the watch runs on by itself: neither this object nor Vorlin's exit ends it.
class MixerLauncher : public QObject
{
    Q_OBJECT
public:
    static constexpr int WatchMs = 1000;

    explicit MixerLauncher(QObject *parent = nullptr);
    // Mixers still running are left running (and are still reaped when they end).
    ~MixerLauncher() override;

    static QString program();
    static QStringList arguments();

    // Where a user of this system gets the mixer: the distribution's package page for pavucontrol,
    // chosen from the os-release text (ID, then ID_LIKE), else the mixer's own home page.
    static QUrl installPage(const QString &osRelease);
    static QUrl installPage();

    // Starts a mixer and returns at once; failed() follows when it does not come up.
    void launch();

public slots:
    // Ends the watch of every mixer started so far: an exit from now on is not a failure. The watch
    // timers call it per mixer after WatchMs.
    void endWatches();

signals:
    void failed();
};
