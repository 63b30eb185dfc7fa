#pragma once

// Reads the settings file into Form1's controls and CountSeconds; called once
// from the creation sequence.
void LoadSettings();

// Writes Form1's controls into the settings file; called at each close.
// Throws EIniFileException when the file cannot be written.
void SaveSettings();
