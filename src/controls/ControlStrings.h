#pragma once

#include <QString>

namespace velmora::controls {

// The control's own texts: looked up by id in the application's catalogues
// (compiled into the control), in the user's language, falling back to the
// English default that each text carries.
QString localizedText(const char* id, const QString& defaultValue);

} // namespace velmora::controls
