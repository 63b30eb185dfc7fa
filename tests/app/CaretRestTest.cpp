// SPDX-License-Identifier: MIT
// The minutes field's caret rests as the toolkit's fields' do.

#include "app/TMaskEdit.h"
#include "tests/widgets/CaretRestFixture.h"

namespace {

using namespace caret_rest;

// Pairs the name with a factory, so the shared caret checks can build the field under a parent of
// their own.
const Field MinutesField{"TMaskEdit", [](QWidget* parent) {
                             auto* f = new TMaskEdit(parent);
                             f->setText(QStringLiteral("30"));
                             // Without the cast the lambda's return type would be deduced as
                             // TMaskEdit*, not the QLineEdit* the checks work on.
                             return static_cast<QLineEdit*>(f);
                         }};

using MinutesFieldCaretRestTest = CaretRestTest;

TEST_F(MinutesFieldCaretRestTest, BlinksUntilTheFieldRestsThenShowsASteadyCaret)
{
    expectBlinkThenRest(MinutesField);
}

TEST_F(MinutesFieldCaretRestTest, AKeyOrAClickBringsTheBlinkBack)
{
    expectInputWakesTheBlink(MinutesField);
}

} // namespace
