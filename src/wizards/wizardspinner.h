#pragma once

#include <QWidget>

class QToolButton;

// The spinner beside a wizard's number field: an up and a down arrow that move a value within
// its range by the current step. It writes nothing itself; valueChanged tells the field.
// Up and Down (and Page Up / Page Down) move it from the keyboard.
class WizardSpinner : public QWidget
{
    Q_OBJECT
public:
    WizardSpinner(int minimum, int maximum, const QString &accessibleName, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int step() const { return m_step; }
    void setStep(int step);
    // Clamped into the range; valueChanged only when the value changed.
    void setValue(int value);
    void stepUp();
    void stepDown();

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_min;
    int m_max;
    int m_value;
    int m_step = 1;
    QToolButton *m_up;
    QToolButton *m_down;
};
