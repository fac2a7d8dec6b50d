#pragma once

#include <QString>

namespace velmora::controls {

// The control's own texts: looked up by key in its copy of the string table,
// in the user's language (English, Slovak or Czech), falling back to the
// English default that each text carries.
QString localizedText(const QString& key, const QString& defaultValue);

} // namespace velmora::controls
