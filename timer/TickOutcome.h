// SPDX-License-Identifier: MIT
#pragma once

// What one tick asks of the window, beyond the caption that every tick sets.
struct TickOutcome
{
    enum class Display {
        Unchanged, // stopped: display, title and colours stay
        Clock,     // the clock text on the display, the caption as the title
        Count      // the count on the display and as the title
    };
    enum class Sound {
        None,
        Beep,
        // The first step: play the WAV file, or beep when it does not exist.
        PlayWavOrBeep,
        // A later step: the file plays on; beep only when it does not exist.
        BeepWithoutWav
    };

    Display display = Display::Unchanged;
    // One of the alarm's six steps ran; the fields below apply only then.
    bool alarmStep = false;
    // The first step: restore the window and bring the Timer page forward.
    bool bringToFront = false;
    // White digits on black for this step, else black on white.
    bool inverted = false;
    Sound sound = Sound::None;
};
