// SPDX-License-Identifier: MIT
#include "widgets/TFileNameEdit.h"

#include "widgets/AccessibleRoles.h"

#include <QFile>
#include <QValidator>

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Takes every input, less its line breaks: a name pasted from a terminal
// with its line end still reads as the name.
class WithoutLineBreaks : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (!isLineBreak(input.at(i)))
                continue;
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
        return Acceptable;
    }
};

} // namespace

TFileNameEdit::TFileNameEdit(QWidget* parent) : QLineEdit(parent)
{
    InstallAccessibleRoles();
    setValidator(new WithoutLineBreaks(this));
}

void TFileNameEdit::setNativeText(const QByteArray& bytes)
{
    m_native = bytes;
    m_nativeShown = QFile::decodeName(bytes);
    setText(m_nativeShown);
}

QByteArray TFileNameEdit::nativeText() const
{
    const QString shown = text();
    return shown == m_nativeShown ? m_native : QFile::encodeName(shown);
}

bool TFileNameEdit::holdsLineBreak(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isLineBreak);
}
