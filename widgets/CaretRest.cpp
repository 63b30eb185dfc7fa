// SPDX-License-Identifier: MIT
#include "widgets/CaretRest.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextEdit>
#include <QWidget>

namespace {

bool HasTextCaret(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget))
        return true;
    constexpr Qt::TextInteractionFlags caretMoves = Qt::TextEditable | Qt::TextSelectableByKeyboard;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->textInteractionFlags() & caretMoves;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->textInteractionFlags() & caretMoves;
    return false;
}

// Lives with the application; its property is the rest time.
constexpr const char* FollowerName = "CaretRestFollower";

} // namespace

void RestEveryCaret(int restMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (auto* follower =
            app->findChild<QObject*>(QLatin1StringView(FollowerName), Qt::FindDirectChildrenOnly)) {
        follower->setProperty("restMs", restMs);
        return;
    }
    auto* follower = new QObject(app);
    follower->setObjectName(QLatin1StringView(FollowerName));
    follower->setProperty("restMs", restMs);
    QObject::connect(qApp, &QApplication::focusChanged, follower,
                     [follower](QWidget*, QWidget* now) {
                         if (!now || !HasTextCaret(now) ||
                             now->findChild<CaretRest*>(QString(), Qt::FindDirectChildrenOnly))
                             return;
                         // The focus has come already: the rest starts counting now.
                         new CaretRest(now, follower->property("restMs").toInt());
                     });
}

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
