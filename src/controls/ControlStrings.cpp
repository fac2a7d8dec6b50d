#include "ControlStrings.h"

#include "platform/Strings.h"

namespace velmora::controls {

QString localizedText(const QString& key, const QString& defaultValue)
{
    return platform::Strings::text(key, defaultValue);
}

} // namespace velmora::controls
