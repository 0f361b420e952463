/*
 * Builds the conversion window over a ConversionStatus and keeps it in step. Every changed signal
 * runs refresh(), which copies the status's four text lines, file location, progress and time-left
 * estimate into the widgets; closeRequested closes the window. The status box holds six labels,
 * and the last two start hidden. The progress bar and the row of file buttons come from the base
 * layout. The showModal functions create the window, run its modal loop and delete it.
 */
#include "windows/form1.h"

#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "core/takepaths.h"
#include "platform/desktop/desktopservices.h"
#include "windows/statusbox.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

Form1::Form1(ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
             const LcdDisplay *lcd1, QWidget *parent)
    : ButtonClosedDialog(parent), m_status(status), m_paths(paths), m_desktop(desktop),
      m_box(new StatusBox(lcd1, this))
{
    setObjectName(QStringLiteral("Form1"));
    setModal(true);

    const char *const names[4] = {"Label8", "Label1", "Label2", "Label3"};
    for (int i = 0; i < 4; ++i) {
        m_label[i] = m_box->addLine(QString::fromLatin1(names[i]), {});
        // Lines 3 and 4 keep their room while hidden, so the window does not jump when they appear.
        QSizePolicy policy = m_label[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_label[i]->setSizePolicy(policy);
    }
    // Only the third line wraps, and refresh() resizes the window to fit it.
    m_label[2]->setWordWrap(true);
    // The MP3's path is kept out of sight, as the window has always done.
    m_label4 = m_box->addLine(QStringLiteral("Label4"), QStringLiteral("File Location: "));
    m_label5 = m_box->addLine(QStringLiteral("Label5"), {});
    m_label4->hide();
    m_label5->hide();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setAccessibleName(QStringLiteral("Conversion progress"));
    m_progress->setRange(0, 100);

    // The status box sits above the progress bar. The names map listen to XpBs2, open location to
    // XpBs3 and close to XpBs1. The lambdas read LastMp3Path and LastMp3Dir at click time, so they
    // see an MP3 written after the window opened. Without paths both return empty, and the clicks
    // do nothing.
    const FileButtons buttons = layOutWithFileButtons(
        {m_box, m_progress}, {"XpBs2", "XpBs3", "XpBs1"}, m_desktop,
        [this] { return m_paths ? m_paths->LastMp3Path : QString(); },
        [this] { return m_paths ? m_paths->LastMp3Dir : QString(); });
    m_listen = buttons.listen;
    m_openLocation = buttons.openLocation;
    m_close = buttons.close;
    connect(m_status, &ConversionStatus::changed, this, &Form1::refresh);
    connect(m_status, &ConversionStatus::closeRequested, this, &ButtonClosedDialog::closeWindow);
    // The window starts with the status as it is now, rather than waiting for the next changed
    // signal.
    refresh();
}

void Form1::refresh()
{
    for (int i = 0; i < 4; ++i) {
        // lineText() and isLineVisible() count lines from 1, while m_label counts from 0.
        const QString text = m_status->lineText(i + 1);
        m_label[i]->setText(text);
        m_label[i]->setAccessibleName(text);
        m_label[i]->setVisible(m_status->isLineVisible(i + 1));
    }
    m_label5->setText(m_status->fileLocation());
    m_label5->setAccessibleName(m_status->fileLocation());
    m_progress->setValue(m_status->progress());
    // The encoder's own estimate of the time left, while it has one.
    const QString left = m_status->timeLeft();
    // %p is replaced by the percentage. At 42 with the estimate "1:30", the bar shows "42% – 1:30
    // left"; at 100, or with no estimate, it shows only "42%".
    m_progress->setFormat(left.isEmpty() || m_status->progress() >= 100
                              ? QStringLiteral("%p%")
                              : QStringLiteral("%p% \u2013 %1 left").arg(left));
    m_listen->setEnabled(m_status->areFileButtonsEnabled());
    m_openLocation->setEnabled(m_status->areFileButtonsEnabled());
    // The window is only resized while it is shown; before that, showEvent centres it after
    // adjusting its size.
    if (isVisible()) {
        // A long error line wraps: grow or shrink around the same centre.
        const QPoint centre = geometry().center();
        layout()->activate();
        // totalHeightForWidth() gives the height the wrapped labels need at the current width. A
        // result that is not positive, such as -1 when the layout has no height-for-width, leaves
        // the size alone.
        const int height = layout()->totalHeightForWidth(width());
        if (height > 0)
            resize(width(), height);
        // Resizing keeps the top-left corner fixed. For example, a centre at (500, 300) becomes
        // (500, 320) after the window grows by 40 pixels, and moving by (0, -20) puts it back.
        move(pos() + centre - geometry().center());
    }
}

void Form1::showModal(ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
                      const LcdDisplay *lcd1, QWidget *owner)
{
    showModalWithClickSounds(status, paths, desktop, lcd1, owner, nullptr);
}

void Form1::showModalWithClickSounds(ConversionStatus *status, const TakePaths *paths,
                                     DesktopServices *desktop, const LcdDisplay *lcd1, QWidget *owner,
                                     SoundPlayer *buttonSounds)
{
    // Guarded: the owner may be destroyed while the modal loop runs, taking the window with it.
    QPointer<Form1> window = new Form1(status, paths, desktop, lcd1, owner);
    SkinnedButton::setSoundPlayer(window, buttonSounds);
    window->exec();
    // If the owner already destroyed the window, the QPointer is null and deleting null does
    // nothing, so the window is never deleted twice.
    delete window;
}
