// SPDX-License-Identifier: MIT
// The caret of a text field stops blinking once the field has had no key or
// click for a while, and blinks again at the next one.

#include "tests/widgets/CaretRestFixture.h"
#include "widgets/TFileNameEdit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace caret_rest;

const Field FileNameField{"TFileNameEdit", [](QWidget* parent) {
                              auto* f = new TFileNameEdit(parent);
                              f->setText(QStringLiteral("/tmp/a.wav"));
                              return static_cast<QLineEdit*>(f);
                          }};

TEST_F(CaretRestTest, BlinksUntilTheFieldRestsThenShowsASteadyCaret)
{
    expectBlinkThenRest(FileNameField);
}

TEST_F(CaretRestTest, AKeyOrAClickBringsTheBlinkBack)
{
    expectInputWakesTheBlink(FileNameField);
}

TEST_F(CaretRestTest, TheNextFieldBlinksAtTheApplicationsFlashTime)
{
    QLineEdit* first = add(FileNameField);
    QLineEdit* second = add(FileNameField);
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
