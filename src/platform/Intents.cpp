// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Intents.h"

#include "platform/Log.h"
#include "platform/Strings.h"

#include <algorithm>

namespace velmora::platform {
namespace {

// Turns declared shortcuts into concrete phrases and resolves requests into an intent whose
// parameters are entities. updateAppShortcutParameters stores the provider's shortcuts and expands
// their phrases; later requests are answered from those two lists. Requests by intent name and by
// phrase end in the same run step, the first after querying for entities, the second with the
// arguments stored at expansion. Text from callers has its length checked before it is folded.
// Between beginLaunching and the end of finishLaunching, hold queues requests instead of letting
// them run.
QString token(const QString& parameter) { return QStringLiteral("${") + parameter + QLatin1Char('}'); }

// A phrase as the user may type it: blanks collapsed, a closing full stop,
// question or exclamation mark dropped, case and diacritics folded.
QString phraseKey(const QString& text)
{
    QString s = text.simplified();
    while (!s.isEmpty() && (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char('!')) || s.endsWith(QLatin1Char('?'))))
        s.chop(1);
    // Trims again for a blank that stood before the dropped mark: "Play Jazz ?" becomes "play
    // jazz".
    return foldedForSearch(s.trimmed());
}

QVariantMap entityItem(const AppEntity& entity)
{
    return {{QStringLiteral("id"), entity.id}, {QStringLiteral("title"), entity.title}};
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Fills the phrase's parameter tokens with every combination of the
// parameters' suggested entities.
void expand(const AppShortcut& shortcut, const QString& phrase, qsizetype index, IntentArguments arguments,
            QList<ShortcutPhrase>& out)
{
    const auto& parameters = shortcut.intent.parameters;
    // Past the last parameter the phrase is complete; each path of the recursion that gets here
    // adds one phrase.
    if (index == parameters.size()) {
        out.append(ShortcutPhrase{phrase, shortcut.intent.name, shortcut.shortTitle.text(), shortcut.systemImageName,
                                  arguments});
        return;
    }
    const IntentParameter& parameter = parameters[index];
    const QString tok = token(parameter.name);
    // A parameter that the phrase does not mention is left out of the arguments instead of
    // multiplying the phrase.
    if (!phrase.contains(tok)) {
        expand(shortcut, phrase, index + 1, arguments, out);
        return;
    }
    // A token that nothing can fill drops the whole phrase, so no raw token reaches the user. An
    // empty list of suggestions has the same effect through the loop below.
    if (!parameter.type || !parameter.type->suggestedEntities)
        return;
    // Each entity gets its own copy of phrase and arguments, so siblings do not mix. Two
    // parameters with 2 and 3 suggestions give 6 phrases, grouped by the first parameter's entity.
    for (const AppEntity& entity : parameter.type->suggestedEntities()) {
        IntentArguments filled = arguments;
        filled.insert(parameter.name, entity);
        QString text = phrase;
        text.replace(tok, entity.title);
        expand(shortcut, text, index + 1, filled, out);
    }
}

} // namespace

QString LocalizedStringResource::text() const { return Strings::text(key); }

AppDependencyManager& AppDependencyManager::shared()
{
    static AppDependencyManager manager;
    return manager;
}

QString foldedForSearch(const QString& text)
{
    // Decomposition splits an accented letter into its base and a combining mark, which the loop
    // then drops: "Café" ends as "cafe". Without it the accent would stay inside the letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

bool localizedStandardContains(const QString& haystack, const QString& needle)
{
    if (!isSearchableText(needle))
        return false;
    // A text that folds to nothing (empty, or only combining marks) has no
    // letters to look for: it names nothing rather than everything.
    const QString wanted = foldedForSearch(needle);
    return !wanted.isEmpty() && foldedForSearch(haystack).contains(wanted);
}

IntentCenter& IntentCenter::shared()
{
    static IntentCenter center;
    return center;
}

QString IntentCenter::applicationName() { return QStringLiteral("Velmora"); }

void IntentCenter::updateAppShortcutParameters(const AppShortcutsProvider& provider)
{
    m_shortcuts = provider.appShortcuts();
    // Built anew on each call, so a repeated call picks up the current suggestions and leaves no
    // stale phrases.
    m_phrases.clear();
    for (const AppShortcut& shortcut : m_shortcuts) {
        for (QString phrase : shortcut.phrases) {
            // The application name is filled in first, which leaves expand only the parameter
            // tokens.
            phrase.replace(QLatin1String(applicationNameToken), applicationName());
            expand(shortcut, phrase, 0, {}, m_phrases);
        }
    }
    serve();
}

bool IntentCenter::serve()
{
    // A failed attempt leaves the flag false, so the next call tries again; after a success the
    // service is not asked twice.
    if (!m_serving)
        m_serving = IntentService::shared().serve(*this);
    return m_serving;
}

void IntentCenter::beginLaunching() { m_launching = true; }

bool IntentCenter::hold(std::function<void()> request)
{
    if (!m_launching)
        return false;
    m_held.append(std::move(request));
    return true;
}

void IntentCenter::finishLaunching()
{
    // A held request may spin the event loop and let another one in: it
    // queues behind those already held.
    while (!m_held.isEmpty()) {
        // Taken out of the list before it runs, because the request may cause another to be
        // appended while it is running.
        const std::function<void()> request = m_held.takeFirst();
        request();
    }
    // Cleared only once the queue is empty: a request arriving during the loop must still be held,
    // or it would overtake those waiting.
    m_launching = false;
}

// Drops held requests without running them. Clearing the serving flag makes the next serve ask the
// service again.
void IntentCenter::reset()
{
    m_shortcuts.clear();
    m_phrases.clear();
    m_serving = false;
    m_launching = false;
    m_held.clear();
}

// Returns a copy, so the caller's type outlives a replacement of the shortcuts while the intent
// runs. When several shortcuts share an intent name, the first one declared is found.
std::optional<IntentType> IntentCenter::intentType(const QString& name) const
{
    for (const AppShortcut& shortcut : m_shortcuts) {
        if (shortcut.intent.name == name)
            return shortcut.intent;
    }
    return std::nullopt;
}

// Entity types have no list of their own: one is found only through a parameter of a declared
// shortcut's intent.
std::shared_ptr<const EntityType> IntentCenter::entityType(const QString& name) const
{
    for (const AppShortcut& shortcut : m_shortcuts) {
        for (const IntentParameter& parameter : shortcut.intent.parameters) {
            if (parameter.type && parameter.type->name == name)
                return parameter.type;
        }
    }
    return nullptr;
}

// The reply names the intent and carries no outcome, since perform returns nothing.
IntentReply IntentCenter::run(const IntentType& type, const IntentArguments& arguments)
{
    if (type.make) {
        if (auto intent = type.make(arguments))
            intent->perform();
    }
    IntentReply reply;
    reply.value = type.name;
    return reply;
}

IntentReply IntentCenter::perform(const QString& intent, const QVariantMap& parameters)
{
    const auto type = intentType(intent);
    if (!type)
        return IntentReply::failure(intent_errors::unknownIntent, QStringLiteral("no intent named ") + quoted(intent));
    // Names are checked before values, so a misspelt parameter is reported as unknown and not as
    // the missing one it leaves behind. No entity query has run yet.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        const bool known = std::any_of(type->parameters.begin(), type->parameters.end(),
                                       [&](const IntentParameter& p) { return p.name == it.key(); });
        if (!known)
            return IntentReply::failure(intent_errors::unknownParameter,
                                        intent + QStringLiteral(" has no parameter ") + quoted(it.key()));
    }
    IntentArguments arguments;
    for (const IntentParameter& parameter : type->parameters) {
        // Replies are for developers and not translated: the parameter by its name.
        const QString& what = parameter.name;
        const auto value = parameters.constFind(parameter.name);
        if (value == parameters.constEnd())
            return IntentReply::failure(intent_errors::missingParameter,
                                        intent + QStringLiteral(" needs a ") + what);
        // Only a string is accepted; a number is refused, not converted.
        if (value->typeId() != QMetaType::QString || !parameter.type)
            return IntentReply::failure(intent_errors::invalidParameter,
                                        QStringLiteral("the parameter ") + quoted(parameter.name)
                                            + QStringLiteral(" takes text"));
        const QString text = value->toString();
        // The reply gives the length instead of repeating the overlong text.
        if (!isSearchableText(text))
            return IntentReply::failure(intent_errors::unknownEntity,
                                        QStringLiteral("no ") + what + QStringLiteral(" matches a text of ")
                                            + QString::number(text.size()) + QStringLiteral(" characters"));
        const EntityType& entityType = *parameter.type;
        // The text is tried as an identifier first, so an identifier wins over an equal title, and
        // the title search runs only when this finds nothing.
        QList<AppEntity> found = entityType.entitiesFor ? entityType.entitiesFor({text}) : QList<AppEntity>{};
        if (found.isEmpty() && entityType.entitiesMatching) {
            const QList<AppEntity> matches = entityType.entitiesMatching(text);
            const QString key = foldedForSearch(text.trimmed());
            for (const AppEntity& entity : matches) {
                // Exact titles push out partial ones: if "jazz" matches "Jazz" and "Jazz FM", only
                // "Jazz" is kept.
                if (foldedForSearch(entity.title) == key)
                    found.append(entity);
            }
            // With no exact title, every match is a candidate: a single one is accepted, several
            // are refused below with their titles listed.
            if (found.isEmpty())
                found = matches;
            if (found.size() > 1) {
                QStringList titles;
                for (const AppEntity& entity : found)
                    titles << entity.title;
                return IntentReply::failure(intent_errors::ambiguousEntity,
                                            quoted(text) + QStringLiteral(" matches several ") + what
                                                + QStringLiteral("s: ") + titles.join(QStringLiteral(", ")));
            }
        }
        if (found.isEmpty())
            return IntentReply::failure(intent_errors::unknownEntity,
                                        QStringLiteral("no ") + what + QStringLiteral(" matches ") + quoted(text));
        arguments.insert(parameter.name, found.first());
    }
    return run(*type, arguments);
}

IntentReply IntentCenter::performPhrase(const QString& text)
{
    if (!isSearchableText(text))
        return IntentReply::failure(intent_errors::unknownPhrase,
                                    QStringLiteral("no shortcut phrase has ") + QString::number(text.size())
                                        + QStringLiteral(" characters"));
    const QString key = phraseKey(text);
    // Text made only of blanks or closing marks has an empty key and is reported as unknown
    // without being compared.
    if (!key.isEmpty()) {
        // Stored phrases pass through the same phraseKey, so both sides compare in one form. If
        // two have equal keys, the earlier shortcut's phrase wins.
        for (const ShortcutPhrase& phrase : m_phrases) {
            if (phraseKey(phrase.phrase) != key)
                continue;
            if (const auto type = intentType(phrase.intent))
                return run(*type, phrase.arguments);
        }
    }
    return IntentReply::failure(intent_errors::unknownPhrase,
                                QStringLiteral("no shortcut phrase ") + quoted(text.simplified()));
}

IntentReply IntentCenter::entities(const QString& entityTypeName, const std::optional<QString>& search) const
{
    const auto type = entityType(entityTypeName);
    if (!type)
        return IntentReply::failure(intent_errors::unknownEntityType,
                                    QStringLiteral("no entity type named ") + quoted(entityTypeName));
    QList<AppEntity> entities;
    // An absent search and an empty one differ: absent lists the suggestions, while an empty
    // string still goes to the type's text query.
    if (!search) {
        if (type->suggestedEntities)
            entities = type->suggestedEntities();
    } else if (type->entitiesMatching) {
        if (isSearchableText(*search)) // a longer text matches nothing
            entities = type->entitiesMatching(*search);
    } else {
        return IntentReply::failure(intent_errors::invalidParameter,
                                    entityTypeName + QStringLiteral(" does not answer text searches"));
    }
    IntentReply reply;
    for (const AppEntity& entity : entities)
        reply.items.append(entityItem(entity));
    return reply;
}

IntentReply IntentCenter::shortcuts() const
{
    IntentReply reply;
    for (const ShortcutPhrase& phrase : m_phrases) {
        QVariantMap parameters;
        // Gives the entity's identifier, not its title, which is the form that perform tries
        // first.
        for (auto it = phrase.arguments.begin(); it != phrase.arguments.end(); ++it)
            parameters.insert(it.key(), it->id);
        reply.items.append({{QStringLiteral("phrase"), phrase.phrase},
                            {QStringLiteral("intent"), phrase.intent},
                            {QStringLiteral("shortTitle"), phrase.shortTitle},
                            {QStringLiteral("systemImage"), phrase.systemImageName},
                            {QStringLiteral("parameters"), parameters}});
    }
    return reply;
}

} // namespace velmora::platform
