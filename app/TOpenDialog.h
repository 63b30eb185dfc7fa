// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class IFileDialog;
class QWidget;

// The open-file dialog component: a filter in the "Description|pattern"
// form and the name last confirmed.
class TOpenDialog
{
public:
    explicit TOpenDialog(IFileDialog& dialog) : m_dialog(dialog) {}

    QString Filter;
    QString FileName;

    // Runs the dialog modally; true when the user confirmed a name.
    bool Execute(QWidget* parent);

    // "Wav Files|*.Wav" in the form Qt's dialogs take: "Wav Files (*.Wav)".
    static QString QtFilter(const QString& filter);

private:
    IFileDialog& m_dialog;
};
