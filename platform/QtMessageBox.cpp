// SPDX-License-Identifier: MIT
#include "platform/QtMessageBox.h"

#include "platform/ModalDialog.h"

#include <QMessageBox>

// Shows an error or a warning with a single OK button, blocking in ExecModal until it closes; with
// nothing to choose, the result is dropped.
void QtMessageBox::showError(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    ExecModal(box);
}

void QtMessageBox::showWarning(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    ExecModal(box);
}
