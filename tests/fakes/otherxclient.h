#pragma once

#include <cstdint>

struct xcb_connection_t;
struct _XCBKeySymbols;

// Another program on the X display ($DISPLAY) that holds keys of its own, as a desktop's or a
// media player's shortcut does. Its grabs go with it.
class OtherXClient
{
public:
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient &) = delete;
    OtherXClient &operator=(const OtherXClient &) = delete;

    bool isConnected() const;
    // Grabs the key (an X keysym) with exactly these X modifier bits on the root window; false
    // when another client holds it already.
    bool grab(std::uint32_t keysym, std::uint16_t modifiers);

    // X keysyms and modifier bits, for tests that do not include the xcb headers.
    static constexpr std::uint32_t F3 = 0xffc0;
    static constexpr std::uint32_t F4 = 0xffc1;
    static constexpr std::uint32_t F5 = 0xffc2;
    static constexpr std::uint16_t Lock = 1 << 1;
    static constexpr std::uint16_t Control = 1 << 2;
    static constexpr std::uint16_t Mod2 = 1 << 4; // NumLock on most keyboards

private:
    xcb_connection_t *m_connection;
    std::uint32_t m_root = 0;
    _XCBKeySymbols *m_symbols = nullptr;
};
