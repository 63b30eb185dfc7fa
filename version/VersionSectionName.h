// SPDX-License-Identifier: MIT
#pragma once

// The ELF section that carries the program's version block. Shared by the
// build-time generator and the reader, so plain C++ only.
inline constexpr char kVersionSectionName[] = ".vornic_version";
