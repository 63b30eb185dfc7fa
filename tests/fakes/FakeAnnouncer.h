// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IAnnouncer.h"

#include <QStringList>

// Records every announcement's text.
class FakeAnnouncer : public IAnnouncer
{
public:
    void announce(QWidget*, const QString& text) override { texts << text; }

    QStringList texts;
};
