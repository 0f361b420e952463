/*
 * Opens its own XCB connection to the display and grabs keys on the first screen's root window, so
 * that the tested program finds those keys taken. Grabs last until the connection is closed in the
 * destructor.
 */
#include "fakes/otherxclient.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

OtherXClient::OtherXClient() : m_connection(xcb_connect(nullptr, nullptr))
{
    // On a failed connection the root and key symbols stay unset, and isConnected() reports false.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
}

OtherXClient::~OtherXClient()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

bool OtherXClient::isConnected() const
{
    return xcb_connection_has_error(m_connection) == 0 && m_symbols;
}

bool OtherXClient::grab(std::uint32_t keysym, std::uint16_t modifiers)
{
    if (!isConnected())
        return false;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        return false;
    // Only the first keycode that produces the keysym is grabbed.
    const xcb_keycode_t code = codes[0];
    std::free(codes);
    // The checked request, waited on with xcb_request_check, brings back the server's answer here,
    // so a key already grabbed by another client shows up as an error.
    xcb_generic_error_t *error =
        xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}
