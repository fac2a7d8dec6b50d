// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/ClipboardPasteboard.h"

#include "platform/Log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmora::platform {

std::unique_ptr<Pasteboard> Pasteboard::makeDefault() { return std::make_unique<linux_::ClipboardPasteboard>(); }

namespace linux_ {
namespace {

QClipboard* clipboard()
{
    // Without a GUI application (a subcommand run in a terminal) there is no clipboard.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

} // namespace

void ClipboardPasteboard::clearContents()
{
    if (QClipboard* c = clipboard())
        c->clear(QClipboard::Clipboard);
}

void ClipboardPasteboard::setString(const QString& text)
{
    if (QClipboard* c = clipboard())
        c->setText(text, QClipboard::Clipboard);
    else
        qCWarning(lcVelmora) << "No clipboard without a display; text not copied";
}

QString ClipboardPasteboard::string() const
{
    QClipboard* c = clipboard();
    return c ? c->text(QClipboard::Clipboard) : QString();
}

} // namespace linux_
} // namespace velmora::platform
