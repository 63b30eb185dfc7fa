// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QLabel>
#include <QRect>

#include <optional>

// A label with click and hover events and the two colours a program sets:
// the font colour and, when opaque, the background it fills first. A link
// label is also a Tab stop (never taken by a click) that shows its focus,
// is pressed by Enter or Space as by a click, and tells screen readers it is
// a link.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool autoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(QColor fontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(QColor color READ Color WRITE setColor)
    Q_PROPERTY(bool link READ Link WRITE setLink)
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    // Sets the text; an auto-sized label then fits itself to it, as it does
    // to a new font. A line of the same width is repainted only where its
    // characters changed.
    void setCaption(const QString& caption);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    QColor FontColor() const;
    void setFontColor(const QColor& color);
    QColor Color() const;
    void setColor(const QColor& color);
    // An opaque label fills its whole rectangle with Color() before its text.
    bool Opaque() const { return autoFillBackground(); }
    void setOpaque(bool opaque);
    bool Link() const { return m_link; }
    void setLink(bool link);

Q_SIGNALS:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Where the new text differs from the old on screen, when nothing else
    // moves; nothing when the whole label must be painted.
    std::optional<QRect> changedArea(const QString& before, const QString& after) const;

    bool m_autoSize = false;
    bool m_link = false;
};
