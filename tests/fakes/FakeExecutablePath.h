/*
 * Answers with the path a test stores, empty until then.
 */
#pragma once

#include "platform/IExecutablePath.h"

class FakeExecutablePath : public IExecutablePath
{
public:
    QString executablePath() const override { return path; }
    QString path;
};
