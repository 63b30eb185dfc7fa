#pragma once

#include <QFrame>

// A container with an outer and an inner bevel, drawn as a frame.
class TPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Bevels { LoweredRaised, Lowered };
    explicit TPanel(QWidget* parent = nullptr, Bevels bevels = Bevels::LoweredRaised);
    void setColor(const QColor& color);
};
