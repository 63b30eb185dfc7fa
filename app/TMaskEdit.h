// SPDX-License-Identifier: MIT
#pragma once

#include "timer/MinutesFieldModel.h"

#include <QLineEdit>

// The minutes field: a line edit whose content is kept by a
// MinutesFieldModel. Every key, click and focus change goes to the model and
// the line edit only shows the result, so text() reads the model exactly.
// QLineEdit::text() gives the shown text with its blanks; read the field
// through this class.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    // Hide QLineEdit's own pair on purpose.
    QString text() const { return m_model.text(); }
    void setText(const QString& text);

Q_SIGNALS:
    // A key released while the field has the focus; auto-repeat releases are
    // left out, so holding a key reports it once.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // A typed or pasted character the field cannot take; the window warns.
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool applyKey(QKeyEvent* event);
    void typeText(const QString& text);
    void showModel();
    void fitDigits();

    MinutesFieldModel m_model;
};
