#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class QWidget;
class ScreenshotWindow;

// The source wizard's five screenshot windows. Each lives apart from the wizard, until its own
// "Close This Window" or close box; asked for again while open, the same window comes forward.
class ScreenshotWindows : public QObject
{
    Q_OBJECT
public:
    enum class Shot { MicrophoneSource, MicrophoneProperties, Levels, MixSource, MixProperties };
    static constexpr int ShotCount = 5;

    // The windows are made as windows of owner (so they close with it at the end).
    explicit ScreenshotWindows(QWidget *owner, QObject *parent = nullptr);

    static QString title(Shot shot);
    static QString explanation(Shot shot);
    static QString picture(Shot shot);

    // Shows the window of shot modeless, or brings the open one forward.
    ScreenshotWindow *show(Shot shot);
    // The open window of shot, or null.
    ScreenshotWindow *window(Shot shot) const;

private:
    QWidget *m_owner;
    std::array<QPointer<ScreenshotWindow>, ShotCount> m_windows;
};
