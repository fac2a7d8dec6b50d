// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

// The intents framework: how the desktop (voice commands, automation, the
// command line, the companion control) asks the running application to do
// something. The application declares its intents, entities and phrases with
// the types below; the framework resolves parameters through the entities'
// queries, expands the phrases and delivers each request to the application's
// process (on Linux over the session bus, see IntentService).
namespace velmora::platform {

// A translated text, named by its id. Its English default is the English
// catalogue's text, which stands under every language (platform/Strings.h).
struct LocalizedStringResource {
    QString key;

    QString text() const;
};

// Hands the application's long-lived objects to its intents. The application
// registers each object once, before the first intent runs; an intent declares
// an AppDependency of the same type and reaches the object through it.
class AppDependencyManager {
public:
    static AppDependencyManager& shared();

    // Registers (or replaces) the provider for T, with no key.
    template <class T>
    void add(std::function<T&()> provider)
    {
        m_providers[std::type_index(typeid(T))] = [provider = std::move(provider)]() -> void* {
            return &provider();
        };
    }

    // The object for T, or nullptr before one is registered.
    template <class T>
    T* resolve() const
    {
        const auto it = m_providers.find(std::type_index(typeid(T)));
        return it == m_providers.end() ? nullptr : static_cast<T*>(it->second());
    }

    template <class T>
    void remove()
    {
        m_providers.erase(std::type_index(typeid(T)));
    }

private:
    std::unordered_map<std::type_index, std::function<void*()>> m_providers;
};

// An intent's dependency: resolved through the shared manager each time it is
// used, so that an intent made before the registration still finds the object.
template <class T>
class AppDependency {
public:
    T* get() const { return AppDependencyManager::shared().resolve<T>(); }
};

// The framework's view of one entity: its identifier and the title of its
// display representation.
struct AppEntity {
    QString id;
    QString title;

    friend bool operator==(const AppEntity&, const AppEntity&) = default;
};

// An entity type and its query. `entitiesMatching` is empty for a type whose
// query does not answer text searches.
struct EntityType {
    QString name;
    LocalizedStringResource displayName;
    std::function<QList<AppEntity>(const QStringList& identifiers)> entitiesFor;
    std::function<QList<AppEntity>(const QString& text)> entitiesMatching;
    std::function<QList<AppEntity>()> suggestedEntities;
};

struct IntentParameter {
    QString name;
    LocalizedStringResource title;
    std::shared_ptr<const EntityType> type;
};

enum class IntentKind {
    app,           // a plain app intent
    audioPlayback, // an audio-playback (system) intent
};

// Parameter values by parameter name, each an entity already found by its query.
using IntentArguments = QHash<QString, AppEntity>;

// One intent, made for one request with its parameters filled in. `perform`
// runs on the main thread and has no result: an intent never fails.
class AppIntent {
public:
    virtual ~AppIntent() = default;
    virtual void perform() = 0;
};

struct IntentType {
    QString name;
    LocalizedStringResource title;
    IntentKind kind = IntentKind::app;
    QList<IntentParameter> parameters;
    // A summary with "${parameter}" tokens; empty: the title.
    QString parameterSummary;
    std::function<std::unique_ptr<AppIntent>(const IntentArguments&)> make;
};

// The token that phrases use for the application's name.
inline constexpr char applicationNameToken[] = "${applicationName}";

struct AppShortcut {
    IntentType intent;
    // Phrases with the application-name token and "${parameter}" tokens.
    QStringList phrases;
    LocalizedStringResource shortTitle;
    QString systemImageName;
};

class AppShortcutsProvider {
public:
    virtual ~AppShortcutsProvider() = default;
    virtual QList<AppShortcut> appShortcuts() const = 0;
};

// One phrase as offered to the user: every token filled in.
struct ShortcutPhrase {
    QString phrase;
    QString intent;
    QString shortTitle;
    QString systemImageName;
    IntentArguments arguments;
};

// The answer to one request. `error` is empty on success, else one of the
// names below, with a one-line `message` for the user.
struct IntentReply {
    QString error;
    QString message;
    QString value;             // performPhrase: the intent that ran
    QList<QVariantMap> items;  // entities: {"id", "title"}; shortcuts: see IntentCenter::shortcuts

    bool ok() const { return error.isEmpty(); }
    static IntentReply failure(QString error, QString message)
    {
        IntentReply reply;
        reply.error = std::move(error);
        reply.message = std::move(message);
        return reply;
    }
};

namespace intent_errors {
inline constexpr char unknownIntent[] = "UnknownIntent";
inline constexpr char unknownParameter[] = "UnknownParameter";
inline constexpr char missingParameter[] = "MissingParameter";
inline constexpr char invalidParameter[] = "InvalidParameter";
inline constexpr char unknownEntity[] = "UnknownEntity";
inline constexpr char ambiguousEntity[] = "AmbiguousEntity";
inline constexpr char unknownEntityType[] = "UnknownEntityType";
inline constexpr char unknownPhrase[] = "UnknownPhrase";
// Transport: no session bus, no application and none could be started, the
// application that was started ended with a reason (the message), or the
// application did not answer.
inline constexpr char noSessionBus[] = "NoSessionBus";
inline constexpr char notRunning[] = "NotRunning";
inline constexpr char startFailed[] = "StartFailed";
inline constexpr char noReply[] = "NoReply";
} // namespace intent_errors

// The framework inside the application's process: it knows the declared
// intents and phrases and performs requests. Main thread only.
class IntentCenter {
public:
    static IntentCenter& shared();

    static QString applicationName();

    // Takes the provider's shortcuts (and through them the intents, their
    // parameters and entity types), fills the phrases' parameters with each
    // type's suggested entities, and starts answering requests from outside
    // the process (serve), once.
    void updateAppShortcutParameters(const AppShortcutsProvider& provider);
    // Makes the center reachable from outside (IntentService::serve) unless it
    // already is; false when it cannot be.
    bool serve();

    // While the application launches, requests from outside wait: the
    // transport offers each to `hold`, which keeps it while launching and
    // returns false otherwise (the request then runs at once). Once launched,
    // the held requests run in their order of arrival. Not launching is the
    // default.
    void beginLaunching();
    bool hold(std::function<void()> request);
    void finishLaunching();
    bool isLaunching() const { return m_launching; }

    // A request by intent name; each parameter given as an entity identifier or
    // as text that the entity's query resolves (an exact title, else the one
    // entity whose title contains it).
    IntentReply perform(const QString& intent, const QVariantMap& parameters);
    // A phrase as text; case, diacritics and surrounding blanks do not matter.
    IntentReply performPhrase(const QString& text);
    // Without `search`: the suggested entities; with it: the query's matches.
    IntentReply entities(const QString& entityType, const std::optional<QString>& search) const;
    // Every phrase with its parameters filled in, in the shortcuts' order.
    IntentReply shortcuts() const;

    const QList<ShortcutPhrase>& phrases() const { return m_phrases; }
    std::optional<IntentType> intentType(const QString& name) const;
    // Tests: forget every declaration.
    void reset();

private:
    std::shared_ptr<const EntityType> entityType(const QString& name) const;
    IntentReply run(const IntentType& type, const IntentArguments& arguments);

    QList<AppShortcut> m_shortcuts;
    QList<ShortcutPhrase> m_phrases;
    bool m_serving = false;
    bool m_launching = false;
    QList<std::function<void()>> m_held;
};

// Delivery between processes. In the application, `serve` makes the center
// reachable (before the application owns its bus name, so that nothing can
// call it in between); elsewhere (the command line) the other operations ask
// the running application, which the desktop starts when none runs.
class IntentService : public PlatformService<IntentService> {
public:
    static std::unique_ptr<IntentService> makeDefault();

    virtual bool serve(IntentCenter& center) = 0;

    virtual IntentReply perform(const QString& intent, const QVariantMap& parameters) = 0;
    virtual IntentReply performPhrase(const QString& phrase) = 0;
    virtual IntentReply entities(const QString& entityType, const std::optional<QString>& search) = 0;
    virtual IntentReply shortcuts() = 0;
    // Waits until an application answers requests (after one was started by hand).
    virtual bool waitForApplication(int timeoutMs) = 0;
};

// The longest text that may name an entity or a phrase, in UTF-16 code
// units. Texts come from any caller on the bus and folding them (Unicode
// compatibility decomposition) costs time quadratic in a run of combining
// marks, so a longer text is never folded: it names nothing.
inline constexpr qsizetype maxSearchTextLength = 1024;
inline bool isSearchableText(const QString& text) { return text.size() <= maxSearchTextLength; }

// The desktop's locale-aware standard containment test: ignores case and
// diacritics; an empty `needle`, one that folds to nothing (only combining
// marks) and one longer than maxSearchTextLength are contained in nothing.
bool localizedStandardContains(const QString& haystack, const QString& needle);
// The form in which two texts compare ignoring case and diacritics.
QString foldedForSearch(const QString& text);

} // namespace velmora::platform
