// SPDX-License-Identifier: MIT
#include "app/ProgramIcon.h"

#include <QPixmap>

#include "resources/vornic.xpm"

const QPixmap& ProgramIcon()
{
    // Built at the first call, since a QPixmap needs the application object.
    static const QPixmap icon(vornic_icon);
    return icon;
}
