// SPDX-License-Identifier: MIT
#include "app/Unit1.h"
#include "tests/fakes/FakePlatform.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

// The layout's check boxes are 13 or 14 pixels high; a square taller than
// the box is cut off at the bottom.
TEST(CheckBoxes, DrawTheirSquareWholeAtTheLaidOutSize)
{
    FakeProgram program;
    const QList<QCheckBox*> boxes = Form1->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    for (const QCheckBox* box : boxes) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        EXPECT_TRUE(box->rect().contains(square))
            << qPrintable(box->objectName()) << ": square " << square.y() << "+" << square.height()
            << " in " << box->height();
        EXPECT_GE(square.height(), 11) << qPrintable(box->objectName());
    }
}

} // namespace
