// SPDX-License-Identifier: MIT
#pragma once

#include "version/VersionByteSource.h"

#include <QFile>
#include <QString>

class VersionFileSource : public VersionByteSource
{
public:
    explicit VersionFileSource(const QString& fileName);

    // False for anything that is not a readable regular file.
    bool isOpen() const { return m_file.isOpen(); }

    quint64 size() const override;
    bool read(quint64 offset, void* dest, quint32 length) override;

private:
    QFile m_file;
    quint64 m_size = 0;
};
