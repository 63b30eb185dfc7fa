// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IUrlOpener.h"

#include <QStringList>

#include <stdexcept>

class FakeUrlOpener : public IUrlOpener
{
public:
    void open(const QString& target) override
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        opened << target;
    }
    QStringList opened;
    // When set, every request throws it, as a real opener can fail.
    QString failure;
};
