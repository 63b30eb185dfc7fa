// SPDX-License-Identifier: MIT
// The caret of our text fields stops blinking once a field has had no key or
// click for a while, and blinks again at the next one.

#include "widgets/CaretRest.h"
#include "app/TMaskEdit.h"
#include "widgets/TFileNameEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int FlashMs = 100; // a toggle every 50 ms
constexpr int RestMs = 300;

// The different pictures a field shows over a full blink and a half.
int distinctPictures(QLineEdit* field)
{
    QSet<QByteArray> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < FlashMs * 3 / 2) {
        const QImage image = field->grab().toImage();
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        QTest::qWait(10);
    }
    return int(seen.size());
}

QByteArray picture(QLineEdit* field)
{
    const QImage image = field->grab().toImage();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

struct Field
{
    const char* kind;
    std::function<QLineEdit*(QWidget*)> make;
};

const Field fields[] = {
    {"TMaskEdit",
     [](QWidget* parent) {
         auto* f = new TMaskEdit(parent);
         f->setText(QStringLiteral("30"));
         return static_cast<QLineEdit*>(f);
     }},
    {"TFileNameEdit",
     [](QWidget* parent) {
         auto* f = new TFileNameEdit(parent);
         f->setText(QStringLiteral("/tmp/a.wav"));
         return static_cast<QLineEdit*>(f);
     }},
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

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;

private:
    int m_savedFlash = 0;
};

TEST_F(CaretRestTest, BlinksUntilTheFieldRestsThenShowsASteadyCaret)
{
    for (const Field& kind : fields) {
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
}

TEST_F(CaretRestTest, AKeyOrAClickBringsTheBlinkBack)
{
    const struct
    {
        const char* what;
        std::function<void(QLineEdit*)> input;
    } inputs[] = {
        {"a key", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_End); }},
        {"a click", [](QLineEdit* f) { QTest::mouseClick(f, Qt::LeftButton); }},
    };
    for (const Field& kind : fields) {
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
}

TEST_F(CaretRestTest, TheNextFieldBlinksAtTheApplicationsFlashTime)
{
    QLineEdit* first = add(fields[0]);
    QLineEdit* second = add(fields[1]);
    show(first);
    QTest::qWait(RestMs + FlashMs);
    ASSERT_EQ(distinctPictures(first), 1);

    second->setFocus(Qt::TabFocusReason);
    second->deselect();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), FlashMs);
    EXPECT_EQ(distinctPictures(second), 2);

    // A resting field that goes away leaves the flash time as it found it.
    first->setFocus(Qt::OtherFocusReason);
    QTest::qWait(RestMs + FlashMs);
    ASSERT_EQ(distinctPictures(first), 1);
    delete first;
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), FlashMs);
}

// The application-wide rest reaches a text the keyboard moves a caret
// through (the help window's), and nothing without a caret.
TEST_F(CaretRestTest, EveryCaretThatTakesTheFocusRests)
{
    RestEveryCaret(RestMs);
    auto* text = new QPlainTextEdit(QStringLiteral("Help"), window.get());
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto* button = new QPushButton(QStringLiteral("OK"), window.get());
    layout->addWidget(text);
    layout->addWidget(button);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    text->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(text->hasFocus());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), FlashMs);
    QTest::qWait(RestMs + FlashMs);
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0)
        << "the help text's caret blinks";

    button->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), FlashMs);
    EXPECT_EQ(button->findChild<CaretRest*>(), nullptr);
    // A second focus keeps the one rest the text has.
    text->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(text->findChildren<CaretRest*>(Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace
