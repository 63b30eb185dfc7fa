// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Opens an address (web page, mailto link) with the user's default program.
// The whole string is handed over unchanged; failures are not reported.
class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    virtual void open(const QString& target) = 0;
};
