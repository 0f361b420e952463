/*
 * Grabs global hotkeys on X11 and reports their presses. Each registered key combination becomes
 * passive key grabs on every root window of Qt's X connection, one for each keycode that produces
 * the key's keysym and for each lock-state variant of its modifiers. The constructor gathers the
 * roots and the NumLock bit and installs the native event filter; registerHotkeys() grabs and
 * keeps a Grab for each success, and unregisterHotkey() and the destructor ungrab.
 * nativeEventFilter() matches each key press on a root against the Grab list by keycode and by the
 * modifiers left once the lock bits are dropped, and emits activated() with the hotkey's id.
 */
#include "platform/desktop/xcbglobalhotkeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// X keysyms (X11/keysymdef.h): F1 to F35 are consecutive, as Qt's Key_F1 to Key_F35 are.
constexpr xcb_keysym_t kKeysymF1 = 0xffbe;
constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;

// Modifiers that make a different key; the lock states do not.
constexpr std::uint16_t kMeaningfulModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Maps a Qt key to its X keysym, or to 0 for any key outside F1 to F35, digits and letters, which
// grab() then refuses. Example: Qt::Key_F3 is two past Key_F1, so it gives kKeysymF1 + 2;
// Qt::Key_A gives the keysym of 'a'.
xcb_keysym_t keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return kKeysymF1 + xcb_keysym_t(key - Qt::Key_F1);
    // Digits and letters: Latin-1 keysyms are the lower-case characters.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return xcb_keysym_t(QChar(char16_t(key)).toLower().unicode());
    return 0;
}

// Alt is taken as Mod1 and Meta as Mod4; any other Qt modifier, such as Keypad, is dropped.
std::uint16_t xcbModifiers(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Every keycode the current keyboard mapping gives for keysym, each once; empty when the symbol
// table cannot be made or no key produces it. The returned array ends at XCB_NO_SYMBOL and is
// freed here.
QList<std::uint8_t> keycodesFor(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    QList<std::uint8_t> codes;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return codes;
    if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t *k = found; *k != XCB_NO_SYMBOL; ++k)
            if (!codes.contains(*k))
                codes << *k;
        std::free(found);
    }
    xcb_key_symbols_free(symbols);
    return codes;
}

// The modifier bit NumLock is mapped to (Mod2 on most keyboards).
std::uint16_t numLockMask(xcb_connection_t *connection)
{
    // NumLock's keycodes are looked up first, then the eight modifier rows are searched in order;
    // the first row holding one of them gives the bit, so row 4 (Mod2) gives 1 << 4.
    const QList<std::uint8_t> numLock = keycodesFor(connection, kKeysymNumLock);
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    // Without a reply, or with no row holding NumLock, Mod2 is assumed.
    if (!reply)
        return XCB_MOD_MASK_2;
    std::uint16_t mask = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] != 0 && numLock.contains(codes[modifier * perModifier + i]))
                mask = std::uint16_t(1u << modifier);
    std::free(reply);
    return mask ? mask : std::uint16_t(XCB_MOD_MASK_2);
}

} // namespace

XcbGlobalHotkeys::XcbGlobalHotkeys(QObject *parent) : GlobalHotkeys(parent)
{
    // Only the xcb platform offers the X11 native interface; elsewhere m_connection stays null,
    // every registration fails and the destructor does nothing.
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
    if (!m_connection)
        return;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it))
        m_roots << it.data->root;
    m_numLockMask = numLockMask(m_connection);
    qGuiApp->installNativeEventFilter(this);
}

XcbGlobalHotkeys::~XcbGlobalHotkeys()
{
    if (!m_connection)
        return;
    qGuiApp->removeNativeEventFilter(this);
    for (const Grab &g : std::as_const(m_grabs))
        ungrab(g);
    xcb_flush(m_connection);
}

QList<bool> XcbGlobalHotkeys::registerHotkeys(const QList<Hotkey> &hotkeys)
{
    QList<bool> results;
    for (const Hotkey &hotkey : hotkeys) {
        Grab g;
        g.id = hotkey.id;
        // Results line up with hotkeys by index; a failed one leaves no Grab behind, so its id is
        // never reported.
        const bool ok = m_connection && grab(g, hotkey.key);
        if (ok)
            m_grabs << g;
        results << ok;
    }
    return results;
}

void XcbGlobalHotkeys::unregisterHotkey(int id)
{
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs.at(i).id == id) {
            // Only the first Grab with this id is released.
            ungrab(m_grabs.takeAt(i));
            xcb_flush(m_connection);
            return;
        }
    }
}

QList<std::uint16_t> XcbGlobalHotkeys::lockVariants(std::uint16_t modifiers) const
{
    // Four grabs per key (plain, with NumLock, with CapsLock, with both), because X matches a
    // passive grab only on the exact modifier state.
    return {modifiers, std::uint16_t(modifiers | m_numLockMask), std::uint16_t(modifiers | XCB_MOD_MASK_LOCK),
            std::uint16_t(modifiers | m_numLockMask | XCB_MOD_MASK_LOCK)};
}

bool XcbGlobalHotkeys::grab(Grab &g, const QKeyCombination &key)
{
    const xcb_keysym_t keysym = keysymFor(key.key());
    if (!keysym)
        return false;
    g.keycodes = keycodesFor(m_connection, keysym);
    g.modifiers = xcbModifiers(key.keyboardModifiers());
    if (g.keycodes.isEmpty())
        return false;

    // Every checked request is sent before any is waited on, so the round trips overlap; each
    // error reply is freed.
    QList<xcb_void_cookie_t> cookies;
    for (std::uint32_t root : std::as_const(m_roots))
        for (std::uint8_t code : std::as_const(g.keycodes))
            for (std::uint16_t mods : lockVariants(g.modifiers))
                // Not owner events: the key is reported on the root even when one of our own
                // windows has the focus, so the filter sees every press the same way.
                cookies << xcb_grab_key_checked(m_connection, 0, root, mods, code, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC);
    bool ok = true;
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    // A key held elsewhere in any lock state is no hotkey of ours: give back what we did get.
    if (!ok)
        ungrab(g);
    xcb_flush(m_connection);
    return ok;
}

void XcbGlobalHotkeys::ungrab(const Grab &g)
{
    for (std::uint32_t root : std::as_const(m_roots))
        for (std::uint8_t code : g.keycodes)
            for (std::uint16_t mods : lockVariants(g.modifiers))
                xcb_ungrab_key(m_connection, code, root, mods);
}

bool XcbGlobalHotkeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // Masking with 0x7f drops the bit X sets on events sent by another client, so those count as
    // presses too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Presses from these grabs are reported on a root window; presses delivered to our own windows
    // carry those windows instead.
    if (!m_roots.contains(press->event))
        return false;
    // Shift, Control, Mod1 and Mod4 are kept and the lock bits dropped, so Ctrl+F5 pressed with
    // NumLock on matches the Grab made for Ctrl+F5.
    const std::uint16_t modifiers = press->state & kMeaningfulModifiers;
    for (const Grab &g : std::as_const(m_grabs)) {
        if (g.modifiers == modifiers && g.keycodes.contains(press->detail)) {
            emit activated(g.id);
            // Returning true consumes the press, so Qt does not deliver it as well.
            return true;
        }
    }
    return false;
}
