// SPDX-License-Identifier: MIT
// A plain Qt window of the timer's shape and nothing else: no settings, no
// custom widgets. With --tick it also does, once a second, the least the
// timer must do on screen: a new window title, a new label text and a new
// icon name (the taskbar text), so its wake-ups are the floor for the timer's.
// --tick=LETTERS does only some of them (T title, L label, I icon name), to
// tell what each costs; --tick= runs the bare timer.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const char* arg = argc > 1 ? argv[1] : "";
    const bool tick = std::strncmp(arg, "--tick", 6) == 0;
    const char* parts = std::strncmp(arg, "--tick=", 7) == 0 ? arg + 7 : "TLI";
    const bool title = std::strchr(parts, 'T'), text = std::strchr(parts, 'L'),
               icon = std::strchr(parts, 'I');

    QTabWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.setFixedSize(230, 144);

    auto* page = new QWidget;
    auto* label = new QLabel(QStringLiteral("30:00"), page);
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPixelSize(49);
    big.setWeight(QFont::Black);
    label->setFont(big);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->setGeometry(7, 7, 209, 72);

    window.addTab(page, QStringLiteral(" Timer"));
    window.addTab(new QWidget, QStringLiteral("   Set"));
    window.addTab(new QWidget, QStringLiteral(" Alarm"));
    window.addTab(new QWidget, QStringLiteral(" About"));
    window.move(100, 100);

    QTimer timer;
    int count = 1800;
    if (tick) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1000);
        QObject::connect(&timer, &QTimer::timeout, &window, [&] {
            if (count > 0)
                --count;
            const QString shown = QStringLiteral("%1:%2")
                                      .arg(count / 60, 2, 10, QLatin1Char('0'))
                                      .arg(count % 60, 2, 10, QLatin1Char('0'));
            if (title)
                window.setWindowTitle(QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")));
            if (text)
                label->setText(shown);
            if (icon) {
                window.setWindowIconText(shown);
                // Qt leaves a lone icon-name change unsent until the next flush.
                if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                    xcb_flush(x11->connection());
            }
        });
        timer.start();
    }
    window.show();
    return app.exec();
}
