// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AlertSound.h"

#include <QApplication>

namespace velmora::platform {
namespace linux_ {
namespace {

// The desktop's bell (on X11 the server's bell, which the desktop may play as a sound).
class QtAlertSound final : public AlertSound {
public:
    void beep() override
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    }
};

} // namespace
} // namespace linux_

std::unique_ptr<AlertSound> AlertSound::makeDefault() { return std::make_unique<linux_::QtAlertSound>(); }

} // namespace velmora::platform
