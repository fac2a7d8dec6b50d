// SPDX-License-Identifier: GPL-3.0-or-later
// Global hot keys through the desktop portal's GlobalShortcuts, or X11 grabs;
// main thread.

#include "platform/linux/hotkeys/PortalHotKeys.h"

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "platform/linux/hotkeys/XdgShortcuts.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace velmora::platform::linux_ {

namespace {

// Creating a session involves no one but the desktop; binding may wait for the
// user to answer the desktop's own dialog.
constexpr int createSessionSeconds = 30;
constexpr int bindSeconds = 300;

// The signature fills the upper 32 bits: signature 1 with id 2 gives 0x100000002.
quint64 descriptionKey(HotKeyID id) { return (quint64(id.signature) << 32) | id.id; }

} // namespace

// Prepares for either outcome, then asks the portal whether it offers global shortcuts. A yes
// leads through scheduleBind, bind and openSession to accept or refuse; anything else leads to
// useGrabs, and nothing leaves the grabs mode again. Hot keys registered before the answer are
// kept and then bound or grabbed.
PortalHotKeys::PortalHotKeys(const QDBusConnection& bus, std::unique_ptr<XcbHotKeys> grabs,
                             const QString& sessionToken)
    : m_bus(bus), m_grabs(std::move(grabs)), m_sessionToken(sessionToken), m_session(bus)
{
    registerPortalShortcutTypes();
    connect(&m_session, &PortalSession::closed, this, &PortalHotKeys::handleSessionClosed);
    if (m_grabs) {
        m_grabs->installHandler([this](HotKeyID id) {
            // The handler is looked up at each press, so one installed after construction is used.
            // The copy keeps it alive should it replace itself while it runs.
            if (const auto handler = m_handler)
                handler(id);
        });
    }
    if (!m_bus.isConnected()) {
        useGrabs(QStringLiteral("there is no session bus"));
        return;
    }
    const bool activated = m_bus.connect(QLatin1String(service), QLatin1String(objectPath), QLatin1String(interface),
                                         QStringLiteral("Activated"), this, SLOT(handleActivated(QDBusMessage)));
    const bool changed = m_bus.connect(QLatin1String(service), QLatin1String(objectPath), QLatin1String(interface),
                                       QStringLiteral("ShortcutsChanged"), this,
                                       SLOT(handleShortcutsChanged(QDBusMessage)));
    // Without these signals no key press would arrive, so the portal is ruled out before it is
    // even asked.
    if (!activated || !changed) {
        useGrabs(QStringLiteral("cannot listen to the desktop portal"));
        return;
    }
    m_watcher = new QDBusServiceWatcher(QLatin1String(service), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                handleOwnerChange(oldOwner, newOwner);
            });
    askPortal();
}

PortalHotKeys::~PortalHotKeys() = default; // m_session closes the session in use

QString PortalHotKeys::defaultSessionToken()
{
    // The token becomes an element of the session's object path, where dots are not allowed: "a.b"
    // turns into "a_b".
    return QString::fromLatin1(applicationBusName).replace(QLatin1Char('.'), QLatin1Char('_'));
}

void PortalHotKeys::askPortal()
{
    // Asking may start the portal, which may take seconds: the start of the
    // program does not wait for it.
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    // Reading the version is the test for the interface itself: a portal without it answers with
    // an error.
    call << QLatin1String(interface) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, PortalSession::callMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (m_mode != Mode::asking)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            useGrabs(QStringLiteral("the desktop portal offers no global shortcuts (%1)").arg(reply.error().name()));
            return;
        }
        bool ok = false;
        const uint version = reply.value().variant().toUInt(&ok);
        if (!ok || version < 1) {
            useGrabs(QStringLiteral("the desktop portal offers no global shortcuts"));
            return;
        }
        m_mode = Mode::portal;
        qCInfo(lcVelmora) << "Global shortcuts go through the desktop portal";
        // Hot keys registered while the question was open have only been stored so far, because
        // scheduleBind does nothing outside the portal mode.
        if (!m_registrations.empty())
            scheduleBind();
    });
}

// Gives up the portal for good and moves the registrations over to X11 grabs. The refs that
// callers hold stay valid, since m_grabRefs maps each to the grab's own ref; a registration that
// cannot be grabbed is dropped and reported.
void PortalHotKeys::useGrabs(const QString& why)
{
    if (m_mode == Mode::grabs)
        return;
    m_mode = Mode::grabs;
    // A bind waiting for its session to close compares this number and stops when it has changed.
    ++m_generation;
    m_session.dropRequests();
    m_session.close(nullptr);
    m_bound.clear();
    m_binding = m_bindAgain = m_restoring = false;
    qCWarning(lcVelmora).noquote()
        << QStringLiteral("Global shortcuts use X11 key grabs, which work on a Wayland session only while an X11 "
                          "window has the focus: %1")
               .arg(why);
    // Collected first, because erasing the current element would break the loop over the map.
    std::vector<HotKeyRef> refused;
    for (const auto& [ref, registration] : m_registrations) {
        const auto grab = m_grabs ? m_grabs->registerHotKey(registration.keyCode, registration.modifiers, registration.id)
                                  : std::nullopt;
        if (grab)
            m_grabRefs[ref] = *grab;
        else
            refused.push_back(ref);
    }
    for (HotKeyRef ref : refused)
        m_registrations.erase(ref);
    // Reported last, so a handler that registers or unregisters hot keys finds the maps settled.
    reportRefusals(refused);
}

// An empty new owner means the portal has left: the registrations are kept, but none is bound
// until it returns. A new owner knows nothing of the old session, so in portal mode the whole set
// is bound again.
void PortalHotKeys::handleOwnerChange(const QString& oldOwner, const QString& newOwner)
{
    if (m_mode == Mode::grabs)
        return;
    // Whatever the old owner was asked, or held, is gone with it.
    ++m_generation;
    m_session.dropRequests();
    m_session.forget();
    m_bound.clear();
    m_binding = m_bindAgain = false;
    if (newOwner.isEmpty()) {
        qCWarning(lcVelmora) << "The desktop portal has left the session bus: global shortcuts are off until it is back";
        return;
    }
    if (m_mode != Mode::portal)
        return; // the question asked meanwhile gets its answer from the new owner
    if (!oldOwner.isEmpty() || !m_registrations.empty())
        qCInfo(lcVelmora) << "The desktop portal is back: binding the global shortcuts again";
    if (!m_registrations.empty())
        scheduleBind();
}

void PortalHotKeys::installHandler(Handler handler) { m_handler = std::move(handler); }
void PortalHotKeys::installRefusalHandler(RefusalHandler handler) { m_refusalHandler = std::move(handler); }
void PortalHotKeys::installTriggerHandler(TriggerHandler handler) { m_triggerHandler = std::move(handler); }

// The name is also the id by which the desktop knows the shortcut. It is looked up anew when
// binding, when reading the answer and at each press, so a name changed after binding no longer
// matches what the desktop holds.
void PortalHotKeys::describeHotKey(HotKeyID id, const QString& name, const QString& description)
{
    m_descriptions[descriptionKey(id)] = Description{name, description};
}

QString PortalHotKeys::characters(qint64 keyCode) { return m_grabs ? m_grabs->characters(keyCode) : QString(); }

QString PortalHotKeys::nameOf(HotKeyID id) const
{
    const auto it = m_descriptions.find(descriptionKey(id));
    if (it != m_descriptions.end() && !it->second.name.isEmpty())
        return it->second.name;
    // Without a name, signature 7 and id 2 give "hotkey-7-2".
    return QStringLiteral("hotkey-%1-%2").arg(id.signature).arg(id.id);
}

// In grabs mode the result is final. Otherwise a ref means only that the hot key will be asked
// for: a refusal comes later, through the refusal handler, and ends the registration.
std::optional<HotKeyRef> PortalHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id)
{
    // The portal needs the keysym name too, since the trigger is built from it. Without m_grabs
    // the name is empty and nothing gets past this check, so the grab below can use m_grabs
    // without testing it.
    const QString keysym = m_grabs ? m_grabs->keysymName(keyCode) : QString();
    if (keysym.isEmpty())
        return std::nullopt;
    for (const auto& [ref, registration] : m_registrations) {
        // Two registrations with one id would share a name, and the desktop's answers and presses
        // are matched by name alone.
        if ((registration.keyCode == keyCode && registration.modifiers == modifiers) || registration.id == id)
            return std::nullopt;
    }
    std::optional<HotKeyRef> grab;
    // Grabbed before anything is stored, so a failure leaves no registration behind.
    if (m_mode == Mode::grabs) {
        grab = m_grabs->registerHotKey(keyCode, modifiers, id);
        if (!grab)
            return std::nullopt;
    }
    const HotKeyRef ref = m_nextRef++;
    m_registrations[ref] = Registration{id, keyCode, modifiers, xdgTrigger(modifiers, keysym)};
    if (grab)
        m_grabRefs[ref] = *grab;
    else
        scheduleBind();
    return ref;
}

void PortalHotKeys::unregisterHotKey(HotKeyRef ref)
{
    // A ref that was refused earlier is gone already, and unregistering it does nothing.
    if (!m_registrations.erase(ref))
        return;
    // With a grab, releasing it is enough. With the portal, a shortcut is dropped by binding the
    // remaining set in a new session.
    if (const auto grab = m_grabRefs.find(ref); grab != m_grabRefs.end()) {
        m_grabs->unregisterHotKey(grab->second);
        m_grabRefs.erase(grab);
        return;
    }
    scheduleBind();
}

void PortalHotKeys::scheduleBind()
{
    // The center changes one action at a time; the start registers both. One
    // bind per turn covers either.
    if (m_bindScheduled || m_mode != Mode::portal)
        return;
    m_bindScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that a change made during bind can schedule another turn.
        m_bindScheduled = false;
        bind();
    });
}

void PortalHotKeys::bind()
{
    if (m_mode != Mode::portal)
        return;
    // Only one bind runs at a time. A change that comes meanwhile is noted here, and finishBind
    // schedules the next turn for it.
    if (m_binding) {
        m_bindAgain = true;
        return;
    }
    // Copied because registrations may change while the desktop or the user takes time to answer;
    // the answer is judged against the set that was asked for.
    const Registrations wanted = m_registrations;
    // A set other than the one the desktop accepted last is the user's
    // change, which is bound (and may show the desktop's dialog). At the start,
    // and when the portal is back, the desktop may still know every shortcut.
    std::map<QString, QString> triggers;
    for (const auto& [ref, registration] : wanted)
        triggers[nameOf(registration.id)] = registration.trigger;
    // Both names and triggers count: a new key for a known name differs, and so does a set of one
    // after a set of two. Until the desktop has accepted something, nothing counts as a user
    // change.
    const bool userChange = m_accepted && *m_accepted != triggers;
    m_binding = true;
    // The session's token is always the same: the old session must be gone
    // before the new one opens. Version 1 of the interface cannot unbind a
    // shortcut, so a smaller set needs a new session too.
    const quint64 generation = m_generation;
    m_session.close([this, wanted, userChange, generation] {
        if (generation != m_generation)
            return;
        // With nothing to bind, closing the old session was the whole job. m_accepted stays as it
        // was, so registering the same set again is not taken for a user change.
        if (wanted.empty()) {
            m_bound.clear();
            finishBind();
            return;
        }
        openSession(wanted, userChange);
    });
}

// Pairs each name with its properties. The trigger is only a preference: the desktop or the user
// may settle on another key, which reportTriggers passes on. A hot key without a description is
// shown by its name.
QVariant PortalHotKeys::shortcutList(const Registrations& wanted) const
{
    PortalShortcutList shortcuts;
    for (const auto& [ref, registration] : wanted) {
        const auto described = m_descriptions.find(descriptionKey(registration.id));
        shortcuts.append(PortalShortcut{
            nameOf(registration.id),
            {{QStringLiteral("description"),
              described == m_descriptions.end() ? nameOf(registration.id) : described->second.description},
             {QStringLiteral("preferred_trigger"), registration.trigger}}});
    }
    return QVariant::fromValue(shortcuts);
}

void PortalHotKeys::openSession(const Registrations& wanted, bool userChange)
{
    // The shortcuts in the options too: some desktops take them from here only.
    const QVariantMap options{{QStringLiteral("session_handle_token"), m_sessionToken},
                              {QStringLiteral("shortcuts"), shortcutList(wanted)}};
    // The callbacks carry the wanted set and the userChange flag along, so the later steps work on
    // the same snapshot even if m_registrations changes in between.
    m_session.request(
        QStringLiteral("CreateSession"), {}, options, createSessionSeconds,
        [this, wanted, userChange](quint32 response, const QVariantMap& results, const QString& failure) {
            // The portal answers 0 for success; with any other response there is no handle to use.
            const QString session =
                response == 0 ? PortalSession::handleText(results.value(QStringLiteral("session_handle")))
                              : QString();
            // QDBusObjectPath drops text that is not a valid path, so a malformed handle is
            // refused here, before it serves as an argument of further calls.
            if (session.isEmpty() || !QDBusObjectPath(session).path().startsWith(QLatin1Char('/'))) {
                refuse(wanted, failure.isEmpty()
                                   ? QStringLiteral("the desktop portal did not open a shortcuts session, "
                                                    "response %1").arg(response)
                                   : QStringLiteral("the desktop portal did not open a shortcuts session: %1")
                                         .arg(failure));
                return;
            }
            // Must come before the next step, which takes the handle from m_session.
            m_session.open(session);
            // A desktop that took the shortcuts from the options names them in this answer, which
            // saves asking for the list.
            if (results.contains(QStringLiteral("shortcuts")))
                bindInSession(wanted, userChange, results.value(QStringLiteral("shortcuts")));
            else
                listShortcuts(wanted, userChange);
        });
}

// Asks what the desktop already holds for the new session. A failure refuses nothing: an empty
// value is passed on in place of the list, and bindInSession decides.
void PortalHotKeys::listShortcuts(const Registrations& wanted, bool userChange)
{
    m_session.request(
        QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session.handle()))}, {},
        createSessionSeconds,
        [this, wanted, userChange](quint32 response, const QVariantMap& results, const QString&) {
            bindInSession(wanted, userChange,
                          response == 0 ? results.value(QStringLiteral("shortcuts")) : QVariant());
        });
}

void PortalHotKeys::bindInSession(const Registrations& wanted, bool userChange, const QVariant& listed)
{
    QSet<QString> names;
    for (const PortalShortcut& shortcut : portalShortcutsFrom(listed))
        names.insert(shortcut.id);
    // If two are wanted and the desktop lists just one, the whole set is bound, not only the
    // missing one. A user change is bound even when all names are listed, since a name does not
    // tell whether its key is the new one.
    const bool allListed = std::all_of(wanted.begin(), wanted.end(), [&](const auto& entry) {
        return names.contains(nameOf(entry.second.id));
    });
    // Binding what the desktop has already would only show its dialog again.
    if (allListed && !userChange) {
        accept(wanted, listed);
        return;
    }
    bindShortcuts(wanted);
}

void PortalHotKeys::bindShortcuts(const Registrations& wanted)
{
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session.handle())), shortcutList(wanted),
                                 QString()};
    m_session.request(
        QStringLiteral("BindShortcuts"), arguments, {}, bindSeconds,
        [this, wanted](quint32 response, const QVariantMap& results, const QString& failure) {
            // A dialog that the user cancels gives a nonzero response too, and so counts as a
            // refusal of the whole set.
            if (response != 0) {
                refuse(wanted, failure.isEmpty()
                                   ? QStringLiteral("the desktop refused them, response %1").arg(response)
                                   : QStringLiteral("the desktop portal did not bind them: %1").arg(failure));
                return;
            }
            accept(wanted, results.value(QStringLiteral("shortcuts")));
        });
}

// Sorts the wanted hot keys by the names in the desktop's answer. If "a" and "b" were asked for
// and only "a" comes back, "a" is bound while "b" loses its registration and is reported as
// refused.
void PortalHotKeys::accept(const Registrations& wanted, const QVariant& shortcuts)
{
    QSet<QString> names;
    for (const PortalShortcut& shortcut : portalShortcutsFrom(shortcuts))
        names.insert(shortcut.id);
    const bool none = std::none_of(wanted.begin(), wanted.end(), [&](const auto& entry) {
        return names.contains(nameOf(entry.second.id));
    });
    // An empty yes to the first bind is treated as a refusal, which leads to the X11 grabs. Once
    // something has been accepted, the loop below refuses the hot keys one by one instead.
    if (!m_accepted && none) {
        refuse(wanted, QStringLiteral("the desktop took none of them"));
        return;
    }
    std::map<QString, QString> accepted;
    std::vector<HotKeyRef> refused;
    m_bound.clear();
    for (const auto& [ref, registration] : wanted) {
        const QString name = nameOf(registration.id);
        if (names.contains(name)) {
            accepted[name] = registration.trigger;
            // A hot key unregistered while the desktop was deciding is not bound. It still goes
            // into the accepted set, because the desktop has it, and the next bind sees the
            // difference and removes it.
            if (m_registrations.count(ref))
                m_bound.insert(ref);
            continue;
        }
        // An answer of yes that leaves one out is a no for that one.
        qCWarning(lcVelmora).noquote() << "The desktop did not take the global shortcut" << name;
        if (m_registrations.erase(ref))
            refused.push_back(ref);
    }
    // The state is settled and any waiting bind scheduled before the handlers run, so they may
    // change registrations.
    m_accepted = std::move(accepted);
    m_restoring = false;
    finishBind();
    reportTriggers(shortcuts, wanted);
    reportRefusals(refused);
}

// Ends a bind that failed as a whole. Before the first acceptance it switches to X11 grabs;
// afterwards it drops what the desktop had not accepted before and tries once to get the rest
// back.
void PortalHotKeys::refuse(const Registrations& wanted, const QString& why)
{
    m_session.close(nullptr);
    m_bound.clear();
    if (!m_accepted) {
        // Nothing bound yet: the X11 grabs give more than no hot keys at all.
        m_binding = false;
        useGrabs(why);
        return;
    }
    qCWarning(lcVelmora).noquote() << QStringLiteral("Global shortcuts: %1").arg(why);
    // What is new or changed is refused; what the desktop had accepted before
    // is bound again, once (a refusal of that leaves nothing to fall back on).
    std::vector<HotKeyRef> refused;
    for (const auto& [ref, registration] : wanted) {
        const auto known = m_accepted->find(nameOf(registration.id));
        // If "a" was accepted and "a" and "b" are now wanted, "b" is dropped and "a" is bound
        // again. An "a" with a new trigger is dropped as well, since its name alone is not what
        // was accepted.
        const bool before = known != m_accepted->end() && known->second == registration.trigger;
        if ((m_restoring || !before) && m_registrations.erase(ref))
            refused.push_back(ref);
    }
    // m_restoring marks the second attempt. When that is refused too, the loop above has dropped
    // everything it asked for, and no third attempt is requested here, so refusals cannot go round
    // for ever.
    if (!m_restoring && !m_registrations.empty()) {
        m_restoring = true;
        m_bindAgain = true;
    } else {
        m_restoring = false;
    }
    finishBind();
    reportRefusals(refused);
}

// Releases the bind in progress. As long as m_binding is set, further calls of bind only leave a
// note in m_bindAgain.
void PortalHotKeys::finishBind()
{
    m_binding = false;
    if (m_bindAgain) {
        m_bindAgain = false;
        scheduleBind();
    }
}

// The callers have erased these refs already, so a handler that unregisters one of them changes
// nothing.
void PortalHotKeys::reportRefusals(const std::vector<HotKeyRef>& refused)
{
    for (HotKeyRef ref : refused) {
        if (const auto report = m_refusalHandler)
            report(ref);
    }
}

void PortalHotKeys::handleActivated(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (m_mode != Mode::portal || !m_session.isOpen() || arguments.size() < 2)
        return;
    // A press from another session, such as one just replaced, is ignored, and so is a message
    // whose second argument is not text.
    if (PortalSession::handleText(arguments.at(0)) != m_session.handle() ||
        arguments.at(1).metaType() != QMetaType::fromType<QString>())
        return;
    const QString name = arguments.at(1).toString();
    for (const auto& [ref, registration] : m_registrations) {
        // A hot key that is registered but not yet accepted has no entry in m_bound and does not
        // fire.
        if (m_bound.count(ref) && nameOf(registration.id) == name) {
            // The loop must end after this call: the handler may change m_registrations, which
            // could leave the iterator pointing at an erased element.
            if (const auto handler = m_handler)
                handler(registration.id);
            return;
        }
    }
}

void PortalHotKeys::handleShortcutsChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (m_mode != Mode::portal || !m_session.isOpen() || arguments.size() < 2 ||
        PortalSession::handleText(arguments.at(0)) != m_session.handle())
        return;
    // Only bound hot keys are looked at; one still waiting for its bind gets its trigger reported
    // with that answer.
    Registrations bound;
    for (HotKeyRef ref : m_bound) {
        if (const auto it = m_registrations.find(ref); it != m_registrations.end())
            bound.insert(*it);
    }
    reportTriggers(arguments.at(1), bound);
}

void PortalHotKeys::reportTriggers(const QVariant& shortcuts, const Registrations& asked)
{
    for (const PortalShortcut& shortcut : portalShortcutsFrom(shortcuts)) {
        const auto found = std::find_if(asked.begin(), asked.end(),
                                        [&](const auto& entry) { return nameOf(entry.second.id) == shortcut.id; });
        // A shortcut changed since it was asked for gets its own answer.
        if (found == asked.end() || !m_registrations.count(found->first))
            continue;
        const Registration* registration = &found->second;
        const QString text = cleanDesktopText(shortcut.properties.value(QStringLiteral("trigger_description")).toString());
        // The handler gets an empty text when the desktop describes no trigger or names the one
        // asked for, and the desktop's own wording when the key is a different one.
        const QString shown = text.isEmpty() || namesTrigger(text, registration->trigger) ? QString() : text;
        if (const auto report = m_triggerHandler)
            report(registration->id, shown);
    }
}

// The registrations and the portal mode stay as they are, so the next change goes through
// scheduleBind and binds the whole set in a new session.
void PortalHotKeys::handleSessionClosed()
{
    qCWarning(lcVelmora) << "The desktop closed the shortcuts session: global shortcuts are off until they change "
                            "or the desktop portal restarts";
    m_bound.clear();
}

} // namespace velmora::platform::linux_
