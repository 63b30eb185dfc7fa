// SPDX-License-Identifier: MIT
#include "widgets/TLabel.h"

#include "widgets/AccessibleRoles.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Captions are shown as written, never as markup.
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption)
{
    if (text() == caption)
        return;
    const std::optional<QRect> changed = changedArea(text(), caption);
    if (!changed || !isVisible() || !updatesEnabled()) {
        setText(caption);
        if (m_autoSize)
            adjustSize();
        return;
    }
    // QLabel repaints all of itself for any new text; a clock's second
    // changes one or two digits, and the rest need not go to the screen.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(caption);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(*changed);
}

std::optional<QRect> TLabel::changedArea(const QString& before, const QString& after) const
{
    // Only where the unchanged characters stay where they are: one line of
    // plain text of the same length and width, drawn as QLabel draws it.
    if (m_autoSize || wordWrap() || textFormat() != Qt::PlainText ||
        before.size() != after.size() || before.contains(QLatin1Char('\n')) ||
        after.contains(QLatin1Char('\n')) ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return std::nullopt;
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(after);
    if (metrics.horizontalAdvance(before) != width)
        return std::nullopt;
    qsizetype first = 0;
    while (before.at(first) == after.at(first))
        ++first;
    qsizetype last = after.size() - 1;
    while (before.at(last) == after.at(last))
        --last;

    const QRect contents =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const QRectF line = QStyle::alignedRect(layoutDirection(), align,
                                            QSizeF(width, metrics.height()).toSize(), contents);
    // The ink of each changed character, old and new, where it stands.
    QRectF ink;
    for (const QString* text : {&before, &after}) {
        for (qsizetype i = first; i <= last; ++i) {
            const qreal x = line.left() + metrics.horizontalAdvance(text->left(i));
            ink |= metrics.tightBoundingRect(text->at(i)).translated(x, 0);
        }
    }
    // A pixel more on either side for the antialiased edges; the full
    // height, since the glyphs' vertical place is the font's.
    const int left = int(std::floor(ink.left())) - 1;
    const int right = int(std::ceil(ink.right())) + 1;
    return QRect(QPoint(left, contents.top()), QPoint(right, contents.bottom())) & contents;
}

void TLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize)
        adjustSize();
}

QColor TLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor TLabel::Color() const
{
    return palette().color(QPalette::Window);
}

void TLabel::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TLabel::setOpaque(bool opaque)
{
    setAutoFillBackground(opaque);
}

void TLabel::setLink(bool link)
{
    // Read as a link, which a reader can press.
    InstallAccessibleRoles();
    m_link = link;
    // Tab only: a click on a link opens it and leaves the focus where it was.
    setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus);
}

void TLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_link && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void TLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_autoSize)
        adjustSize();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void TLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    Q_EMIT mouseEntered();
}

void TLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    Q_EMIT mouseLeft();
}
