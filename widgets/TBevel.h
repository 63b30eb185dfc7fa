// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

// A lowered frame line around a region.
class TBevel : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr);
};
