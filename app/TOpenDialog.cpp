// SPDX-License-Identifier: MIT
#include "app/TOpenDialog.h"

#include "platform/IFileDialog.h"

#include <QStringList>

// Shows the platform dialog with the converted filter and stores the name only on confirmation, so
// cancelling keeps the earlier one.
bool TOpenDialog::Execute(QWidget* parent)
{
    const std::optional<QString> chosen =
        m_dialog.getOpenFileName(parent, QtFilter(Filter), FileName);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

QString TOpenDialog::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Takes description and pattern in pairs: "A|*.a|B|*.b" gives "A (*.a);;B (*.b)". A last part
    // without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}
