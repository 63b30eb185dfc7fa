// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ISound.h"

#include <QStringList>

#include <stdexcept>

// Records every sound request: "beep" or "play:<name>", the name's bytes one
// character each (Latin-1), so every byte shows as it was passed.
class FakeSound : public ISound
{
public:
    void MessageBeep() override
    {
        failIfAsked();
        calls << QStringLiteral("beep");
    }
    void PlaySoundAsync(const QByteArray& nativeFileName) override
    {
        failIfAsked();
        calls << QStringLiteral("play:") + QString::fromLatin1(nativeFileName);
    }
    QStringList calls;
    // When set, every request throws it, as a real service can fail.
    QString failure;

private:
    void failIfAsked() const
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
    }
};
