// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Strings.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace velmora::platform {
namespace {

const QString catalogueFolder = QStringLiteral(":/translations");
const QString cataloguePrefix = QStringLiteral("velmora_");

struct Translators {
    QPointer<QCoreApplication> app; // the one they are installed in
    std::unique_ptr<QTranslator> english;
    std::unique_ptr<QTranslator> chosen;
    std::unique_ptr<QTranslator> qt; // Qt's own texts (key names …) in the chosen language
    QString language = QStringLiteral("en");
};

Translators& translators()
{
    static Translators t;
    return t;
}

// Installs English and, above it, the catalogue of `language`, or of the
// first of the user's interface languages that has one.
void install(const QString& language)
{
    if (!QCoreApplication::instance())
        return;
    Translators& t = translators();
    if (t.app != QCoreApplication::instance()) {
        // A new application object starts without translators.
        t.english.reset();
        t.chosen.reset();
        t.qt.reset();
        t.app = QCoreApplication::instance();
    }
    if (!t.english) {
        t.english = std::make_unique<QTranslator>();
        if (t.english->load(cataloguePrefix + QStringLiteral("en"), catalogueFolder))
            QCoreApplication::installTranslator(t.english.get());
        else
            qCWarning(lcVelmora) << "The English texts are missing from the resources";
    }
    if (t.chosen) {
        QCoreApplication::removeTranslator(t.chosen.get());
        t.chosen.reset();
    }
    if (t.qt) {
        QCoreApplication::removeTranslator(t.qt.get());
        t.qt.reset();
    }
    t.language = QStringLiteral("en");
    auto chosen = std::make_unique<QTranslator>();
    const bool loaded = language.isEmpty()
        ? chosen->load(QLocale(), QStringLiteral("velmora"), QStringLiteral("_"), catalogueFolder)
        : chosen->load(cataloguePrefix + language, catalogueFolder);
    if (!loaded)
        return;
    t.language = QLocale(chosen->language()).name().section(QLatin1Char('_'), 0, 0);
    QCoreApplication::installTranslator(chosen.get());
    t.chosen = std::move(chosen);
    // Qt's catalogue of the same language, where the system has it
    // (qt6-translations-l10n): the names of keys in shortcuts come from it.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_") + t.language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        t.qt = std::move(qt);
    }
}

void installForUser() { install(QString()); }

} // namespace

// Every program that links this file gets its texts as its application
// object is made, before any text is looked up.
Q_COREAPP_STARTUP_FUNCTION(installForUser)

QString Strings::text(const char* id) { return qtTrId(id); }

QString Strings::text(const QString& id) { return text(id.toUtf8().constData()); }

QString Strings::language() { return translators().language; }

void Strings::setLanguage(const QString& language) { install(language); }

} // namespace velmora::platform
