// SPDX-License-Identifier: MIT
#pragma once

// Roles for our widgets where Qt's defaults mislead a screen reader: Qt
// reports every QFrame as a "frame", which AT-SPI readers take for a window
// (and drop the focus events of controls inside one that is not active), and
// a plain top-level widget as a "filler". A panel only groups its controls, a
// bevel is lines; a form is a window; a line edit is read as one whole line
// (see the .cpp). Installed once, before the first widget is made.
void InstallAccessibleRoles();
