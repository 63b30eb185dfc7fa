#include "app/Unit1.h"

#include "version/Versions.h"
#include "app/TApplication.h"
#include "platform/ISound.h"
#include "platform/Platform.h"
#include "widgets/TBevel.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TMaskEdit.h"
#include "widgets/TPageControl.h"
#include "widgets/TPanel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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

template <class W> W* place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QRect& r, const char* caption,
                    const char* hint)
{
    auto* b = place(new QPushButton(QString::fromLatin1(caption), parent), name, r.x(), r.y(),
                    r.width(), r.height());
    b->setToolTip(QString::fromLatin1(hint));
    b->setAutoDefault(false);
    return b;
}

TSpeedButton* speedButton(QWidget* parent, const char* name, const QRect& r, const char* caption,
                          const char* hint)
{
    auto* b = place(new TSpeedButton(parent), name, r.x(), r.y(), r.width(), r.height());
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QRect& r, const char* caption,
                    bool checked)
{
    auto* c = place(new QCheckBox(QString::fromLatin1(caption), parent), name, r.x(), r.y(),
                    r.width(), r.height());
    c->setChecked(checked);
    // Fusion's 14-pixel square loses its bottom edge in the 13-pixel-high
    // boxes of the layout; Fusion still draws the smaller one.
    c->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 13px; height: 13px; }"));
    return c;
}

// Labels other than the display size themselves to their text.
TLabel* label(QWidget* parent, const char* name, const QRect& r, const QString& caption)
{
    auto* l = place(new TLabel(parent), name, r.x(), r.y(), r.width(), r.height());
    l->setCaption(caption);
    l->setAutoSize(true);
    return l;
}

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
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

void TForm1::CreateComponents()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setScreenSnap(true);
    setSnapBuffer(10);
    setFixedSize(230, 144);
    setCaption(QStringLiteral("Vornic"));
    setWindowIcon(QIcon(QStringLiteral(":/vornic/vornic.xpm")));
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 10));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);

    PageControl1 = place(new TPageControl(this), "PageControl1", 0, 0, 230, 144);

    // Pages in the order of their tabs.
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral(" Timer"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("   Set"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet4 = new TTabSheet(PageControl1, QStringLiteral(" Alarm"));
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet3 = new TTabSheet(PageControl1, QStringLiteral(" About"));
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));

    // Timer page.
    Bevel1 = place(new TBevel(TabSheet1), "Bevel1", 1, 0, 222, 85);
    Label1 = place(new TLabel(TabSheet1), "Label1", 7, 7, 209, 72);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(layoutFont(QStringLiteral("Arial Black"), 49, QFont::Black));
    Label1->setColor(Qt::white);
    Label1->setFontColor(Qt::black);
    Start = button(TabSheet1, "Start", {7, 91, 60, 20}, "Start", "Start Timer");
    Stop = button(TabSheet1, "Stop", {81, 91, 61, 20}, "Stop", "Stop Timer");
    CloseBut = button(TabSheet1, "CloseBut", {156, 91, 61, 20}, "Close", "Exit Program");

    // Set page.
    Panel1 = place(new TPanel(TabSheet2), "Panel1", 7, 7, 111, 65);
    AlarmOn = checkBox(Panel1, "AlarmOn", {7, 7, 72, 13}, "Alarm On", true);
    StartRunning = checkBox(Panel1, "StartRunning", {7, 26, 91, 14}, "Start Running", true);
    StartMinimized = checkBox(Panel1, "StartMinimized", {7, 46, 98, 13}, "Start Minimized", false);
    RadioGroup1 = place(new TRadioGroup(TabSheet2), "RadioGroup1", 125, 1, 90, 71);
    RadioGroup1->setItems(
        {QStringLiteral("Count Down"), QStringLiteral("Count Up"), QStringLiteral("Clock Mode")});
    RadioGroup1->setItemIndex(0);
    Panel2 = place(new TPanel(TabSheet2), "Panel2", 7, 77, 208, 38);
    Label2 = label(Panel2, "Label2", {10, 12, 67, 17}, QStringLiteral("MINUTES:"));
    // 15 px in the substitute face runs into the field; 14 px keeps the
    // laid-out width.
    Label2->setFont(layoutFont(QStringLiteral("Arial"), 14));
    Label2->adjustSize();
    SetTime = place(new TMaskEdit(Panel2), "SetTime", 78, 7, 46, 26);
    SetTime->setFont(layoutFont(QStringLiteral("Arial"), 16));
    StartNew = button(Panel2, "StartNew", {138, 10, 61, 20}, "Start", "Start Timer");
    StartNew->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));

    // Alarm page.
    Panel4 = place(new TPanel(TabSheet4), "Panel4", 2, 7, 220, 105);
    Label3 = label(Panel4, "Label3", {7, 7, 89, 13}, QStringLiteral("Wav File for Alarm:"));
    SetWav = place(new TFileNameEdit(Panel4), "SetWav", 7, 26, 208, 21);
    SetWav->setMaxLength(32767);
    OpenDialog1.Filter = QStringLiteral("Wav Files|*.Wav");
    Button1 = button(Panel4, "Button1", {7, 52, 60, 20}, "Browse", "Choose WAV File");
    Test = button(Panel4, "Test", {85, 52, 60, 20}, "Test", "Play WAV");
    UseWavFile = checkBox(Panel4, "UseWavFile", {7, 82, 91, 13}, "Use Wav File", false);

    // About page.
    Panel3 = place(new TPanel(TabSheet3, TPanel::Bevels::Lowered), "Panel3", 0, 0, 222, 115);
    Panel3->setColor(QColor(240, 202, 166));
    ProgramTitle = label(Panel3, "ProgramTitle", {8, 5, 45, 13}, QStringLiteral("Vornic"));
    ProgramTitle->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    ProgramTitle->adjustSize();
    Version = label(Panel3, "Version", {60, 5, 21, 13}, QStringLiteral("v1.0"));
    HelpBut = speedButton(Panel3, "HelpBut", {120, 3, 40, 17}, "Help", "Help");
    Image2 = place(new QLabel(Panel3), "Image2", 185, 5, 32, 32);
    Image2->setPixmap(QPixmap(QStringLiteral(":/vornic/vornic.xpm")));
    Image2->adjustSize();
    CopyrightLabel = label(Panel3, "CopyrightLabel", {8, 20, 168, 13},
                           QStringLiteral("\u00A9 2026 Vornic Example Software"));
    email = label(Panel3, "email", {8, 35, 121, 13}, QStringLiteral("vornic@example.com"));
    {
        QFont f = email->font();
        f.setUnderline(true);
        email->setFont(f);
        email->adjustSize();
        email->setCursor(Qt::PointingHandCursor);
    }
    RegMessageLab = label(Panel3, "RegMessageLab", {8, 50, 209, 13},
                          QStringLiteral("This program is just $5.00 (5 Dollars)"));
    {
        QFont f = RegMessageLab->font();
        f.setBold(true);
        RegMessageLab->setFont(f);
        RegMessageLab->adjustSize();
    }
    Label4 =
        label(Panel3, "Label4", {8, 65, 133, 13}, QStringLiteral("Pay by credit card or PayPal"));
    {
        QFont f = Label4->font();
        f.setUnderline(true);
        Label4->setFont(f);
        Label4->adjustSize();
        Label4->setCursor(Qt::PointingHandCursor);
    }
    HomePage = speedButton(Panel3, "HomePage", {8, 88, 65, 17}, "Home Page", "Go To Home Page");
    SendMail = speedButton(Panel3, "SendMail", {87, 88, 55, 17}, "Send Mail", "Send Mail");
    RegisterBut =
        speedButton(Panel3, "RegisterBut", {154, 88, 55, 17}, "Purchase", "Just 5 Dollars");

    // Keyboard order within each parent.
    setTabOrder(Start, Stop);
    setTabOrder(Stop, CloseBut);
    setTabOrder(AlarmOn, StartRunning);
    setTabOrder(StartRunning, StartMinimized);
    // All three items stand together; the group lets Tab stop on the selected one.
    setTabOrder(StartMinimized, RadioGroup1->Button(0));
    setTabOrder(RadioGroup1->Button(0), RadioGroup1->Button(1));
    setTabOrder(RadioGroup1->Button(1), RadioGroup1->Button(2));
    setTabOrder(RadioGroup1->Button(2), SetTime);
    setTabOrder(SetTime, StartNew);
    setTabOrder(SetWav, Button1);
    setTabOrder(Button1, Test);
    setTabOrder(Test, UseWavFile);

    // The layout leaves the About page in front.
    PageControl1->setActivePage(TabSheet3);
}

template <class F> void TForm1::Guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(e);
    }
}

void TForm1::BindEvents()
{
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(Timer1); }); });
    connect(Start, &QPushButton::clicked, this, [this] { Guarded([this] { StartClick(Start); }); });
    connect(Stop, &QPushButton::clicked, this, [this] { Guarded([this] { StopClick(Stop); }); });
    connect(CloseBut, &QPushButton::clicked, this,
            [this] { Guarded([this] { CloseButClick(CloseBut); }); });
    connect(TabSheet2, &TTabSheet::shown, this,
            [this] { Guarded([this] { TabSheet2Show(TabSheet2); }); });
    connect(SetTime, &TMaskEdit::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                Guarded([&] {
                    // Both Enter keys carry the one key code 13.
                    quint16 code = (key == Qt::Key_Return || key == Qt::Key_Enter)
                                       ? quint16(13)
                                       : quint16(key & 0xFFFF);
                    SetTimeKeyUp(SetTime, code, modifiers);
                });
            });
    connect(StartNew, &QPushButton::clicked, this,
            [this] { Guarded([this] { StartNewClick(StartNew); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button1Click(Button1); }); });
    connect(Test, &QPushButton::clicked, this, [this] { Guarded([this] { TestClick(Test); }); });
    connect(HelpBut, &TSpeedButton::clicked, this,
            [this] { Guarded([this] { ShowHelp(HelpBut); }); });
    connect(email, &TLabel::clicked, this, [this] { Guarded([this] { SendMailClick(email); }); });
    connect(email, &TLabel::mouseEntered, this, [this] { Guarded([this] { GoRed(email); }); });
    connect(email, &TLabel::mouseLeft, this, [this] { Guarded([this] { GoBlack(email); }); });
    connect(Label4, &TLabel::clicked, this, [this] { Guarded([this] { PayPalClick(Label4); }); });
    connect(Label4, &TLabel::mouseEntered, this, [this] { Guarded([this] { GoRed(Label4); }); });
    connect(Label4, &TLabel::mouseLeft, this, [this] { Guarded([this] { GoBlack(Label4); }); });
    connect(HomePage, &TSpeedButton::clicked, this,
            [this] { Guarded([this] { HomePageClick(HomePage); }); });
    connect(SendMail, &TSpeedButton::clicked, this,
            [this] { Guarded([this] { SendMailClick(SendMail); }); });
    connect(RegisterBut, &TSpeedButton::clicked, this,
            [this] { Guarded([this] { PayPalClick(RegisterBut); }); });
    if (Application) {
        connect(Application, &TApplication::localeChanged, this,
                [this] { Guarded([this] { ReadTimeSettings(); }); });
    }
    // A key the minutes field refuses sounds the warning beep.
    connect(SetTime, &TMaskEdit::keyRefused, this, [] { Platform::sound().MessageBeep(); });
    // Binding the tick arms the timer; ticks are delivered by the message loop only.
    Timer1->start();
}

void TForm1::FormCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    Version->setCaption(GetAppVersion());
    RadioGroup1->setItemIndex(0);
    LoadSettings();
    SetTime->setText(QString::number(Timer.Minutes()));
    Timer.Running = StartRunning->isChecked();
    Timer.AlarmTicks = 0;
    setCaption(CurrentLongTimeText());
    if (RadioGroup1->ItemIndex() == int(CountMode::Clock)) {
        Label1->setCaption(CurrentClockText());
        if (Application)
            Application->setTitle(Caption());
    } else {
        UpdateDisplay();
    }
    Label1->setOpaque(true);
    if (Timer.Running || RadioGroup1->ItemIndex() == int(CountMode::Clock))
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
