// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// Tells assistive technology (a screen reader) something worth saying at
// once, wherever its focus is. Without one listening nothing happens.
class IAnnouncer
{
public:
    virtual ~IAnnouncer() = default;
    virtual void announce(QWidget* window, const QString& text) = 0;
};
