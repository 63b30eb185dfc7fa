#pragma once

#include "platform/ISound.h"

#include <QStringList>

// Records every sound request: "beep" or "play:<name>".
class FakeSound : public ISound
{
public:
    void MessageBeep() override { calls << QStringLiteral("beep"); }
    void PlaySoundAsync(const QString& fileName) override
    {
        calls << QStringLiteral("play:") + fileName;
    }
    QStringList calls;
};
