// A plain Qt window of the timer's shape and nothing else: no settings, no
// custom widgets. With --tick it also does, once a second, the least the
// timer must do on screen: a new window title, a new label text and a new
// icon name (the taskbar text), so its wake-ups are the floor for the timer's.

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
    const bool tick = argc > 1 && std::strcmp(argv[1], "--tick") == 0;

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
            const QString text = QStringLiteral("%1:%2").arg(count / 60, 2, 10, QLatin1Char('0'))
                                     .arg(count % 60, 2, 10, QLatin1Char('0'));
            window.setWindowTitle(QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")));
            label->setText(text);
            window.setWindowIconText(text);
            // Qt leaves a lone icon-name change unsent until the next flush.
            if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                xcb_flush(x11->connection());
        });
        timer.start();
    }
    window.show();
    return app.exec();
}
