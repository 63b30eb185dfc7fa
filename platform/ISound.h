#pragma once

#include <QString>

// The system's sounds. Both calls return at once; playing goes on in the
// background and failures stay silent.
class ISound
{
public:
    virtual ~ISound() = default;
    // The system's default beep.
    virtual void MessageBeep() = 0;
    // Starts playing a WAV file once, asynchronously.
    virtual void PlaySoundAsync(const QString& fileName) = 0;
};
