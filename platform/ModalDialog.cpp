// SPDX-License-Identifier: MIT
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Every popup still open, which can only be the dialog's.
void closeLeftoverPopups()
{
    QWidget* last = nullptr;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == last)
            break; // it refused to close
        last = popup;
        popup->close();
    }
}

} // namespace

int ExecModal(QDialog& dialog)
{
    const int result = dialog.exec();
    // Only the dialog had popups while it ran. Its name completion's list can
    // outlive it, and would swallow the next key and keep the window
    // inactive for as long as it stays.
    closeLeftoverPopups();
    // The focus moves on only after exec returns.
    QTimer::singleShot(0, qApp, [] { ReactivateFocusWindow(); });
    return result;
}

bool ReactivateFocusWindow()
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->windowHandle() != focus || !window->isVisible())
            continue;
        if (QApplication::activeWindow() == window)
            return false;
        // Sends the activation and the focus widget's focus event, which the
        // accessibility bridge passes on. Deprecated from Qt 6.5 on, with no
        // public call that does the same for a window X already focuses.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
        return true;
    }
    return false;
}
