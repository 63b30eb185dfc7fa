// SPDX-License-Identifier: MIT
// The About page's outside links and the hover colours of its link labels.
#include "app/Unit1.h"

#include "app/LinkTargets.h"
#include "platform/IUrlOpener.h"
#include "widgets/TLabel.h"

// Opens fixed targets through the URL opener and recolours link labels as the pointer enters and
// leaves. The help window's menu items call the same click handlers, so both windows lead to the
// same targets.
void TForm1::HomePageClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    m_services.urlOpener.open(QString::fromLatin1(LinkTargets::HomePage));
}

void TForm1::SendMailClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    m_services.urlOpener.open(QString::fromLatin1(LinkTargets::MailLink));
}

void TForm1::PayPalClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    m_services.urlOpener.open(QString::fromLatin1(LinkTargets::PaymentPage));
}

void TForm1::GoRed(QObject* Sender)
{
    // One handler serves several labels and recolours the one that raised the event; a Sender of
    // another type is ignored.
    if (auto* label = qobject_cast<TLabel*>(Sender))
        label->setFontColor(QColor(255, 0, 0));
}

void TForm1::GoBlack(QObject* Sender)
{
    if (auto* label = qobject_cast<TLabel*>(Sender))
        label->setFontColor(QColor(0, 0, 0));
}
