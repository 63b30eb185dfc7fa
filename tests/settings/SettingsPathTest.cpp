// SPDX-License-Identifier: MIT
#include "settings/SettingsPath.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Runs a table of executable paths through SettingsPath and compares the resulting bytes. What
// follows the last dot of the last path component gives way to INI, and a name without a dot gains
// .INI; dots in folder names do not count, so /a.b/vornic becomes /a.b/vornic.INI.
struct PathCase
{
    const char* executable;
    const char* expected;
};

const PathCase pathCases[] = {
    {"/opt/vornic/vornic", "/opt/vornic/vornic.INI"},
    {"/opt/vornic/vornic.exe", "/opt/vornic/vornic.INI"},
    {"/opt/vornic/vornic.ini", "/opt/vornic/vornic.INI"},
    {"/a.b/vornic", "/a.b/vornic.INI"},
    {"/a.b/c.d/vornic", "/a.b/c.d/vornic.INI"},
    {"/x/count.down.bin", "/x/count.down.INI"},
    {"/x/name.", "/x/name.INI"},
    {"/x/.hidden", "/x/.INI"},
    {"vornic", "vornic.INI"},
    {"vornic.bin", "vornic.INI"},
    {"/", "/.INI"},
    {"/Zähler/uhr.exe", "/Zähler/uhr.INI"},
    // Bytes that are not UTF-8 (Latin-1 here).
    {"/caf\xE9/vornic", "/caf\xE9/vornic.INI"},
    {"/caf\xE9.d/vornic\xFF.bin", "/caf\xE9.d/vornic\xFF.INI"},
};

// GoogleTest finds this by argument-dependent lookup and shows the path instead of the raw bytes
// of the struct.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.executable;
}

class SettingsPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(SettingsPathTest, ReplacesTheExtension)
{
    const PathCase& c = GetParam();
    // The path stays in bytes, since a name holding \xE9 alone would not survive decoding as
    // UTF-8.
    const QByteArray native(c.executable);
    EXPECT_EQ(SettingsPath(native).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsPathTest, ::testing::ValuesIn(pathCases));

} // namespace
