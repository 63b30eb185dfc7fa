// SPDX-License-Identifier: MIT
#pragma once

// What a window's close handler decides: caNone refuses the close.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
