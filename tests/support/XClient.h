// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Another client of the session's X server (what a second application that
// grabs keys looks like), and xdotool, which types on that server.
#include "support/EventLoop.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velmora::test {

inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class XClient {
public:
    XClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool grab(quint8 key, quint16 modifiers)
    {
        auto cookie = xcb_grab_key_checked(m_connection, 0, m_root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return !error;
    }

    // Whether this client could take the whole keyboard now (as a menu does).
    bool canGrabKeyboard()
    {
        auto cookie = xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(m_connection, cookie, nullptr);
        const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        return ok;
    }

    // Waits for a press of a key that this client grabbed.
    bool waitForPress(quint8 key)
    {
        bool pressed = false;
        return waitUntil(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_KEY_PRESS
                        && reinterpret_cast<xcb_key_press_event_t*>(event)->detail == key)
                        pressed = true;
                    std::free(event);
                }
                return pressed;
            },
            5000);
    }

    // Sets a property of the tests' own on another client's window: that
    // client hears of it (PropertyNotify) after every event sent to it before.
    bool touch(xcb_window_t window)
    {
        xcb_atom_t atom = markAtom();
        const char value = 1;
        auto cookie = xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL,
                                                  8, 1, &value);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return atom != XCB_ATOM_NONE && !error;
    }
    // Whether some client owns the selection of this name (a tray manager owns
    // _NET_SYSTEM_TRAY_S0).
    bool selectionOwned(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            return false;
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
        return owned;
    }

    xcb_atom_t markAtom()
    {
        static constexpr char name[] = "_VELMORA_TEST_MARK";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// Qt's own X connection has read and handled every event that the X server
// sent this application before now: a property of one of its windows changes
// and the loop runs until Qt reports the change.
class QtXEvents : public QAbstractNativeEventFilter {
public:
    QtXEvents() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~QtXEvents() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool handled(xcb_window_t window)
    {
        m_window = window;
        m_atom = m_client.markAtom();
        m_seen = false;
        if (!m_client.touch(window) || !waitUntil([this] { return m_seen; }, 5000))
            return false;
        return nextTurn(); // the window-system events Qt made of the earlier ones
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == m_window && notify->atom == m_atom)
                m_seen = true;
        }
        return false;
    }

private:
    XClient m_client;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = 0;
    bool m_seen = false;
};

// The X server sends events in the order they happen: once a key typed now has
// reached the witness, every event typed before it has been written to the
// other clients' connections, and the next turn of the loop has read ours.
// The witness key is Ctrl+Alt+S (S is X key 39), with or without the locks; it needs
// the keyboard free of an active grab (no menu open).
class KeyWitness {
public:
    static constexpr quint8 xKeyS = 39;
    bool isReady()
    {
        constexpr quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        for (const quint16 locks : {quint16(0), quint16(XCB_MOD_MASK_LOCK), quint16(XCB_MOD_MASK_2),
                                    quint16(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
            if (!m_client.grab(xKeyS, ctrlAlt | locks))
                return false;
        }
        return true;
    }
    bool delivered()
    {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+s")}) || !m_client.waitForPress(xKeyS))
            return false;
        QCoreApplication::processEvents();
        return nextTurn();
    }

private:
    XClient m_client;
};

} // namespace velmora::test
