#pragma once

#include "platform/ISound.h"

#include <QStringList>

// Records every sound request: "beep" or "play:<name>", the name's bytes one
// character each (Latin-1), so every byte shows as it was passed.
class FakeSound : public ISound
{
public:
    void MessageBeep() override { calls << QStringLiteral("beep"); }
    void PlaySoundAsync(const QByteArray& nativeFileName) override
    {
        calls << QStringLiteral("play:") + QString::fromLatin1(nativeFileName);
    }
    QStringList calls;
};
