// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// Makes a fresh temporary folder, or a folder of the given name inside one,
// the process's working directory for the object's life and puts the old one
// back afterwards.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString& folder = QString())
        : m_previous(QDir::currentPath()),
          m_path(folder.isEmpty() ? m_dir.path() : m_dir.filePath(folder))
    {
        QDir().mkpath(m_path);
        QDir::setCurrent(m_path);
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    QString m_path;
};
