#pragma once

#include <QWidget>

class LcdDisplay;

// The main window's status panel: four LCD displays.
// LCD1: recorder status (line 2) and prompt (line 3); LCD2: time/size and format readouts;
// LCD3: autosave and autostop summary; LCD4: timed record and output format summary.
class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    LcdDisplay *LCD1() const { return m_lcd[0]; }
    LcdDisplay *LCD2() const { return m_lcd[1]; }
    LcdDisplay *LCD3() const { return m_lcd[2]; }
    LcdDisplay *LCD4() const { return m_lcd[3]; }
    LcdDisplay *display(int index) const { return m_lcd[index]; }

    // A status line write on LCD1: ConfigureLineEffect(line, 4, rate, false, false, 0) then
    // WriteLineAnimated(line, text).
    void statusLine(int line, const QString &text, int rate = 100);

    // The same three colours on all four displays.
    void setAllBacklightColor(quint32 color);
    void setAllUnlitColor(quint32 color);
    void setAllLitColor(quint32 color);

private:
    LcdDisplay *m_lcd[4];
};
