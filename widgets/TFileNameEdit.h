// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QLineEdit>

// A one-line field for a file name. Line breaks never get in, typed, pasted
// or dropped, so the name stays one line of the settings file. A name given
// as bytes (as the settings file holds it) is shown decoded and handed back
// byte for byte while the text stays what those bytes show, so a name that
// is not valid in the system's encoding still finds its file.
class TFileNameEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    void setNativeText(const QByteArray& bytes);
    // The name as the file system spells it.
    QByteArray nativeText() const;

    static bool holdsLineBreak(const QString& text);

private:
    QByteArray m_native;
    QString m_nativeShown;
};
