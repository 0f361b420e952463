/*
 * Builds a titled, framed panel whose background and text colours come from LCD1, converted by
 * colorFromBgr; callers stack status lines in it with addLine. The fields start with fallback
 * colours, which stay in use whenever lcd1 is null.
 */
#include "windows/statusbox.h"

#include "controls/lcddisplay.h"
#include "platform/bgrcolor.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

StatusBox::StatusBox(const LcdDisplay *lcd1, QWidget *parent)
    : QWidget(parent), m_lcd1(lcd1), m_panel(new QFrame(this)), m_lines(new QVBoxLayout(m_panel)),
      m_backlight(0xE2FDFE), m_lit(0x0F0F0F)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Status:"), this);
    title->setObjectName(QStringLiteral("StatusTitle"));
    layout->addWidget(title);
    layout->addWidget(m_panel);

    m_panel->setObjectName(QStringLiteral("StatusPanelBox"));
    m_panel->setFrameShape(QFrame::Box);
    // Without auto-fill the frame would not paint its palette's Window colour, and the backlight
    // colour would not show.
    m_panel->setAutoFillBackground(true);
    m_lines->setContentsMargins(10, 8, 10, 8);
    m_lines->setSpacing(4);
    readColors();
}

void StatusBox::readColors()
{
    // With no lcd1, the stored colours are kept as they are, yet the palette is still applied, so
    // a null lcd1 gets the fallback colours.
    if (m_lcd1) {
        m_backlight = m_lcd1->BacklightColor();
        m_lit = m_lcd1->LitColor();
    }
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, colorFromBgr(m_backlight));
    pal.setColor(QPalette::WindowText, colorFromBgr(m_lit));
    m_panel->setPalette(pal);
}

QLabel *StatusBox::addLine(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, m_panel);
    label->setObjectName(objectName);
    // The accessible name is the text given at creation; a later setText on the returned label
    // does not change it.
    label->setAccessibleName(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    m_lines->addWidget(label);
    return label;
}
