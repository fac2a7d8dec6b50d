// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/XcbHotKeys.h"

#include "platform/Log.h"
#include "platform/linux/hotkeys/VirtualKeyCodes.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <memory>

namespace velmora::platform {

namespace linux_ {
namespace {

// Turns registered hot keys into key grabs on the X root window and matching key presses into
// handler calls. The constructor connects and starts a socket notifier; readEvents then drains
// xcb's queue into handleEvent, which looks each press up in m_grabs. Waiting for a reply can move
// events from the socket into that queue unnoticed by the notifier, which is why scheduleRead
// exists. A delivered key stays in m_held until pollHeldKeys sees it up. Once the connection is
// lost, m_connection is null and registrations and key lookups return empty.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// xcb hands over replies, errors and events as malloc'ed blocks, which must go back through free()
// and not delete.
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The key state is a bit vector: key code 38 is bit 6 of byte 4. A quint8 key can't index past
// byte 31.
bool isDown(const std::array<quint8, 32>& keys, quint8 key) { return keys[key / 8] & (1u << (key % 8)); }

} // namespace

// An early return leaves m_connection null, and with it the notifier and the poll timer. The other
// methods check the connection before they touch any of these.
XcbHotKeys::XcbHotKeys(const QByteArray& display)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) {
        qCWarning(lcVelmora) << "Global shortcuts are off: this session has no X11 display";
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    // xcb_connect returns a connection object even on failure, and that object still has to be
    // released with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        qCWarning(lcVelmora).noquote() << "Global shortcuts are off: cannot connect to the X11 display" << name;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // The screen number comes from the display name: ":0.1" gives 1, so the loop advances once.
    // Running out of screens leaves rem at 0.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        qCWarning(lcVelmora).noquote() << "Global shortcuts are off: the X11 display" << name << "has no such screen";
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_minKeyCode = setup->min_keycode;
    m_maxKeyCode = setup->max_keycode;

    // Only the key names depend on xkb. If this fails, keymap() has no device to build from and
    // returns null, while the grabs work as usual.
    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (m_xkb && xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                             XKB_X11_MIN_MINOR_XKB_VERSION,
                                             XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                             nullptr, nullptr))
        m_keyboardDevice = xkb_x11_get_core_keyboard_device_id(m_connection);

    // Has to come before the first registration, since xModifiers and lockVariants build their
    // masks from what this reads.
    readModifierMapping();

    // Often enough that releasing and pressing again is never taken for a repeat.
    m_heldPoll = new QTimer(this);
    m_heldPoll->setInterval(25);
    connect(m_heldPoll, &QTimer::timeout, this, &XcbHotKeys::pollHeldKeys);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbHotKeys::readEvents);
    // The round trips above may already have pulled events off the socket, and the notifier
    // wouldn't report those.
    scheduleRead();
}

XcbHotKeys::~XcbHotKeys()
{
    delete m_notifier; // before its file descriptor closes
    m_notifier = nullptr;
    dropKeymap();
    if (m_xkb)
        xkb_context_unref(m_xkb);
    if (m_connection)
        xcb_disconnect(m_connection); // the server drops our grabs with the connection
}

void XcbHotKeys::installHandler(Handler handler) { m_handler = std::move(handler); }

// Asks the server for the state of all 256 keys, at the cost of one round trip. Needs a live
// connection; empty means that the query failed, not that no key is down.
std::optional<std::array<quint8, 32>> XcbHotKeys::keysDown()
{
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    scheduleRead();
    if (!keymap)
        return std::nullopt;
    std::array<quint8, 32> keys{};
    std::copy(std::begin(keymap->keys), std::end(keymap->keys), keys.begin());
    return keys;
}

// A failed query counts as "not down".
bool XcbHotKeys::isKeyDown(quint8 key)
{
    const auto down = keysDown();
    return down && isDown(*down, key);
}

// Runs on each tick of m_heldPoll, which stops itself once no key is held. After a failed query
// the keys stay marked as held and the next tick tries again.
void XcbHotKeys::pollHeldKeys()
{
    if (!m_connection || m_held.empty()) {
        m_heldPoll->stop();
        return;
    }
    const auto down = keysDown();
    if (!down)
        return;
    for (auto it = m_held.begin(); it != m_held.end();) {
        it = isDown(*down, *it) ? std::next(it) : m_held.erase(it);
    }
    if (m_held.empty())
        m_heldPoll->stop();
}

// Which modifier bits Num Lock, Alt and Super sit on depends on the server's
// modifier mapping; the usual places are Mod2, Mod1 and Mod4.
void XcbHotKeys::readModifierMapping()
{
    // The defaults go in first, so that Alt and Super still have usable masks when a request below
    // fails. A Num Lock mask of 0 means that no modifier bit carries it.
    m_numLock = 0;
    m_alt = XCB_MOD_MASK_1;
    m_super = XCB_MOD_MASK_4;

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!symbols || !mapping) {
        if (symbols)
            xcb_key_symbols_free(symbols);
        return;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // Returns the bit of the first modifier row holding a key that produces one of the keysyms,
    // tried in the order given, or 0. codes is flat, perModifier entries to a row: with 4 per row,
    // Mod2 (row 4) starts at index 16, and a hit there returns 1 << 4 = 16.
    auto maskOf = [&](std::initializer_list<xcb_keysym_t> keysyms) -> quint16 {
        for (xcb_keysym_t keysym : keysyms) {
            XcbReply<xcb_keycode_t> keys(xcb_key_symbols_get_keycode(symbols, keysym));
            if (!keys)
                continue;
            // Shift, Lock and Control (0–2) are never where these live.
            for (int modifier = 3; modifier < 8; ++modifier) {
                for (int j = 0; j < perModifier; ++j) {
                    const xcb_keycode_t code = codes[modifier * perModifier + j];
                    // A zero code is an unused slot in the mapping. The key list itself ends with
                    // XCB_NO_SYMBOL.
                    for (const xcb_keycode_t* k = keys.get(); code && *k != XCB_NO_SYMBOL; ++k) {
                        if (*k == code)
                            return quint16(1u << modifier);
                    }
                }
            }
        }
        return 0;
    };
    m_numLock = maskOf({XKB_KEY_Num_Lock});
    if (const quint16 alt = maskOf({XKB_KEY_Alt_L, XKB_KEY_Alt_R, XKB_KEY_Meta_L}))
        m_alt = alt;
    if (const quint16 super = maskOf({XKB_KEY_Super_L, XKB_KEY_Super_R}))
        m_super = super;
    xcb_key_symbols_free(symbols);
}

// Translates the program's modifier bits to X's. With Alt on Mod1, control and option give 4 | 8 =
// 12.
quint16 XcbHotKeys::xModifiers(quint32 modifiers) const
{
    quint16 mask = 0;
    if (modifiers & hotKeyModifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & hotKeyModifier::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & hotKeyModifier::option)
        mask |= m_alt;
    if (modifiers & hotKeyModifier::command)
        mask |= m_super;
    return mask;
}

// The masks to grab for one combination. For 12 with Num Lock on Mod2 (16) they are 12, 14, 28 and
// 30. If Num Lock has no bit, the duplicates fall out and 12 and 14 remain.
std::vector<quint16> XcbHotKeys::lockVariants(quint16 modifiers) const
{
    std::vector<quint16> variants;
    for (quint16 locks : {quint16(0), quint16(XCB_MOD_MASK_LOCK), m_numLock, quint16(XCB_MOD_MASK_LOCK | m_numLock)}) {
        const quint16 variant = modifiers | locks;
        if (std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }
    return variants;
}

// All or nothing: a returned ref means that every lock variant was granted, and after a refusal
// none stays grabbed. Unknown keys, keys outside the server's range and combinations already
// registered here are refused before any grab is sent.
std::optional<HotKeyRef> XcbHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id)
{
    if (!m_connection)
        return std::nullopt;
    const auto evdev = evdevFromVirtualKeyCode(keyCode);
    if (!evdev)
        return std::nullopt;
    // The space bar is evdev 57, so X key 65. The range check also makes the narrowing to quint8
    // below lossless.
    const quint32 xKey = *evdev + xKeyCodeOffset;
    if (xKey < m_minKeyCode || xKey > m_maxKeyCode)
        return std::nullopt;
    Grab grab{quint8(xKey), xModifiers(modifiers), {}, id};
    // X would quietly let this connection grab the same combination twice.
    for (const auto& [ref, held] : m_grabs) {
        if (held.key == grab.key && held.modifiers == grab.modifiers)
            return std::nullopt;
    }

    const std::vector<quint16> variants = lockVariants(grab.modifiers);
    // All requests go out before the first is checked, so the server can work through them
    // together instead of being waited for once per variant. cookies[i] belongs to variants[i].
    std::vector<xcb_void_cookie_t> cookies;
    for (quint16 variant : variants)
        cookies.push_back(xcb_grab_key_checked(m_connection, 0, m_root, variant, grab.key,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookies[i]));
        if (error) {
            refused = true;
            // XCB_ACCESS is the ordinary refusal, when another client has the combination, and
            // isn't worth a warning.
            if (error->error_code != XCB_ACCESS)
                qCWarning(lcVelmora) << "X11 key grab failed with error" << error->error_code;
        } else {
            grab.variants.push_back(variants[i]);
        }
    }
    scheduleRead(); // replies may have brought events along
    if (refused) {
        // Another client holds some of the variants: give back the ones we got.
        for (quint16 variant : grab.variants)
            xcb_ungrab_key(m_connection, grab.key, m_root, variant);
        xcb_flush(m_connection);
        return std::nullopt;
    }
    // A key that is down already (the menu's row for the same combo was just
    // chosen with it) fires once it has been released and pressed anew.
    const quint8 key = grab.key;
    const HotKeyRef ref = m_nextRef++;
    m_grabs.emplace(ref, std::move(grab));
    if (isKeyDown(key)) {
        m_held.insert(key);
        m_heldPoll->start();
    }
    return ref;
}

// Unknown refs are ignored, so a second call with the same ref does nothing. If the key is still
// in m_held, polling removes it once it is up.
void XcbHotKeys::unregisterHotKey(HotKeyRef ref)
{
    const auto it = m_grabs.find(ref);
    if (it == m_grabs.end() || !m_connection)
        return;
    for (quint16 variant : it->second.variants)
        xcb_ungrab_key(m_connection, it->second.key, m_root, variant);
    // Without the flush the requests could sit in xcb's output buffer, leaving the keys grabbed.
    xcb_flush(m_connection);
    m_grabs.erase(it);
}

// Queues one readEvents for the next turn of the event loop, however many calls come before it
// runs.
void XcbHotKeys::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &XcbHotKeys::readEvents, Qt::QueuedConnection);
}

void XcbHotKeys::readEvents()
{
    // Cleared before the events are handled, so that a scheduleRead made meanwhile queues a new
    // read.
    m_readScheduled = false;
    if (!m_connection)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        XcbReply<xcb_generic_event_t> owned(event);
        handleEvent(event);
        // The handler may let the event loop run, and a nested readEvents can then have closed the
        // connection.
        if (!m_connection)
            return;
    }
    // The notifier goes before xcb_disconnect closes the descriptor it watches. The grabs need no
    // ungrab, as they ended with the connection; clearing m_grabs makes the old refs unknown.
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcVelmora) << "Global shortcuts are off: the connection to the X11 display was lost";
        m_notifier->setEnabled(false);
        m_notifier->deleteLater(); // we may be inside its signal
        m_notifier = nullptr;
        m_heldPoll->stop();
        m_held.clear();
        dropKeymap();
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_grabs.clear();
    }
}

void XcbHotKeys::handleEvent(const xcb_generic_event_t* event)
{
    // The top bit only marks events that another client sent with SendEvent.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (m_held.count(press->detail)) {
            // Auto-repeat of a hot key that is still held: it grabbed the
            // keyboard again, so hand it back again.
            xcb_ungrab_keyboard(m_connection, press->time);
            xcb_flush(m_connection);
            return;
        }
        // Keeps the eight modifier bits without the locks; the higher bits hold pointer buttons.
        // Ctrl+Alt with Num Lock on arrives as 28 and becomes 12, which equals the stored
        // modifiers.
        const quint16 held = press->state & ~quint16(XCB_MOD_MASK_LOCK | m_numLock) & 0xff;
        for (const auto& [ref, grab] : m_grabs) {
            if (grab.key == press->detail && grab.modifiers == held) {
                // The press made the keyboard ours until the key is released;
                // give it back now, before the handler opens anything. The
                // round trip has the server done with the ungrab first: the
                // menu's own grab comes on Qt's connection, which the server
                // may otherwise serve before this one, and is then refused.
                xcb_ungrab_keyboard(m_connection, press->time);
                XcbReply<xcb_get_input_focus_reply_t> ungrabbed(
                    xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
                // Marked as held before the handler runs, so that repeats read during the call are
                // swallowed above.
                m_held.insert(press->detail);
                m_heldPoll->start();
                // The id and the handler are copied because the handler may unregister this hot
                // key or install another handler. Nothing touches the loop's iterator after the
                // call.
                const HotKeyID id = grab.id;
                if (const Handler handler = m_handler)
                    handler(id);
                return;
            }
        }
        return;
    }
    case XCB_KEY_RELEASE:
        // Auto-repeat sends releases too; only the polled key state tells.
        return;
    // The key or modifier layout changed: the masks are read again now, the keymap is rebuilt at
    // the next lookup.
    case XCB_MAPPING_NOTIFY:
        readModifierMapping();
        dropKeymap();
        return;
    default:
        return;
    }
}

// Built on demand and cached until dropKeymap. The object owns the result, so callers must not
// unref it, and they must expect null.
xkb_keymap* XcbHotKeys::keymap()
{
    if (!m_keymap && m_xkb && m_keyboardDevice >= 0)
        m_keymap = xkb_x11_keymap_new_from_device(m_xkb, m_connection, m_keyboardDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return m_keymap;
}

void XcbHotKeys::dropKeymap()
{
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = nullptr;
}

QString XcbHotKeys::characters(qint64 keyCode)
{
    const auto keysym = unshiftedKeysym(keyCode);
    if (!keysym)
        return {};
    char buffer[64];
    const int length = xkb_keysym_to_utf8(*keysym, buffer, sizeof buffer);
    // The length counts the terminating zero: "p" gives 2, so one byte is text. 0 or less means
    // that there is no text.
    if (length > 1)
        return QString::fromUtf8(buffer, length - 1);
    // Keys that type nothing (F5, arrows, Home) are known by their keysym name.
    if (xkb_keysym_get_name(*keysym, buffer, sizeof buffer) > 0)
        return QString::fromUtf8(buffer);
    return {};
}

// Unlike characters(), this gives the name even for keys that type something: "space" and not a
// blank.
QString XcbHotKeys::keysymName(qint64 keyCode)
{
    const auto keysym = unshiftedKeysym(keyCode);
    char buffer[64];
    if (!keysym || xkb_keysym_get_name(*keysym, buffer, sizeof buffer) <= 0)
        return {};
    return QString::fromUtf8(buffer);
}

std::optional<quint32> XcbHotKeys::unshiftedKeysym(qint64 keyCode)
{
    if (!m_connection)
        return {};
    const auto evdev = evdevFromVirtualKeyCode(keyCode);
    xkb_keymap* map = keymap();
    if (!evdev || !map)
        return {};
    const xkb_keycode_t key = *evdev + xKeyCodeOffset;
    // The layout in use now (the user may switch between several).
    xkb_layout_index_t layout = 0;
    // A new state is made for each lookup, so a layout switch shows at once. If that fails, the
    // first layout is used.
    if (xkb_state* state = xkb_x11_state_new_from_device(map, m_connection, m_keyboardDevice)) {
        layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    scheduleRead();
    // A key may define fewer layouts than the keyboard has; with layout 2 active and a single one
    // on the key, the key's first applies.
    if (layout >= xkb_keymap_num_layouts_for_key(map, key))
        layout = 0;
    const xkb_keysym_t* keysyms = nullptr;
    // Level 0 is the key without Shift. The array belongs to the keymap, so only its first value
    // is copied out.
    if (xkb_keymap_key_get_syms_by_level(map, key, layout, 0, &keysyms) < 1)
        return {};
    return keysyms[0];
}

} // namespace linux_


} // namespace velmora::platform
