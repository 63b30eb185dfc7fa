// SPDX-License-Identifier: MIT
#pragma once
// A window of text fields with a short caret rest, and how a caret is seen
// to blink: for the tests of the toolkit's fields and of the program's own.

#include "widgets/CaretRest.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace caret_rest {

constexpr int FlashMs = 100; // a toggle every 50 ms
constexpr int RestMs = 300;

inline QByteArray picture(QLineEdit* field)
{
    const QImage image = field->grab().toImage();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

// The different pictures a field shows over a full blink and a half.
inline int distinctPictures(QLineEdit* field)
{
    QSet<QByteArray> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < FlashMs * 3 / 2) {
        seen.insert(picture(field));
        QTest::qWait(10);
    }
    return int(seen.size());
}

struct Field
{
    const char* kind;
    std::function<QLineEdit*(QWidget*)> make;
};

class CaretRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedFlash = QGuiApplication::styleHints()->cursorFlashTime();
        QGuiApplication::styleHints()->setCursorFlashTime(FlashMs);
        fresh();
    }
    void TearDown() override
    {
        window.reset();
        QGuiApplication::styleHints()->setCursorFlashTime(m_savedFlash);
    }

    // A new window for the next case of a table.
    void fresh()
    {
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
    }

    QLineEdit* add(const Field& kind)
    {
        QLineEdit* field = kind.make(window.get());
        // A short rest of the field's own, so the application-wide one
        // leaves it be.
        new CaretRest(field, RestMs);
        layout->addWidget(field);
        return field;
    }

    void show(QLineEdit* focus)
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        focus->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(focus->hasFocus());
    }

    // A field that has just taken the focus blinks; once it has rested, its
    // caret is drawn and steady.
    void expectBlinkThenRest(const Field& kind)
    {
        SCOPED_TRACE(kind.kind);
        fresh();
        QLineEdit* field = add(kind);
        QLineEdit* other = add(kind);
        show(other);
        const QByteArray withoutFocus = picture(field);
        field->setFocus(Qt::OtherFocusReason);
        field->deselect();

        EXPECT_EQ(distinctPictures(field), 2) << "no blink right after the focus came";
        QTest::qWait(RestMs + FlashMs);
        EXPECT_EQ(distinctPictures(field), 1) << "still blinking after the rest";
        EXPECT_NE(picture(field), withoutFocus) << "the resting caret is not drawn";
    }

    // A key or a click brings a resting field's blink back, until it rests
    // again.
    void expectInputWakesTheBlink(const Field& kind)
    {
        const struct
        {
            const char* what;
            std::function<void(QLineEdit*)> input;
        } inputs[] = {
            {"a key", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_End); }},
            {"a click", [](QLineEdit* f) { QTest::mouseClick(f, Qt::LeftButton); }},
        };
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(kind.kind) + ", " + input.what);
            fresh();
            QLineEdit* field = add(kind);
            show(field);
            QTest::qWait(RestMs + FlashMs);
            ASSERT_EQ(distinctPictures(field), 1);

            input.input(field);
            EXPECT_EQ(distinctPictures(field), 2);
            // And it rests again after a quiet while of its own.
            QTest::qWait(RestMs + FlashMs);
            EXPECT_EQ(distinctPictures(field), 1);
        }
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;

private:
    int m_savedFlash = 0;
};

} // namespace caret_rest
