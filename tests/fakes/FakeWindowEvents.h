#pragma once

#include "platform/IWindowEvents.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Records each window handed over for quiet keeping.
class FakeWindowEvents : public IWindowEvents
{
public:
    void quietTopLevel(QWindow* window) override { windows << window; }
    bool pointerButtonDown(const QWidget*) override { return false; }
    void flush() override {}
    void titleWritten() override {}
    QList<QPointer<QWindow>> windows;
};
