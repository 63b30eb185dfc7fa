// SPDX-License-Identifier: MIT
#pragma once

#include "version/VersionByteSource.h"
#include "version/VersionDataLocation.h"

#include <optional>
#include <string_view>

// Finds a named section's contents in an ELF file (32 or 64 bit, either byte
// order) through the section header string table.
class ElfSectionFinder
{
public:
    // Empty when the file is no ELF file, has no such section, or when any
    // header, name or the section itself does not lie within the file.
    static std::optional<VersionDataLocation> find(VersionByteSource& source,
                                                   std::string_view sectionName);
};
