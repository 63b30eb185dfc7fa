#pragma once

#include "platform/IExecutablePath.h"

// The running process's executable, with symbolic links resolved, so a
// program started through a link keeps its files beside the real one.
class ProcessExecutablePath : public IExecutablePath
{
public:
    QString executablePath() const override;
};
