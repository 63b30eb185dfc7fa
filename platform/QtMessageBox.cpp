// SPDX-License-Identifier: MIT
#include "platform/QtMessageBox.h"

#include <QMessageBox>

// exec() runs a nested event loop: the caller resumes only once the box is closed, while timers
// and other events still run.
void QtMessageBox::showError(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtMessageBox::showWarning(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
