// A plain Qt window of the timer's shape and nothing else: no timer, no
// settings, no custom widgets.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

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
    window.show();
    return app.exec();
}
