#pragma once

#include "platform/IUrlOpener.h"

#include <QStringList>

class FakeUrlOpener : public IUrlOpener
{
public:
    void open(const QString& target) override { opened << target; }
    QStringList opened;
};
