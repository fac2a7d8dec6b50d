/*
 * Turns the Latin-1 id into a QString and leaves lookup to platform::Strings.
 */
#include "ControlStrings.h"

#include "platform/Strings.h"

namespace velmora::controls {

QString localizedText(const char* id, const QString& defaultValue)
{
    return platform::Strings::text(QString::fromLatin1(id), defaultValue);
}

} // namespace velmora::controls
