#pragma once

#include <QWidget>

class LcdDisplay;
class QFrame;
class QLabel;
class QVBoxLayout;

// The "Status:" box of the post-save windows: status lines on a rectangle painted like the main
// status display, in the backlight and lit colours LCD1 has when the box is made or when
// readColors() is called.
class StatusBox : public QWidget
{
    Q_OBJECT
public:
    // lcd1 may be null: the box then uses LCD1's factory colours. It must outlive the box.
    explicit StatusBox(const LcdDisplay *lcd1, QWidget *parent = nullptr);

    // Takes LCD1's colours as they are now.
    void readColors();

    // Adds a status line (a label named objectName) at the bottom of the box.
    QLabel *addLine(const QString &objectName, const QString &text);

    QFrame *panel() const { return m_panel; }
    quint32 backlightColor() const { return m_backlight; }
    quint32 litColor() const { return m_lit; }

private:
    const LcdDisplay *m_lcd1;
    QFrame *m_panel;
    QVBoxLayout *m_lines;
    quint32 m_backlight;
    quint32 m_lit;
};
