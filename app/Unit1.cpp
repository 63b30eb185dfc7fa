// SPDX-License-Identifier: MIT
#include "app/Unit1.h"

#include "app/Guarded.h"
#include "app/ProgramIcon.h"
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "platform/ISound.h"
#include "platform/IWindowEvents.h"
#include "version/Versions.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TTabSheet.h"

#include "ui_Unit1.h"

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

// The version reader takes the path as text, which cannot carry bytes that
// are not valid in the locale's encoding; the running program's file is the
// same file by its other name.
QString VersionFilePath(const QByteArray& executablePath)
{
    const QString path = QFile::decodeName(executablePath);
    return QFile::encodeName(path) == executablePath ? path : QStringLiteral("/proc/self/exe");
}

// Heights are character heights in pixels, as the layout gives them.
QFont layoutFont(const QString& family, int pixelHeight, QFont::Weight weight = QFont::Normal)
{
    QFont font(TApplication::InstalledFamily(family));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight);
    return font;
}

// The toolkit's key code of a released key: both Enter keys are one.
quint16 ToolkitKeyCode(int key)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter) ? EnterKeyCode : quint16(key & 0xFFFF);
}

} // namespace

TForm1::TForm1(const Services& services, ApplicationShell& application, AlarmNotice& alarmNotice,
               TimerModel& timer, HelpWindow& helpWindow, QWidget* parent)
    : TForm(services.windowEvents, parent), m_services(services), m_application(application),
      m_alarmNotice(alarmNotice), Timer(timer), m_helpWindow(helpWindow),
      ui(std::make_unique<Ui::TForm1>()), OpenDialog1(services.fileDialog)
{
    setObjectName(QStringLiteral("Form1"));
    ReadTimeSettings();
    CreateComponents();
    BindEvents();
    OnCreate = [this](QObject* Sender) { FormCreate(Sender); };
    OnClose = [this](QObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

// The controls come from Unit1.ui; what a form file cannot hold is set here.
void TForm1::CreateComponents()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000); // one tick a second

    // The window's face before its controls exist: a tab bar measures its
    // tabs as they are added, and in the default face that loads a font the
    // window never shows.
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 10));
    // The controls belong to the window and stay its own.
    ui->setupUi(this);

    setWindowIcon(QIcon(ProgramIcon()));
    ui->Image2->setPixmap(ProgramIcon());

    SetControlFonts();
    FitToTextScale(TextScale());

    OpenDialog1.Filter = QStringLiteral("Wav Files|*.Wav");
}

// Set here: the layout gives pixel heights and faces mapped to installed
// ones, where a form file holds point sizes and fixed names.
void TForm1::SetControlFonts()
{
    ui->Label1->setFont(layoutFont(QStringLiteral("Arial Black"), 49, QFont::Black));
    // 15 px in the substitute face runs into the field; 14 px keeps the
    // laid-out width.
    ui->Label2->setFont(layoutFont(QStringLiteral("Arial"), 14));
    ui->SetTime->setFont(layoutFont(QStringLiteral("Arial"), 16));
    ui->StartNew->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    ui->ProgramTitle->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    // The links and the price take the window's face with a style of their own.
    for (TLabel* link : {ui->email, ui->Label4}) {
        QFont f = font();
        f.setUnderline(true);
        link->setFont(f);
    }
    QFont bold = font();
    bold.setBold(true);
    ui->RegMessageLab->setFont(bold);
}

// Where Qt does not scale for a large font resolution (its scaling turned
// off), the layout is fitted to the text here, as a whole.
void TForm1::FitToTextScale(qreal scale)
{
    ScaleBy(scale);
    if (scale != 1.0)
        ui->Image2->setScaledContents(true);
    // Tabs that wrap onto more rows take their room from the window, not
    // from the pages, so nothing on a page goes out of reach.
    const QSize laidOut = size();
    const QSize pages = ui->PageControl1->size();
    connect(ui->PageControl1, &TPageControl::tabRowsChanged, this, [=, this](int extra) {
        setFixedSize(laidOut.width(), laidOut.height() + extra);
        ui->PageControl1->resize(pages.width(), pages.height() + extra);
    });
    // Fusion's 14-pixel square loses its bottom edge in the 13-pixel-high
    // boxes of the layout; Fusion still draws the smaller one. Set here, not
    // in the form file: a style sheet keeps the font its control has when it
    // is set, and the form builds each page apart from the window.
    const int box = qRound(13 * scale);
    for (QCheckBox* b : {ui->AlarmOn, ui->StartRunning, ui->StartMinimized, ui->UseWavFile})
        b->setStyleSheet(
            QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(box));
}

template <class Control, class Signal>
void TForm1::Bind(Control* sender, Signal signal, void (TForm1::*handler)(QObject*))
{
    BindGuarded(this, sender, signal, handler);
}

void TForm1::Bind(TMaskEdit* sender, void (TMaskEdit::*signal)(int, Qt::KeyboardModifiers),
                  void (TForm1::*handler)(QObject*, quint16&, Qt::KeyboardModifiers))
{
    connect(sender, signal, this,
            [this, sender, handler](int key, Qt::KeyboardModifiers modifiers) {
                Guarded([&] {
                    quint16 code = ToolkitKeyCode(key);
                    (this->*handler)(sender, code, modifiers);
                });
            });
}

void TForm1::BindEvents()
{
    Bind(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    Bind(ui->Start, &QPushButton::clicked, &TForm1::StartClick);
    Bind(ui->Stop, &QPushButton::clicked, &TForm1::StopClick);
    Bind(ui->CloseBut, &QPushButton::clicked, &TForm1::CloseButClick);
    Bind(ui->TabSheet2, &TTabSheet::shown, &TForm1::TabSheet2Show);
    Bind(ui->SetTime, &TMaskEdit::keyReleased, &TForm1::SetTimeKeyUp);
    Bind(ui->StartNew, &QPushButton::clicked, &TForm1::StartNewClick);
    // Button1 is the Alarm page's Browse button.
    Bind(ui->Button1, &QPushButton::clicked, &TForm1::Button1Click);
    Bind(ui->Test, &QPushButton::clicked, &TForm1::TestClick);
    Bind(ui->HelpBut, &TSpeedButton::clicked, &TForm1::ShowHelp);
    // F1 anywhere in the window runs the same help command.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setObjectName(QStringLiteral("HelpKey"));
    Bind(helpKey, &QShortcut::activated, &TForm1::ShowHelp);
    Bind(ui->email, &TLabel::clicked, &TForm1::SendMailClick);
    Bind(ui->email, &TLabel::mouseEntered, &TForm1::GoRed);
    Bind(ui->email, &TLabel::mouseLeft, &TForm1::GoBlack);
    Bind(ui->Label4, &TLabel::clicked, &TForm1::PayPalClick);
    Bind(ui->Label4, &TLabel::mouseEntered, &TForm1::GoRed);
    Bind(ui->Label4, &TLabel::mouseLeft, &TForm1::GoBlack);
    Bind(ui->HomePage, &TSpeedButton::clicked, &TForm1::HomePageClick);
    Bind(ui->SendMail, &TSpeedButton::clicked, &TForm1::SendMailClick);
    Bind(ui->RegisterBut, &TSpeedButton::clicked, &TForm1::PayPalClick);
    m_application.onLocaleChanged(this, [this] { Guarded([this] { ReadTimeSettings(); }); });
    // A key the minutes field refuses sounds the warning beep.
    connect(ui->SetTime, &TMaskEdit::keyRefused, this, [this] { m_services.sound.MessageBeep(); });
    // Binding the tick arms the timer; ticks are delivered by the message loop only.
    Timer1->start();
}

void TForm1::FormCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    ui->Version->setCaption(GetAppVersion(VersionFilePath(m_services.executablePath)));
    ui->RadioGroup1->setItemIndex(int(CountMode::Down));
    LoadSettings();
    ui->SetTime->setText(QString::number(Timer.Minutes()));
    if (ui->StartRunning->isChecked())
        Timer.Start();
    else
        Timer.Stop();
    setCaption(CurrentLongTimeText());
    if (ui->RadioGroup1->ItemIndex() == int(CountMode::Clock)) {
        ui->Label1->setCaption(CurrentClockText());
        m_application.setTitle(Caption());
    } else {
        UpdateDisplay();
    }
    ui->Label1->setOpaque(true);
    if (Timer.Running() || ui->RadioGroup1->ItemIndex() == int(CountMode::Clock))
        ui->TabSheet1->Show();
    else
        ui->TabSheet2->Show();
    if (ui->StartMinimized->isChecked())
        setStartsMinimized(true);
}

void TForm1::FormClose(QObject* Sender, TCloseAction& Action)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Action);
    SaveSettings();
}
