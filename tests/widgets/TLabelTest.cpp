// SPDX-License-Identifier: MIT
// A label that shows a count repaints only the characters that changed, and
// what it shows afterwards is what a fresh label of the new text shows.

#include "widgets/TLabel.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The region of every paint the label receives.
class PaintRecorder : public QObject
{
public:
    QRegion painted;

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The display's shape: 49-px black digits, centred, on an opaque ground.
void makeDisplay(TLabel& label, const QString& text)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(49);
    font.setWeight(QFont::Black);
    label.setFont(font);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setColor(Qt::white);
    label.setFontColor(Qt::black);
    label.setOpaque(true);
    label.setGeometry(7, 7, 209, 72);
    label.setCaption(text);
}

// A shown window holding one display label.
TLabel* showDisplay(QWidget& window, const char* text, bool autoSize)
{
    window.resize(230, 100);
    auto* label = new TLabel(&window);
    makeDisplay(*label, QString::fromLatin1(text));
    label->setAutoSize(autoSize);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return label;
}

// What the window system holds of the window: the painted parts only, where
// QWidget::grab() would paint all of it afresh.
QImage shown(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(TLabelRepaint, OnlyTheChangedCharactersArePaintedAndTheResultIsWhole)
{
    struct Row
    {
        const char* before;
        const char* after;
        int widest; // of the repainted part, in pixels; 0: the whole label
        bool autoSize = false;
    };
    const Row rows[] = {
        {"29:59", "29:58", 40},      {"29:50", "29:49", 70},
        {"30:00", "29:59", 150},     {"9:59", "10:00", 0}, // longer: it moves
        {"1:00 P", "1:01 P", 40},    {"", "30:00", 0},
        {"29:59", "29:58", 0, true}, // an auto-sized label is painted whole
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.before) + " -> " + r.after +
                     (r.autoSize ? " (auto-sized)" : ""));
        QWidget window;
        TLabel* label = showDisplay(window, r.before, r.autoSize);
        QApplication::processEvents();

        PaintRecorder recorder;
        label->installEventFilter(&recorder);
        label->setCaption(QString::fromLatin1(r.after));
        QApplication::processEvents();
        label->removeEventFilter(&recorder);

        const QRect all = label->rect();
        const QRect painted = recorder.painted.boundingRect();
        ASSERT_FALSE(recorder.painted.isEmpty()) << "nothing repainted";
        if (r.widest == 0) {
            EXPECT_EQ(painted, all);
        } else {
            EXPECT_LE(painted.width(), r.widest) << "painted from x " << painted.x();
        }

        // Pixel for pixel what a label made with the new text shows.
        QWidget fresh;
        showDisplay(fresh, r.after, r.autoSize);
        EXPECT_EQ(shown(window), shown(fresh));
    }
}

} // namespace
