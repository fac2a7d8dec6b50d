// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and loading the module of our sound server output.
#include "platform/linux/audio/PulseOutput.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace velmora::platform::linux_ {

namespace {

// Beside the program in the build tree; where the installation puts it
// otherwise, relative to the program's folder, so that an installation under
// any prefix finds its own.
QStringList moduleCandidates()
{
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QStringLiteral(VELMORA_PULSE_MODULE_NAME);
    return {QDir(programFolder).filePath(name),
            QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(VELMORA_MODULE_RELDIR "/") + name))};
}

} // namespace

bool pulseOutputWentUnanswered(GstElement* output)
{
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(output), "unanswered"))
        return false;
    gboolean unanswered = FALSE;
    g_object_get(output, "unanswered", &unanswered, nullptr);
    return unanswered;
}

void registerPulseOutput()
{
    static const bool registered = [] {
        QStringList looked;
        for (const QString& path : moduleCandidates()) {
            if (!QFileInfo::exists(path)) {
                looked.append(path + QStringLiteral(": not there"));
                continue;
            }
            // Never unloaded: GStreamer keeps the element's type.
            QLibrary module(path);
            using Register = gboolean (*)(const char*);
            auto enter = reinterpret_cast<Register>(module.resolve("velmora_register_pulse_output"));
            if (enter && enter(pulseOutputFactory))
                return true;
            looked.append(path + QStringLiteral(": ") + module.errorString());
        }
        qCWarning(lcVelmora).noquote() << "no sound server output module (" + looked.join(QLatin1String("; "))
                                              + "): the default output is autoaudiosink's choice";
        return false;
    }();
    Q_UNUSED(registered);
}

} // namespace velmora::platform::linux_
