// SPDX-License-Identifier: MIT
#pragma once

#include "version/VersionByteSource.h"

#include <QByteArrayView>

// Bytes already in memory; the buffer must outlive the source.
class VersionBufferSource : public VersionByteSource
{
public:
    explicit VersionBufferSource(QByteArrayView bytes) : m_bytes(bytes) {}

    quint64 size() const override;
    bool read(quint64 offset, void* dest, quint32 length) override;

private:
    QByteArrayView m_bytes;
};
