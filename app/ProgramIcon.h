// SPDX-License-Identifier: MIT
#pragma once

class QPixmap;

// The program's icon for its windows and the About page. Compiled in: a
// picture read from a file without a format makes Qt try every image plugin.
const QPixmap& ProgramIcon();
