// SPDX-License-Identifier: MIT
#pragma once

#include "version/VersionByteSource.h"
#include "version/VersionDataLocation.h"

#include <optional>

// Finds the version resource of a Windows PE image (PE32 or PE32+): the first
// name and first language under resource type 16, mapped to its file offset.
// The work grows with the file's size: the section table and the resource
// types are read in blocks, and sections are looked up by address. Where
// sections overlap, by address each ends where the next begins, and of those
// that begin at the same address the first listed counts.
class PeVersionResourceFinder
{
public:
    // Empty when the file is no PE image, has no version resource, or when any
    // header, directory or the data does not lie within the file.
    static std::optional<VersionDataLocation> find(VersionByteSource& source);
};
