#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>

class QShortcut;
class SoundPlayer;

// What the two skinned push buttons (XpBs, chameleonButton) have in common apart from their
// drawing: the stored-design change signal, the caption's access key, the mouse pointer, the
// keyboard (Tab reaches it, Return clicks the focused one, setDefault's Return in the window), the
// middle mouse button's press and the player of the click sound.
//
// A button plays nothing unless the window that builds it hands it a player (setSoundPlayer);
// the player is not owned.
class SkinnedButton : public QAbstractButton
{
    Q_OBJECT
public:
    ~SkinnedButton() override;

    // The caption, with an "&" before its access key.
    virtual QString Caption() const = 0;
    // The access key of the caption in lower case, null when it has none.
    QChar accessKey() const;
    // The default button of its window: Return there clicks it, and some looks show it.
    virtual bool isDefault() const = 0;
    virtual void setDefault(bool on) = 0;

    // Enabled and Font are the widget's own (isEnabled()/setEnabled(), font()/setFont()).
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    QImage MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QImage &icon);

    // Where the button's sounds go; null plays nothing.
    void setSoundPlayer(SoundPlayer *player) { m_soundPlayer = player; }
    SoundPlayer *soundPlayer() const { return m_soundPlayer; }
    // Hands player to every skinned button below root, as a window builder does for its buttons.
    static void setSoundPlayer(QWidget *root, SoundPlayer *player);

    QSize minimumSizeHint() const override;

signals:
    // A property was set: the window's stored design is out of date.
    void propertyChanged(const QString &name);

protected:
    explicit SkinnedButton(QWidget *parent);

    // Emits propertyChanged for the stored design's property name.
    void changed(const char *name);
    // Stores a property, marks it changed; the caller redraws as its look needs.
    template <typename T, typename V> void store(T &field, const V &value, const char *name)
    {
        field = value;
        changed(name);
    }
    // The caption as the widget's text and its access key as the button's shortcut (our own
    // rule, not Qt's: "Save && Exit" has no key, and the key is matched in lower case).
    void applyCaption(const QString &caption);
    // Return and Enter anywhere in the window click this button while on is true.
    void setDefaultKeys(bool on);
    // Sets the mouse cursor from MousePointer and MouseIcon.
    virtual void applyCursor();
    void setMouseCursorFields(int pointer, const QImage &icon);
    void playSound(const QString &path);

    // The middle mouse button is held on the button.
    bool m_middleDown = false;

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QShortcut *> m_defaultKeys;
    QImage m_mouseIcon;
    int m_mousePointer = 0;
    SoundPlayer *m_soundPlayer = nullptr;
};
