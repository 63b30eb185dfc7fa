// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The system's sounds. Both calls return at once; playing goes on in the
// background and failures stay silent.
class ISound
{
public:
    virtual ~ISound() = default;
    // The system's default beep.
    virtual void MessageBeep() = 0;
    // Starts playing a WAV file once, asynchronously. The name is the file
    // system's own bytes, so a name in any encoding reaches the file.
    virtual void PlaySoundAsync(const QByteArray& nativeFileName) = 0;
    // While held, the sound device stays open from one sound to the next
    // (the alarm's steps, one a second); let go, it closes once what plays
    // has ended. Asking for what already holds changes nothing.
    virtual void HoldDevice(bool hold) = 0;
};
