// SPDX-License-Identifier: MIT
#pragma once

// The program's start before the message loop: the application object's
// title and help-file name, the main window through its creation sequence,
// then the hidden help window. The application object must exist.
void PrepareProgram();
