// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The system log: one Qt logging category, written to stderr or the journal.
// Log lines are for developers and are never translated.
Q_DECLARE_LOGGING_CATEGORY(lcVelmora)
