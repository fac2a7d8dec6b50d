// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Log.h"

// Debug lines (GStreamer's own warnings about a stream, for one) are for a
// developer who asks for them: QT_LOGGING_RULES="velmora.debug=true".
Q_LOGGING_CATEGORY(lcVelmora, "velmora", QtInfoMsg)
