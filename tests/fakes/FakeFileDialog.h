// SPDX-License-Identifier: MIT
#pragma once

#include "platform/IFileDialog.h"

#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the dialog with `answer` (nothing = Cancel). With `whileOpen` set
// the dialog stays open as a modal one does, in an event loop of its own:
// `whileOpen` is called from inside that loop, which runs until close().
class FakeFileDialog : public IFileDialog
{
public:
    std::optional<QString> getOpenFileName(QWidget*, const QString& filter,
                                           const QString& proposedName) override
    {
        filters << filter;
        proposed << proposedName;
        if (whileOpen) {
            QEventLoop loop;
            m_loop = &loop;
            QTimer::singleShot(0, &loop, whileOpen);
            loop.exec();
        }
        return answer;
    }
    bool isOpen() const { return !m_loop.isNull(); }
    void close()
    {
        if (m_loop)
            m_loop->quit();
    }

    std::optional<QString> answer;
    std::function<void()> whileOpen;
    QStringList filters;
    QStringList proposed;

private:
    QPointer<QEventLoop> m_loop;
};
