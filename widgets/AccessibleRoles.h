// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Roles for our widgets where Qt's defaults mislead a screen reader: Qt
// reports every QFrame as a "frame", which AT-SPI readers take for a window
// (and drop the focus events of controls inside one that is not active), and
// a plain top-level widget as a "filler". A panel only groups its controls, a
// bevel is lines; a form is a window; a link label is a link a reader can
// press; a line edit is read as one whole line (see the .cpp) and read-only
// text by the words Ctrl+Right moves over. Installed once, before the first
// widget is made.
void InstallAccessibleRoles();

// For the text interfaces here: one run without attributes over a text of
// `count` characters. Qt's empty run at each offset makes Orca drop the last
// character of what it reads.
QString WholeTextRun(int offset, int count, int* startOffset, int* endOffset);
