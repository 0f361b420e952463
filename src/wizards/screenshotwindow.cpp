/*
 * Builds a top-level window that deletes itself on close and stacks a framed picture, a wrapping
 * plain-text explanation and a centred "Close This Window" button. The fixed-size layout
 * constraint keeps the window at exactly the size those three need, so it cannot be resized.
 */
#include "wizards/screenshotwindow.h"

#include "controls/chameleonbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ScreenshotWindow::ScreenshotWindow(const QString &title, const QString &picture, const QString &explanation,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), m_picture(new QLabel(this)), m_explanation(new QLabel(explanation, this))
{
    // Deleting on close is what turns the QPointer held by ScreenshotWindows null, so asking for
    // the same shot again builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setPixmap(QPixmap(picture));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);

    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setTextFormat(Qt::PlainText);
    // As wide as the picture, and as tall as the text needs at that width: it wraps under it.
    const int width = qMax(m_picture->pixmap().width(), 360);
    // For a 200-pixel picture the text still gets 360 pixels. A picture that fails to load gives a
    // null pixmap of width 0, which also yields 360.
    m_explanation->setFixedWidth(width);
    // heightForWidth gives the wrapped text's height at that fixed width, so with the fixed-size
    // layout no line of the explanation is cut off.
    m_explanation->setMinimumHeight(m_explanation->heightForWidth(width));

    auto *close = new chameleonButton(QStringLiteral("Close This Window"), 3, 1, this);
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setAccessibleName(QStringLiteral("Close This Window"));
    close->setMinimumHeight(25);
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_explanation);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString ScreenshotWindow::explanation() const
{
    return m_explanation->text();
}

bool ScreenshotWindow::hasPicture() const
{
    // A QPixmap built from a path it cannot load is null, so this is false when the resource is
    // missing.
    return !m_picture->pixmap().isNull();
}
