#pragma once

// What the start command made of the minutes text.
enum class StartOutcome {
    Ignored,  // blank: nothing changes
    Rejected, // not a whole number: the field gets the current minutes back
    Started   // counting from the new minutes, the alarm reset
};
