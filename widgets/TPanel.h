// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFrame>

// A container with an outer and an inner bevel, drawn as a frame. To a
// screen reader it is a grouping of its controls, not a frame.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(Bevels bevels READ bevels WRITE setBevels)
    // Setting a colour fills the panel with it and gives the text on it a
    // colour that reads there.
    Q_PROPERTY(QColor color READ Color WRITE setColor)
public:
    enum class Bevels { LoweredRaised, Lowered };
    Q_ENUM(Bevels)

    explicit TPanel(QWidget* parent = nullptr);

    Bevels bevels() const { return m_bevels; }
    void setBevels(Bevels bevels);
    QColor Color() const;
    void setColor(const QColor& color);
    // Black or white, whichever reads on the background.
    static QColor ReadableTextColor(const QColor& background);

private:
    Bevels m_bevels = Bevels::LoweredRaised;
};
