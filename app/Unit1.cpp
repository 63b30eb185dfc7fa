#include "app/Unit1.h"

#include "app/AlarmNotice.h"
#include "app/Guarded.h"
#include "app/ProgramIcon.h"
#include "app/TApplication.h"
#include "app/TMaskEdit.h"
#include "platform/ISound.h"
#include "platform/IWindowEvents.h"
#include "version/Versions.h"
#include "widgets/TBevel.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TPanel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TTabSheet.h"

#include "ui_Unit1.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

// Heights are character heights in pixels, as the layout gives them.
QFont layoutFont(const QString& family, int pixelHeight, QFont::Weight weight = QFont::Normal)
{
    QFont font(TApplication::InstalledFamily(family));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight);
    return font;
}

// The toolkit's key code of a released key: both Enter keys are 13.
quint16 ToolkitKeyCode(int key)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter) ? quint16(13) : quint16(key & 0xFFFF);
}

} // namespace

TForm1::TForm1(const Services& services, QWidget* parent)
    : TForm(services.windowEvents, parent), OpenDialog1(services.fileDialog), m_services(services)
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
    Timer1->setInterval(1000);

    // The generated class only builds the controls; they belong to the window
    // and are reached through its members.
    Ui::TForm1 ui;
    ui.setupUi(this);
    PageControl1 = ui.PageControl1;
    TabSheet1 = ui.TabSheet1;
    TabSheet2 = ui.TabSheet2;
    Label1 = ui.Label1;
    Start = ui.Start;
    Stop = ui.Stop;
    CloseBut = ui.CloseBut;
    Bevel1 = ui.Bevel1;
    Panel1 = ui.Panel1;
    AlarmOn = ui.AlarmOn;
    StartRunning = ui.StartRunning;
    StartMinimized = ui.StartMinimized;
    TabSheet3 = ui.TabSheet3;
    Panel3 = ui.Panel3;
    Image2 = ui.Image2;
    ProgramTitle = ui.ProgramTitle;
    CopyrightLabel = ui.CopyrightLabel;
    RadioGroup1 = ui.RadioGroup1;
    Panel2 = ui.Panel2;
    Label2 = ui.Label2;
    SetTime = ui.SetTime;
    StartNew = ui.StartNew;
    TabSheet4 = ui.TabSheet4;
    Panel4 = ui.Panel4;
    SetWav = ui.SetWav;
    Button1 = ui.Button1;
    Label3 = ui.Label3;
    Test = ui.Test;
    UseWavFile = ui.UseWavFile;
    email = ui.email;
    HomePage = ui.HomePage;
    SendMail = ui.SendMail;
    Version = ui.Version;
    RegMessageLab = ui.RegMessageLab;
    Label4 = ui.Label4;
    RegisterBut = ui.RegisterBut;
    HelpBut = ui.HelpBut;

    setWindowIcon(QIcon(ProgramIcon()));
    Image2->setPixmap(ProgramIcon());

    // Fonts are set here: the layout gives pixel heights and faces mapped to
    // installed ones, where a form file holds point sizes and fixed names.
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 10));
    Label1->setFont(layoutFont(QStringLiteral("Arial Black"), 49, QFont::Black));
    // 15 px in the substitute face runs into the field; 14 px keeps the
    // laid-out width.
    Label2->setFont(layoutFont(QStringLiteral("Arial"), 14));
    SetTime->setFont(layoutFont(QStringLiteral("Arial"), 16));
    StartNew->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    ProgramTitle->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    // The links and the price take the window's face with a style of their own.
    for (TLabel* link : {email, Label4}) {
        QFont f = font();
        f.setUnderline(true);
        link->setFont(f);
    }
    QFont bold = font();
    bold.setBold(true);
    RegMessageLab->setFont(bold);

    // Fusion's 14-pixel square loses its bottom edge in the 13-pixel-high
    // boxes of the layout; Fusion still draws the smaller one. Set here, not
    // in the form file: a style sheet keeps the font its control has when it
    // is set, and the form builds each page apart from the window.
    for (QCheckBox* box : {AlarmOn, StartRunning, StartMinimized, UseWavFile})
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 13px; height: 13px; }"));

    OpenDialog1.Filter = QStringLiteral("Wav Files|*.Wav");
}

template <class Control, class Signal>
void TForm1::Bind(Control* sender, Signal signal, void (TForm1::*handler)(QObject*))
{
    connect(sender, signal, this,
            [this, sender, handler] { Guarded([&] { (this->*handler)(sender); }); });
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
    Bind(Start, &QPushButton::clicked, &TForm1::StartClick);
    Bind(Stop, &QPushButton::clicked, &TForm1::StopClick);
    Bind(CloseBut, &QPushButton::clicked, &TForm1::CloseButClick);
    Bind(TabSheet2, &TTabSheet::shown, &TForm1::TabSheet2Show);
    Bind(SetTime, &TMaskEdit::keyReleased, &TForm1::SetTimeKeyUp);
    Bind(StartNew, &QPushButton::clicked, &TForm1::StartNewClick);
    Bind(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    Bind(Test, &QPushButton::clicked, &TForm1::TestClick);
    Bind(HelpBut, &TSpeedButton::clicked, &TForm1::ShowHelp);
    // The speed buttons never take the keyboard focus; F1 anywhere in the
    // window is the keyboard's way to the same help command.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setObjectName(QStringLiteral("HelpKey"));
    Bind(helpKey, &QShortcut::activated, &TForm1::ShowHelp);
    Bind(email, &TLabel::clicked, &TForm1::SendMailClick);
    Bind(email, &TLabel::mouseEntered, &TForm1::GoRed);
    Bind(email, &TLabel::mouseLeft, &TForm1::GoBlack);
    Bind(Label4, &TLabel::clicked, &TForm1::PayPalClick);
    Bind(Label4, &TLabel::mouseEntered, &TForm1::GoRed);
    Bind(Label4, &TLabel::mouseLeft, &TForm1::GoBlack);
    Bind(HomePage, &TSpeedButton::clicked, &TForm1::HomePageClick);
    Bind(SendMail, &TSpeedButton::clicked, &TForm1::SendMailClick);
    Bind(RegisterBut, &TSpeedButton::clicked, &TForm1::PayPalClick);
    connect(Application, &TApplication::localeChanged, this,
            [this] { Guarded([this] { ReadTimeSettings(); }); });
    // A key the minutes field refuses sounds the warning beep.
    connect(SetTime, &TMaskEdit::keyRefused, this, [this] { m_services.sound.MessageBeep(); });
    // Binding the tick arms the timer; ticks are delivered by the message loop only.
    Timer1->start();
}

void TForm1::FormCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    Version->setCaption(GetAppVersion(m_services.executablePath));
    RadioGroup1->setItemIndex(0);
    LoadSettings();
    SetTime->setText(QString::number(Timer.Minutes()));
    if (StartRunning->isChecked())
        Timer.Start();
    else
        Timer.Stop();
    setCaption(CurrentLongTimeText());
    if (RadioGroup1->ItemIndex() == int(CountMode::Clock)) {
        Label1->setCaption(CurrentClockText());
        Application->setTitle(Caption());
    } else {
        UpdateDisplay();
    }
    Label1->setOpaque(true);
    if (Timer.Running() || RadioGroup1->ItemIndex() == int(CountMode::Clock))
        TabSheet1->Show();
    else
        TabSheet2->Show();
    if (StartMinimized->isChecked())
        setStartsMinimized(true);
}

void TForm1::FormClose(QObject* Sender, TCloseAction& Action)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Action);
    SaveSettings();
}
