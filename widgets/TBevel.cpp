// SPDX-License-Identifier: MIT
#include "widgets/TBevel.h"

#include "widgets/AccessibleRoles.h"

TBevel::TBevel(QWidget* parent) : QFrame(parent)
{
    InstallAccessibleRoles();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Mouse events skip the frame and any child widgets, reaching whatever lies beneath instead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
