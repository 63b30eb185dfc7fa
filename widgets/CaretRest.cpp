// SPDX-License-Identifier: MIT
#include "widgets/CaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

CaretRest::CaretRest(QWidget* field, int restMs) : QObject(field), m_field(field)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(restMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { rest(); });
    field->installEventFilter(this);
    if (field->hasFocus())
        m_timer.start();
}

CaretRest::~CaretRest()
{
    wake();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
        // Put back before the field sees the event, so it blinks again from
        // a drawn caret.
        wake();
        m_timer.start();
        break;
    case QEvent::FocusOut:
        // The field that takes the focus next reads the flash time at once.
        m_timer.stop();
        wake();
        break;
    default:
        break;
    }
    return false;
}

void CaretRest::rest()
{
    if (m_resting || !m_field->hasFocus())
        return;
    QStyleHints* hints = QGuiApplication::styleHints();
    m_savedFlashTime = hints->cursorFlashTime();
    if (m_savedFlashTime <= 0)
        return; // it does not blink anyway
    m_resting = true;
    hints->setCursorFlashTime(0);
}

void CaretRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QStyleHints* hints = QGuiApplication::styleHints();
    // Someone else set a flash time meanwhile: theirs stands.
    if (hints->cursorFlashTime() == 0)
        hints->setCursorFlashTime(m_savedFlashTime);
}
