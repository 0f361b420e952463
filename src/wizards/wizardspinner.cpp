/*
 * Holds an integer between a fixed minimum and maximum and moves it by a step that is at least 1.
 * Each arrow click, Up/Page Up or Down/Page Down key, and setValue call goes through setValue.
 * setValue clamps the value and emits valueChanged only when the stored value actually moves.
 */
#include "wizards/wizardspinner.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

WizardSpinner::WizardSpinner(int minimum, int maximum, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_min(minimum), m_max(maximum), m_value(minimum), m_up(new QToolButton(this)),
      m_down(new QToolButton(this))
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(accessibleName + QStringLiteral(" up"));
    m_down->setAccessibleName(accessibleName + QStringLiteral(" down"));
    m_up->setToolTip(m_up->accessibleName());
    m_down->setToolTip(m_down->accessibleName());
    // Held down, an arrow keeps counting, as a spinner does.
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // The two 12-pixel-high arrows stacked with no spacing make the control 24 pixels tall.
        b->setFixedSize(18, 12);
        // Only the spinner itself takes focus, so arrow keys reach its keyPressEvent and not a
        // button.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &WizardSpinner::stepUp);
    connect(m_down, &QToolButton::clicked, this, &WizardSpinner::stepDown);
}

void WizardSpinner::setStep(int step)
{
    // A step of 0 or below becomes 1, so a step always moves the value unless it is already at a
    // bound.
    m_step = std::max(1, step);
}

void WizardSpinner::setValue(int value)
{
    // With range 0..59, value 58 and step 5, stepUp asks for 63 and gets 59. A further step clamps
    // to 59 again and emits nothing.
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void WizardSpinner::stepUp()
{
    setValue(m_value + m_step);
}

void WizardSpinner::stepDown()
{
    setValue(m_value - m_step);
}

void WizardSpinner::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        stepUp();
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        stepDown();
        break;
    default:
        // Other keys, Tab among them, go to the base class, which ignores them so they reach the
        // parent.
        QWidget::keyPressEvent(event);
    }
}
