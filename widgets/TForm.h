// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/IWindowSystem.h"
#include "widgets/TCloseAction.h"

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

// A top-level window with the events the program's windows bind their
// handlers to. The caption is the window's own text; the taskbar text is set
// apart from it (as the icon name, and as the title while minimised, since
// most taskbars show the title of a minimised window).
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool screenSnap READ ScreenSnap WRITE setScreenSnap)
    Q_PROPERTY(int snapBuffer READ SnapBuffer WRITE setSnapBuffer)
public:
    explicit TForm(IWindowSystem& windowSystem, QWidget* parent = nullptr);

    std::function<void(QObject* Sender)> OnCreate;
    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString TaskbarText() const { return m_taskbarText; }
    void setTaskbarText(const QString& text);

    // Scales the positions, sizes, layout spacings and pixel fonts of the
    // window and every control on it by `factor`, as a layout drawn for one
    // text size is fitted to another.
    void ScaleBy(qreal factor);
    // What the layout's 96-dpi sizes must be scaled by where Qt does not
    // scale them itself: the screen's font resolution over 96 (with Qt's
    // scaling on, Qt has already taken it into its scale factor).
    static qreal TextScale();

    // Runs the creation handler; called once the window's reference is set.
    void DoCreate();

    // The window state recorded before the window was first shown.
    bool StartsMinimized() const { return m_startMinimized; }
    void setStartsMinimized(bool minimized) { m_startMinimized = minimized; }

    // The frame's top-left in the screen's own (device) pixels, whatever the
    // scale factor: what the window system and the user's screen count.
    // Before the window is first shown this is where it will appear.
    QPoint FramePosition() const;
    void setFramePosition(const QPoint& position);
    // The position worth keeping for the next run: the frame's, once the
    // window has been shown on a window system that places frames; until
    // then (started minimised and never restored, or a window system without
    // positions) the position the window was given, whatever the window
    // system has said of it since.
    QPoint PositionToKeep() const;

    // The frame's size, the window manager's border included, and the least
    // the user may shrink it to, in the layout's pixels (Qt's scale factor
    // scales them): the client area is what the border leaves. The border is
    // learnt as the window is first shown; with `centred`, that showing also
    // centres the frame on the work area.
    void setFrameSize(const QSize& size, const QSize& minimum, bool centred);

    // Screen snapping: when a move the user made comes to rest, each edge of
    // the frame within SnapBuffer pixels of the work area's edge goes onto it.
    // The program's own moves (the first show, a restore, a snap) are never
    // snapped, nor is a place where one of them came to rest.
    bool ScreenSnap() const { return m_screenSnap; }
    void setScreenSnap(bool snap);
    int SnapBuffer() const { return m_snapBuffer; }
    void setSnapBuffer(int pixels) { m_snapBuffer = pixels; }

    // What the window system says where Qt hears nothing: the window
    // manager moved the frame (its interactive moves report only where they
    // end, and nothing when they end where they began), or it took the
    // keyboard from the window for such a move (true) and gave it back.
    void FrameMoved();
    void setWindowManagerGrab(bool grabbing);

    // Minimised as the window system has it: what it last reported of the
    // window (a window manager may minimise a window without Qt hearing of
    // it), or else Qt's window state.
    bool Minimized() const;
    void setMinimizedBySystem(bool minimized);

Q_SIGNALS:
    // The close handler let the window close.
    void closed();
    // The close handler failed; the window stays as it was.
    void closeFailed(const std::exception& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeFrame();
    void fitFrame(const QMargins& border, bool centre);
    void fitFrameOnceFramed();
    void noteFrameShown();
    QRect deviceFrameGeometry() const;
    void applyWindowTexts();
    void settleProgramMove();
    void moveCameToRest();
    QRect deviceWorkArea(const QRect& frame) const;

    IWindowSystem& m_windowSystem;
    QString m_caption;
    QString m_taskbarText;
    bool m_startMinimized = false;
    std::optional<bool> m_systemMinimized;

    bool m_screenSnap = false;
    int m_snapBuffer = 10;
    // Whether the moves now arriving follow one the program made.
    bool m_programMoving = false;
    // Where the program's last own move came to rest.
    std::optional<QPoint> m_programPosition;
    // Whether the user's moves since then left that place, so that a move
    // back onto it is a move all the same.
    bool m_movedAway = false;
    bool m_windowManagerGrab = false;
    bool m_restAfterGrab = false;
    // The position last asked for, until the window system reports a move.
    std::optional<QPoint> m_framePosition;
    // The frame's size asked for, and how far it has been fitted: before the
    // first showing, on it without the window manager's border (which some
    // tell only once they have framed the window), or for good.
    enum class FrameFit { None, BeforeShow, WithoutBorder, Done };
    FrameFit m_frameFit = FrameFit::None;
    QSize m_frameSize;
    QSize m_minimumFrameSize;
    bool m_centreFrame = false;
    // Where the frame stood and how large the client area was when last
    // hidden, in the screen's pixels (and in Qt's units): Qt makes the
    // window anew from its own units, which at a scale factor miss pixels.
    struct HiddenFrame
    {
        QRect frame;
        QRect geometry;
    };
    std::optional<HiddenFrame> m_hiddenFrame;
    // The position last asked for, whatever was reported since.
    std::optional<QPoint> m_givenPosition;
    // Whether the frame has been on the screen where the window system
    // tells its place.
    bool m_frameShown = false;
    QTimer m_moveRest;
};
