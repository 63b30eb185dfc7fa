// SPDX-License-Identifier: MIT
#pragma once

// A read-only QPlainTextEdit as a screen reader reads it, with words as
// AT-SPI counts them: from a word's start to the next word's start, the
// blanks after it included, the next start being where Ctrl+Right stops.
// Qt's own interface ends a word before its blanks; Orca then finds nothing
// between the caret's old and new places on the first Ctrl+Right in a line,
// and the line's first word goes unsaid. Lines, characters and the rest are
// read as Qt reads them. Made by the toolkit's roles (AccessibleRoles.h).

class QAccessibleInterface;
class QPlainTextEdit;

QAccessibleInterface* NewReadOnlyTextAccessible(QPlainTextEdit* memo);
