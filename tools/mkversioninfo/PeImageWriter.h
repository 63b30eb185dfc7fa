// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// A minimal PE image with one .rsrc section that holds a version resource
// (type 16, name 1, language 0x0409). It carries no code; it serves as
// fixture and fuzz seed for the resource reader.
class PeImageWriter
{
public:
    static std::vector<std::uint8_t> build(const std::vector<std::uint8_t>& versionBlock,
                                           bool pe32Plus);
};
