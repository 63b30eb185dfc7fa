#pragma once

#include <QString>

// The full path of the running program's executable file.
class IExecutablePath
{
public:
    virtual ~IExecutablePath() = default;
    virtual QString executablePath() const = 0;
};
