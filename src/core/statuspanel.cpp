/*
 * Lays out the status panel's four LcdDisplay widgets in a two-by-two grid. They are named LCD1 to
 * LCD4 and all share one cell geometry. Status-line writes go only to LCD1, while each colour
 * setter applies to all four displays.
 */
#include "core/statuspanel.h"

#include "controls/lcddisplay.h"

#include <QGridLayout>

namespace {
constexpr int kColumns = 34;
}

StatusPanel::StatusPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusPanel"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        m_lcd[i] = new LcdDisplay(this);
        m_lcd[i]->setObjectName(QStringLiteral("LCD%1").arg(i + 1));
        // One character size across the panel, wide enough for the longest readout
        // (" Samples:44100 Bits:16 Channels:2" and the autostop summary).
        m_lcd[i]->setGeometryInCells(4, kColumns);
    }
    m_lcd[0]->setToolTip(QStringLiteral("Status Window"));
    m_lcd[0]->setAccessibleName(QStringLiteral("Status Window"));
    // Grid order: m_lcd[0] top left, [1] top right, [2] bottom left, [3] bottom right.
    layout->addWidget(m_lcd[0], 0, 0);
    layout->addWidget(m_lcd[1], 0, 1);
    layout->addWidget(m_lcd[2], 1, 0);
    layout->addWidget(m_lcd[3], 1, 1);
}

void StatusPanel::statusLine(int line, const QString &text, int rate)
{
    // The line's effect is set again before each write, so the line always animates at this call's
    // rate, whatever a previous call set.
    m_lcd[0]->ConfigureLineEffect(line, 4, rate, false, false, 0);
    m_lcd[0]->WriteLineAnimated(line, text);
}

void StatusPanel::setAllBacklightColor(quint32 color)
{
    for (LcdDisplay *lcd : m_lcd)
        lcd->setBacklightColor(color);
}

void StatusPanel::setAllUnlitColor(quint32 color)
{
    for (LcdDisplay *lcd : m_lcd)
        lcd->setUnlitColor(color);
}

void StatusPanel::setAllLitColor(quint32 color)
{
    for (LcdDisplay *lcd : m_lcd)
        lcd->setLitColor(color);
}
