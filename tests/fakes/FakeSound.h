// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ISound.h"

#include <QStringList>

#include <stdexcept>

// Records every sound request: "beep" or "play:<name>", the name's bytes one
// character each (Latin-1), so every byte shows as it was passed; the
// device's hold apart, where it changes.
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
    void HoldDevice(bool hold) override
    {
        if (hold == held)
            return;
        held = hold;
        holds << QStringLiteral("%1 after %2").arg(hold ? u"hold" : u"release").arg(calls.size());
    }
    QStringList calls;
    // Each change of the hold with the number of sound requests before it:
    // "hold after 0", "release after 6".
    QStringList holds;
    bool held = false;
    // When set, every request throws it, as a real service can fail.
    QString failure;

private:
    void failIfAsked() const
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
    }
};
