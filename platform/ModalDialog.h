// SPDX-License-Identifier: MIT
#pragma once

class QDialog;

// Runs a dialog modally, as QDialog::exec does, and afterwards gives the
// window that the window system focuses back its active state, which a
// screen reader follows: Qt drops the activation that arrives while a popup
// of the dialog (its name completion) is still open, and the reader then
// hears nothing more from the window.
int ExecModal(QDialog& dialog);

// What ExecModal does after the dialog: when the window system's focus
// window is not the one Qt holds active and no popup is open, activates it.
// Returns whether it had to.
bool ReactivateFocusWindow();
