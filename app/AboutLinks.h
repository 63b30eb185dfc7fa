// SPDX-License-Identifier: MIT
#pragma once

class QObject;

// The About page's three outside links, as the help window's menu reaches
// them. Each takes the control or menu item that asked, which the links
// ignore.
class AboutLinks
{
public:
    virtual void OpenHomePage(QObject* Sender) = 0;
    virtual void WriteMail(QObject* Sender) = 0;
    virtual void OpenPaymentPage(QObject* Sender) = 0;

protected:
    ~AboutLinks() = default;
};
