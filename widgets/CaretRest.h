// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Stops a text field's caret from blinking after the field has gone a while
// without a key or a click, as GTK does: the caret stays drawn, steady, and
// the next key, click or focus brings the blink back. Blinking costs two
// wake-ups a second for as long as the window stays open.
//
// Qt blinks only the caret of the focused field, at the application's flash
// time, which it reads again whenever that time changes. So the field at
// rest sets the flash time to 0 (the caret drawn and never toggled) and puts
// back what it found the moment input comes or the focus leaves, before any
// other field can start blinking.
class CaretRest : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRestMs = 10000;

    // Watches `field`, and is deleted with it.
    explicit CaretRest(QWidget* field, int restMs = DefaultRestMs);
    ~CaretRest() override;

    bool resting() const { return m_resting; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void rest();
    void wake();

    QWidget* m_field;
    QTimer m_timer;
    bool m_resting = false;
    int m_savedFlashTime = 0;
};

// Gives every widget with a text caret a rest of its own the first time it
// takes the focus (a field, or a text a keyboard can move a caret through),
// for the whole application; one that has a rest already keeps it. Call
// after the application object is made; a second call sets the rest time.
void RestEveryCaret(int restMs = CaretRest::DefaultRestMs);
