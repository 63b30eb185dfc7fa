// Feeds arbitrary bytes to the block lookup and to the ELF and PE readers,
// and the data that the readers find to the lookup again.
#include "about/ElfSectionFinder.h"
#include "about/PeVersionResourceFinder.h"
#include "about/VersionBlock.h"
#include "about/VersionBufferSource.h"
#include "about/VersionSectionName.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

void queryAll(QByteArrayView block)
{
    static const char16_t* const kPaths[] = {u"StringFileInfo\\040904E4\\CompanyName",
                                             u"StringFileInfo\\040904E4\\FileVersion",
                                             u"StringFileInfo\\040904E4\\OriginalFilename",
                                             u"StringFileInfo\\040904E4\\Comments",
                                             u"\\VarFileInfo\\Translation",
                                             u"StringFileInfo\\040904E4"};
    for (const char16_t* path : kPaths)
        (void)VersionBlock::queryText(block, QStringView(path));
}

void queryFound(QByteArrayView file, const std::optional<VersionDataLocation>& found)
{
    if (!found)
        return;
    // The readers promise a range inside the input; a wrong one fails here.
    if (found->offset > quint64(file.size()) ||
        found->size > quint64(file.size()) - found->offset || found->size > kMaxVersionDataSize)
        __builtin_trap();
    queryAll(file.sliced(static_cast<qsizetype>(found->offset), found->size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    queryAll(bytes);
    VersionBufferSource elf(bytes);
    queryFound(bytes, ElfSectionFinder::find(elf, kVersionSectionName));
    VersionBufferSource pe(bytes);
    queryFound(bytes, PeVersionResourceFinder::find(pe));
    return 0;
}
