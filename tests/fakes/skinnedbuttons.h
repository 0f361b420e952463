#pragma once

#include "controls/chameleonbutton.h"
#include "controls/xpbs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// What a window's push buttons must be: each one of the two skinned buttons with the look its
// window uses, named for assistive tools, and usable from the keyboard with a visible focus mark.
namespace SkinnedButtons {

// The look one button must have: an XpBs in ButtonStyle `style`, or a chameleonButton of
// ButtonType `type` in ColorScheme `scheme`.
struct Look {
    bool chameleon = false;
    int style = 3;
    int type = 3;
    int scheme = 1;
    static Look xpbs(int style) { return {false, style, 0, 0}; }
    static Look chameleonLook(int type, int scheme) { return {true, 0, type, scheme}; }
};

// The push buttons of window: every QAbstractButton that is not a tick, a choice, or a tool
// button Qt's own controls make (tab scroll arrows and the like).
inline QList<QAbstractButton *> pushButtons(QWidget *window)
{
    QList<QAbstractButton *> found;
    const QList<QAbstractButton *> all = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : all) {
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || qobject_cast<QToolButton *>(b))
            continue;
        found << b;
    }
    return found;
}

// Checks every push button of window against the look it should have: `usual` unless `special`
// names its object name. Buttons hidden at the time are checked too (they show on other pages).
inline void verify(QWidget *window, const Look &usual, const QMap<QString, Look> &special = {})
{
    const QList<QAbstractButton *> buttons = pushButtons(window);
    QVERIFY(!buttons.isEmpty());
    for (QAbstractButton *b : buttons) {
        const QString name = b->objectName();
        QVERIFY2(!qobject_cast<QPushButton *>(b),
                 qPrintable(name + QStringLiteral(" is a plain push button")));
        QVERIFY2(!b->accessibleName().isEmpty(),
                 qPrintable(name + QStringLiteral(" has no accessible name")));
        QVERIFY2(b->focusPolicy() & Qt::TabFocus,
                 qPrintable(name + QStringLiteral(" is not reached by Tab")));
        const Look want = special.value(name, usual);
        if (want.chameleon) {
            auto *c = qobject_cast<chameleonButton *>(b);
            QVERIFY2(c, qPrintable(name + QStringLiteral(" should be a chameleonButton")));
            QCOMPARE(c->ButtonType(), want.type);
            QCOMPARE(c->ColorScheme(), want.scheme);
        } else {
            auto *x = qobject_cast<XpBs *>(b);
            QVERIFY2(x, qPrintable(name + QStringLiteral(" should be an XpBs")));
            QCOMPARE(x->ButtonStyle(), want.style);
        }
    }
}

// The focus mark of a shown, enabled button: its picture with the focus differs from without.
inline void verifyFocusMark(QAbstractButton *button)
{
    QWidget *window = button->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    button->clearFocus();
    QCoreApplication::processEvents();
    const QImage without = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY2(button->grab().toImage() != without,
             qPrintable(button->objectName() + QStringLiteral(" shows no focus mark")));
    // Space presses and clicks, as a mouse click would.
    int clicks = 0;
    const auto connection = QObject::connect(button, &QAbstractButton::clicked, button, [&] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Space);
    QObject::disconnect(connection);
    QCOMPARE(clicks, 1);
}

// With VORLIN_SCREENSHOTS naming a folder, saves the window as it looks with button hovered,
// pressed, focused and, last, disabled: for looking at, not for comparing.
inline void saveStates(QWidget *window, QAbstractButton *button, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORLIN_SCREENSHOTS");
    if (dir.isEmpty() || !button->isVisible())
        return;
    QDir().mkpath(dir);
    auto save = [&](const char *state) {
        QCoreApplication::processEvents();
        window->grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(state) +
                            QStringLiteral(".png"));
    };
    save("normal");
    QTest::mouseMove(button, button->rect().center());
    save("hovered");
    // A press whose release lands off the button clicks nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    save("pressed");
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
    QTest::mouseMove(window, QPoint(1, 1));
    button->setFocus(Qt::TabFocusReason);
    save("focused");
    const bool wasEnabled = button->isEnabled();
    button->setEnabled(false);
    save("disabled");
    button->setEnabled(wasEnabled);
}

} // namespace SkinnedButtons
