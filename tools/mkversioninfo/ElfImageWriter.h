// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A minimal relocatable ELF file with the given PROGBITS sections and a
// section header string table, in either class and byte order. Serves as
// fixture and fuzz seed for the section reader.
class ElfImageWriter
{
public:
    struct Section
    {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    static std::vector<std::uint8_t> build(const std::vector<Section>& sections, bool elf64,
                                           bool bigEndian);
};
