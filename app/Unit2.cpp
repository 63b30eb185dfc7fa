// SPDX-License-Identifier: MIT
#include "app/Unit2.h"

#include "app/Guarded.h"
#include "app/ProgramIcon.h"
#include "app/TApplication.h"

#include "app/AboutLinks.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

THelpForm* HelpForm = nullptr;

namespace {

QString helpText()
{
    QFile file(QStringLiteral(":/vornic/help.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A read-only QPlainTextEdit takes no cursor keys with Ctrl; these two go to
// the start and the end of the text as they do in any text view.
void addDocumentEndKeys(QPlainTextEdit* memo)
{
    const struct
    {
        QKeySequence keys;
        QTextCursor::MoveOperation move;
        QAbstractSlider::SliderAction scroll;
    } ends[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Home), QTextCursor::Start,
         QAbstractSlider::SliderToMinimum},
        {QKeySequence(Qt::CTRL | Qt::Key_End), QTextCursor::End, QAbstractSlider::SliderToMaximum},
    };
    for (const auto& end : ends) {
        auto* shortcut = new QShortcut(end.keys, memo);
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, memo,
                         [memo, move = end.move, scroll = end.scroll] {
                             memo->moveCursor(move);
                             memo->verticalScrollBar()->triggerAction(scroll);
                         });
    }
}

// The caret at the first character that is not a blank: the text opens with
// a line holding one blank, which a screen reader would read first as
// "space".
void caretAtFirstWords(QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(int(first < text.size() ? first : 0));
    memo->setTextCursor(cursor);
}

QAction* menuItem(QWidget* owner, const char* name, const char* caption)
{
    auto* item = new QAction(QString::fromLatin1(caption), owner);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

} // namespace

THelpForm::THelpForm(IWindowSystem& windowSystem, AboutLinks& links, QWidget* parent)
    : TForm(windowSystem, parent), m_links(links)
{
    setObjectName(QStringLiteral("HelpForm"));
    setCaption(QStringLiteral("Vornic Help"));
    setWindowIcon(QIcon(ProgramIcon()));
    // Closing only hides the window; it lives as long as the application.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // A keyboard caret in the read-only text, so the arrow keys move through
    // it line by line and a screen reader reads the line they land on.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(TApplication::InstalledFamily(QStringLiteral("Arial")));
    font.setPixelSize(13);
    Memo1->setFont(font);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    addDocumentEndKeys(Memo1);

    Close1 = menuItem(this, "Close1", "Close");
    Register1 = menuItem(this, "Register1", "Register");
    SendEmail1 = menuItem(this, "SendEmail1", "Send Email");
    HomePage1 = menuItem(this, "HomePage1", "Home Page");

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(Memo1);

    // The frame's size, border and title bar included; centred on the work
    // area the first time it is shown. Qt keeps the place and the size
    // across later hides and shows.
    setFrameSize(QSize(600, 440), QSize(250, 200), true);

    // Escape closes the window as its Close item does (an open menu takes
    // the first Escape itself); F10 opens the menu bar as Alt does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("EscapeKey"));
    connect(escape, &QShortcut::activated, this, [this] { close(); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this, [this] { openMenuBar(); });

    BindGuarded(this, Close1, &QAction::triggered, &THelpForm::Close1Click);
    BindGuarded(this, Register1, &QAction::triggered, &THelpForm::Register1Click);
    BindGuarded(this, SendEmail1, &QAction::triggered, &THelpForm::SendEmail1Click);
    BindGuarded(this, HomePage1, &QAction::triggered, &THelpForm::HomePage1Click);
    OnCreate = [this](QObject* Sender) { FormCreate(Sender); };
}

THelpForm::~THelpForm()
{
    if (HelpForm == this)
        HelpForm = nullptr;
}

void THelpForm::Present()
{
    show();
    raise();
    activateWindow();
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void THelpForm::setVisible(bool visible)
{
    if (visible) {
        completeForShowing();
        // The window the keyboard leaves for this one, to have it back.
        QWidget* active = QApplication::activeWindow();
        if (active && active != this)
            m_returnTo = active;
    }
    const bool hiding = !visible && isVisible();
    TForm::setVisible(visible);
    // A window the window manager minimised without Qt hearing of it would
    // come back from its taskbar entry if activated.
    const auto* form = qobject_cast<const TForm*>(m_returnTo.data());
    const bool minimised = form ? form->Minimized() : m_returnTo && m_returnTo->isMinimized();
    if (hiding && m_returnTo && m_returnTo->isVisible() && !minimised)
        m_returnTo->activateWindow();
}

void THelpForm::openMenuBar()
{
    if (!MainMenu1 || !isActiveWindow())
        return;
    // The menu bar's keyboard mode is Qt's own answer to a lone Alt: the same
    // key strokes are given to it, so that Escape then returns the focus
    // where it was.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != this)
        target = this;
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void THelpForm::completeForShowing()
{
    // The window exists from the start, hidden; its menu bar (whose style
    // icon has Qt load every image plugin) and its laid-out text wait until
    // it is first shown.
    if (MainMenu1)
        return;
    // Items stand directly on the bar. Kept inside the window: a desktop's
    // global menu would not show items that open no menu.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->addActions({Close1, Register1, SendEmail1, HomePage1});
    m_layout->setMenuBar(MainMenu1);
    Memo1->setPlainText(helpText());
    caretAtFirstWords(Memo1);
}

void THelpForm::Close1Click(QObject* Sender)
{
    Q_UNUSED(Sender);
    close();
}

void THelpForm::Register1Click(QObject* Sender)
{
    m_links.OpenPaymentPage(Sender);
}

void THelpForm::SendEmail1Click(QObject* Sender)
{
    m_links.WriteMail(Sender);
}

void THelpForm::HomePage1Click(QObject* Sender)
{
    m_links.OpenHomePage(Sender);
}

void THelpForm::FormCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}
