/*
 * Keeps the texts of five screenshot windows in one table, indexed by the Shot enum, and holds at
 * most one open window per shot. show builds a ScreenshotWindow on first request, names it from
 * the table and makes it a window of the owner. Because each window deletes itself when closed,
 * its QPointer slot then reads null and the next show builds a new one.
 */
#include "wizards/screenshotwindows.h"

#include "wizards/screenshotwindow.h"

#include <QWidget>

namespace {

// One table row: object name, window title, picture resource path and explanation, each turned
// into a QString with fromLatin1.
struct ShotText {
    const char *objectName;
    const char *title;
    const char *picture;
    const char *explanation;
};

// In the order of ScreenshotWindows::Shot.
constexpr ShotText kShots[] = {
    {"screenshotMicrophoneSource", "Recording Source Screenshot", ":/screenshots/source-microphone.png",
     "The recording source is shown above. Please ensure your Microphone channels checkbox is checked as "
     "shown. "},
    {"screenshotMicrophoneProperties", "Recording Properties Screenshot",
     ":/screenshots/properties-microphone.png",
     "The panel above shows the available recording channels. Please ensure the 'Recording' option is "
     "selected and that the Microphone option is checked in the bottom window. Please note: You may have "
     "different options available from those shown. "},
    {"screenshotLevels", "Recording Levels Screenshot", ":/screenshots/levels.png",
     "If your recording source is configured correctly, you should see the recording levels moving at the "
     "top right of the main Vorlin interface ( Shown Above )"},
    {"screenshotMixSource", "Recording Source Screenshot", ":/screenshots/source-mix.png",
     "The recording source is shown above. Please ensure your Wave Out Mix ( or your equivalent ) channels "
     "checkbox is checked."},
    {"screenshotMixProperties", "Recording Properties Screenshot", ":/screenshots/properties-mix.png",
     "The panel above shows the available recording channels. Please ensure the 'Recording' option is "
     "selected and that the Wave Out Mix ( or your equivalent ) option is checked in the bottom window. "
     "Please note: You may have different options available from those shown. "},
};
// The table length must equal ShotCount, which also sizes m_windows; a missing or extra row stops
// the build.
static_assert(std::size(kShots) == ScreenshotWindows::ShotCount);

const ShotText &textOf(ScreenshotWindows::Shot shot)
{
    // The enum's values 0 to 4 index the table directly, so the rows must stay in the enum's
    // order.
    return kShots[size_t(shot)];
}

} // namespace

ScreenshotWindows::ScreenshotWindows(QWidget *owner, QObject *parent) : QObject(parent), m_owner(owner) {}

QString ScreenshotWindows::title(Shot shot)
{
    return QString::fromLatin1(textOf(shot).title);
}

QString ScreenshotWindows::explanation(Shot shot)
{
    return QString::fromLatin1(textOf(shot).explanation);
}

QString ScreenshotWindows::picture(Shot shot)
{
    return QString::fromLatin1(textOf(shot).picture);
}

ScreenshotWindow *ScreenshotWindows::show(Shot shot)
{
    // A reference into the array, so a newly built window is stored in the same slot that was just
    // tested.
    QPointer<ScreenshotWindow> &window = m_windows[size_t(shot)];
    if (!window) {
        window = new ScreenshotWindow(title(shot), picture(shot), explanation(shot), m_owner);
        window->setObjectName(QString::fromLatin1(textOf(shot).objectName));
    }
    // For a window that is already open, these three calls only bring it forward; nothing is
    // rebuilt.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

ScreenshotWindow *ScreenshotWindows::window(Shot shot) const
{
    // Null when the shot was never shown, and again once its window closed, since QPointer clears
    // itself when the window is deleted.
    return m_windows[size_t(shot)];
}
