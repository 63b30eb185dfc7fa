// SPDX-License-Identifier: MIT
#include "platform/QtFileDialog.h"

#include "platform/ModalDialog.h"

#include <QFileDialog>

std::optional<QString> QtFileDialog::getOpenFileName(QWidget* parent, const QString& filter,
                                                     const QString& proposedName)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Shown by its description alone, "Wav Files".
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(filter);
    // Names here are case-sensitive; list .wav, .WAV and .Wav alike, as the
    // Windows dialog does.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
