// SPDX-License-Identifier: MIT
// What the style draws, measured in the pixels: the focused control is marked
// from the first frame, before any key, by a line that stands out from what
// it is drawn on, and the squares and circles of check boxes and radio
// buttons have edges that stand out from the background around them, in a
// light, a dark and two high-contrast palettes.

#include "widgets/FocusContrastStyle.h"
#include "widgets/TLabel.h"
#include "widgets/TSpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

constexpr qreal Wanted = FocusContrastStyle::MinimumContrast;

qreal contrast(const QColor& a, const QColor& b)
{
    return FocusContrastStyle::Contrast(a, b);
}

struct Theme
{
    const char* name;
    std::function<QPalette()> palette;
};

void PrintTo(const Theme& t, std::ostream* os)
{
    *os << t.name;
}

QPalette themed(QColor window, QColor text, QColor base, QColor highlight)
{
    QPalette p;
    for (auto role : {QPalette::Window, QPalette::Button})
        p.setColor(role, window);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, base);
    return p;
}

const Theme Themes[] = {
    {"Light",
     [] {
         std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
         return fusion->standardPalette();
     }},
    // As Adwaita's dark variant gives it.
    {"Dark",
     [] {
         return themed(QColor(53, 53, 53), QColor(238, 238, 236), QColor(35, 35, 35),
                       QColor(21, 83, 158));
     }},
    {"HighContrastLight",
     [] { return themed(Qt::white, Qt::black, Qt::white, QColor(0, 0, 128)); }},
    {"HighContrastDark", [] { return themed(Qt::black, Qt::white, Qt::black, Qt::yellow); }},
};

// The About page's fixed colour, which the links stand on in every theme.
const QColor Peach(240, 202, 166);

// The controls the program has, in a shown and active window of the palette.
class FocusContrastTest : public ::testing::TestWithParam<Theme>
{
protected:
    void SetUp() override
    {
        // As the program sets it: for every widget, before they are made.
        QApplication::setStyle(new FocusContrastStyle);
        window.setPalette(GetParam().palette());
        window.setAutoFillBackground(true);
        window.resize(320, 200);
        tabs = new QTabBar(&window);
        tabs->addTab(QStringLiteral(" Timer"));
        tabs->addTab(QStringLiteral("   Set"));
        tabs->setGeometry(0, 0, 200, 22);
        button = place(new QPushButton(QStringLiteral("Start"), &window), 10, 30, 60, 20);
        box = place(new QCheckBox(QStringLiteral("Alarm On"), &window), 10, 60, 90, 13);
        // As the program sizes its boxes.
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 13px; height: 13px; }"));
        radio = place(new QRadioButton(QStringLiteral("Count Up"), &window), 10, 80, 90, 17);
        field = place(new QLineEdit(QStringLiteral("30"), &window), 10, 105, 46, 26);
        panel = place(new QWidget(&window), 110, 30, 200, 60);
        QPalette peach = panel->palette();
        peach.setColor(QPalette::Window, Peach);
        peach.setColor(QPalette::WindowText, Qt::black);
        panel->setPalette(peach);
        panel->setAutoFillBackground(true);
        speedButton = place(new TSpeedButton(panel), 8, 8, 65, 17);
        speedButton->setText(QStringLiteral("Home Page"));
        speedButton->setFocusPolicy(Qt::TabFocus);
        link = place(new TLabel(panel), 8, 35, 140, 13);
        link->setCaption(QStringLiteral("Pay by credit card or PayPal"));
        link->setLink(true);
        // Where the focus rests when it is on none of them.
        rest = place(new QWidget(&window), 300, 190, 4, 4);
        rest->setFocusPolicy(Qt::StrongFocus);

        rest->setFocus();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { QApplication::setStyle(QStringLiteral("Fusion")); }

    template <class W> W* place(W* w, int x, int y, int width, int height)
    {
        w->setGeometry(x, y, width, height);
        return w;
    }

    QImage shot()
    {
        QApplication::processEvents();
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRect inWindow(const QWidget* w, const QRect& r) const
    {
        return QRect(w->mapTo(&window, r.topLeft()), r.size());
    }

    // The pixels of the control's rectangle that change when it takes the
    // focus by at least the wanted contrast: the mark's line.
    int markPixels(QWidget* control, qreal* strongest)
    {
        rest->setFocus(Qt::OtherFocusReason);
        const QImage before = shot();
        // Not by a key: the mark must show without one.
        control->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(control->hasFocus()) << control->metaObject()->className();
        const QImage after = shot();
        const QRect r = inWindow(control, control->rect());
        int strong = 0;
        *strongest = 1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const qreal c = contrast(before.pixelColor(x, y), after.pixelColor(x, y));
                *strongest = std::max(*strongest, c);
                if (c >= Wanted)
                    ++strong;
            }
        }
        return strong;
    }

    QRect indicatorOf(QAbstractButton* b, QStyle::SubElement element)
    {
        QStyleOptionButton option;
        option.initFrom(b);
        return inWindow(b, b->style()->subElementRect(element, &option, b));
    }

    QWidget window;
    QTabBar* tabs = nullptr;
    QPushButton* button = nullptr;
    QCheckBox* box = nullptr;
    QRadioButton* radio = nullptr;
    QLineEdit* field = nullptr;
    QWidget* panel = nullptr;
    TSpeedButton* speedButton = nullptr;
    TLabel* link = nullptr;
    QWidget* rest = nullptr;
};

TEST_P(FocusContrastTest, TheFocusedControlIsMarkedFromTheStartByALineThatStandsOut)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{tabs, button, box, radio, field, speedButton, link}) {
        qreal strongest = 1;
        const int pixels = markPixels(control, &strongest);
        // At least a line along the control's width, not a few stray pixels.
        EXPECT_GE(pixels, control->width() / 2)
            << control->metaObject()->className() << ": the strongest change is " << strongest
            << ":1";
    }
}

TEST_P(FocusContrastTest, CheckBoxAndRadioEdgesStandOutFromTheirBackground)
{
    box->setChecked(false);
    radio->setChecked(false);
    const QImage image = shot();
    const QColor background = window.palette().color(QPalette::Window);

    // The square's edge: its outermost ring of pixels.
    const QRect square = indicatorOf(box, QStyle::SE_CheckBoxIndicator);
    int weak = 0, ring = 0;
    qreal weakest = 21;
    for (int x = square.left(); x <= square.right(); ++x) {
        for (int y : {square.top(), square.bottom()}) {
            const qreal c = contrast(image.pixelColor(x, y), background);
            weakest = std::min(weakest, c);
            weak += c < Wanted;
            ++ring;
        }
    }
    for (int y = square.top() + 1; y < square.bottom(); ++y) {
        for (int x : {square.left(), square.right()}) {
            const qreal c = contrast(image.pixelColor(x, y), background);
            weakest = std::min(weakest, c);
            weak += c < Wanted;
            ++ring;
        }
    }
    EXPECT_EQ(weak, 0) << "of " << ring << " edge pixels of the check box, the weakest " << weakest
                       << ":1";

    // The circle's edge, antialiased: its strongest pixel near the rim on
    // each of the four sides.
    const QRect circle = indicatorOf(radio, QStyle::SE_RadioButtonIndicator);
    const QPoint centre = circle.center();
    const struct
    {
        const char* side;
        QPoint from, step;
    } sides[] = {
        {"left", QPoint(circle.left(), centre.y()), QPoint(1, 0)},
        {"right", QPoint(circle.right(), centre.y()), QPoint(-1, 0)},
        {"top", QPoint(centre.x(), circle.top()), QPoint(0, 1)},
        {"bottom", QPoint(centre.x(), circle.bottom()), QPoint(0, -1)},
    };
    for (const auto& s : sides) {
        qreal strongest = 1;
        for (int i = 0; i < 3; ++i)
            strongest =
                std::max(strongest, contrast(image.pixelColor(s.from + i * s.step), background));
        EXPECT_GE(strongest, Wanted) << "the radio button's " << s.side << " edge";
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, FocusContrastTest, ::testing::ValuesIn(Themes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
