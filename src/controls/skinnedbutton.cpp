/*
 * Implements what the skinned buttons share. Each setter stores its field and emits
 * propertyChanged under the stored design's name, and applyCaption sets both the text and a
 * mnemonic shortcut. Return and Enter are split between the focused button, through event and
 * keyPressEvent, and window-wide shortcuts that only the default button enables.
 */
#include "controls/skinnedbutton.h"

#include "controls/accesskey.h"
#include "controls/buttoncursor.h"
#include "platform/audio/soundplayer.h"

#include <QKeyEvent>
#include <QShortcut>

SkinnedButton::SkinnedButton(QWidget *parent) : QAbstractButton(parent)
{
    // Both Tab and a click give the button focus.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse moves reach the button even with no mouse button held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SkinnedButton::~SkinnedButton() = default;

void SkinnedButton::changed(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

QChar SkinnedButton::accessKey() const
{
    return AccessKey::of(Caption());
}

void SkinnedButton::applyCaption(const QString &caption)
{
    setText(caption);
    const QChar key = AccessKey::of(caption);
    // A key of 's' becomes the mnemonic of "&s", which is Alt+S. A caption without a key clears
    // the shortcut.
    setShortcut(key.isNull() ? QKeySequence() : QKeySequence::mnemonic(QStringLiteral("&") + key));
    changed("Caption");
}

void SkinnedButton::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    changed("MousePointer");
    applyCursor();
}

void SkinnedButton::setMouseIcon(const QImage &icon)
{
    m_mouseIcon = icon;
    changed("MouseIcon");
    applyCursor();
}

// Only stores the two fields: neither propertyChanged nor a cursor change follows, so the caller
// applies the cursor itself.
void SkinnedButton::setMouseCursorFields(int pointer, const QImage &icon)
{
    m_mousePointer = pointer;
    m_mouseIcon = icon;
}

void SkinnedButton::applyCursor()
{
    ButtonCursor::apply(this, m_mousePointer, m_mouseIcon);
}

void SkinnedButton::setSoundPlayer(QWidget *root, SoundPlayer *player)
{
    if (!root)
        return;
    // findChildren returns only descendants, so root is handled separately when it is a button
    // itself.
    if (auto *own = qobject_cast<SkinnedButton *>(root))
        own->setSoundPlayer(player);
    const QList<SkinnedButton *> buttons = root->findChildren<SkinnedButton *>();
    for (SkinnedButton *button : buttons)
        button->setSoundPlayer(player);
}

void SkinnedButton::playSound(const QString &path)
{
    if (m_soundPlayer)
        m_soundPlayer->play(path);
}

void SkinnedButton::setDefaultKeys(bool on)
{
    // The shortcuts are made once, on the first call with on true, and are parented to the button.
    // Later calls only enable or disable them.
    if (on && m_defaultKeys.isEmpty()) {
        // Return in the window clicks the default button, unless a focused button takes it itself.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto *shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                // A hidden or disabled default button is not clicked.
                if (isEnabled() && isVisible())
                    animateClick();
            });
            m_defaultKeys << shortcut;
        }
    }
    // Only the default button holds the keys, so several buttons in a window never compete.
    for (QShortcut *shortcut : std::as_const(m_defaultKeys))
        shortcut->setEnabled(on);
}

QSize SkinnedButton::minimumSizeHint() const
{
    return QSize(10, 10);
}

bool SkinnedButton::event(QEvent *e)
{
    // Accepting ShortcutOverride makes Qt deliver the key to keyPressEvent rather than fire a
    // default button's window shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // The focused button takes Return itself, before any default button's shortcut.
        auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    return QAbstractButton::event(e);
}

void SkinnedButton::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // An auto-repeated key is accepted but ignored, so holding Return clicks only once.
        if (!e->isAutoRepeat())
            animateClick();
        e->accept();
        return;
    }
    // All other keys, including Space, keep the base class's handling.
    QAbstractButton::keyPressEvent(e);
}
