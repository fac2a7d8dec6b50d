// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Pasteboard.h"

#include <QStringList>

namespace velmora::test {

// An in-memory clipboard that logs each operation ("clear", "set:<text>").
class FakePasteboard final : public platform::Pasteboard {
public:
    FakePasteboard() { install(this); }
    ~FakePasteboard() override { install(nullptr); }

    void clearContents() override;
    void setString(const QString& text) override;
    QString string() const override { return contents; }

    QString contents;
    QStringList operations;
};

} // namespace velmora::test
