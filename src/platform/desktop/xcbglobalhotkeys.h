#pragma once

#include "platform/desktop/globalhotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <cstdint>

struct xcb_connection_t;

// Global hotkeys on X11: passive key grabs on every root window of Qt's own X connection, read
// back by a native event filter. Each key is grabbed with and without NumLock and CapsLock so it
// works whatever the lock state; a grab another client holds fails that key alone.
class XcbGlobalHotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Works on the X connection of the running QGuiApplication (platform "xcb").
    explicit XcbGlobalHotkeys(QObject *parent = nullptr);
    ~XcbGlobalHotkeys() override;

    QList<bool> registerHotkeys(const QList<Hotkey> &hotkeys) override;
    void unregisterHotkey(int id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        int id = 0;
        QList<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
    };

    bool grab(Grab &grab, const QKeyCombination &key);
    void ungrab(const Grab &grab);
    QList<std::uint16_t> lockVariants(std::uint16_t modifiers) const;

    xcb_connection_t *m_connection = nullptr;
    QList<std::uint32_t> m_roots;
    std::uint16_t m_numLockMask = 0;
    QList<Grab> m_grabs;
};
