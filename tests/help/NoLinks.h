// SPDX-License-Identifier: MIT
#pragma once

#include "app/AboutLinks.h"

// Links for a help window made on its own, whose menu no test uses.
struct NoLinks final : AboutLinks
{
    void OpenHomePage(QObject*) override {}
    void WriteMail(QObject*) override {}
    void OpenPaymentPage(QObject*) override {}
};
