// SPDX-License-Identifier: MIT
#include "widgets/AccessibleRoles.h"

#include "widgets/ReadOnlyTextAccessible.h"
#include "widgets/TLabel.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>

namespace {

// One-line fields as a screen reader reads them. With Qt's own
// interface Orca reads a field without its last character ("  3" for
// "  30"). The fields keep their own caret and selection (the
// minutes field has a model behind it), so a reader only reads here; moving
// the caret stays with the keyboard.
class OneLineTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit OneLineTextAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? shown() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        if (endOffset < 0)
            endOffset = characterCount();
        return startOffset > endOffset ? QString()
                                       : shown().mid(startOffset, endOffset - startOffset);
    }
    // The field is one line whatever the offset, its end included.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        if (!isWholeLine(boundaryType))
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset,
                                                          endOffset);
        *startOffset = *endOffset = -1;
        if (offset == -2)
            offset = cursorPosition();
        if (offset < 0 || offset > characterCount())
            return QString();
        *startOffset = 0;
        *endOffset = characterCount();
        return shown();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override
    {
        return isWholeLine(boundaryType) ? noLineBeside(startOffset, endOffset)
                                         : QAccessibleTextInterface::textBeforeOffset(
                                               offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override
    {
        return isWholeLine(boundaryType) ? noLineBeside(startOffset, endOffset)
                                         : QAccessibleTextInterface::textAfterOffset(
                                               offset, boundaryType, startOffset, endOffset);
    }
    int characterCount() const override { return int(shown().size()); }

    QRect characterRect(int offset) const override
    {
        const QString line = shown();
        if (offset < 0 || offset >= line.size())
            return QRect();
        const QFontMetrics metrics(edit()->font());
        const QRect contents = edit()->contentsRect();
        const int x = contents.x() + metrics.horizontalAdvance(line.left(offset));
        const QRect local(x, contents.y(), metrics.horizontalAdvance(line.at(offset)),
                          contents.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        return WholeTextRun(offset, characterCount(), startOffset, endOffset);
    }

private:
    // The field's one line has no line before or after it.
    static QString noLineBeside(int* startOffset, int* endOffset)
    {
        *startOffset = *endOffset = -1;
        return QString();
    }
    static bool isWholeLine(QAccessible::TextBoundaryType type)
    {
        return type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
               type == QAccessible::NoBoundary;
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // What the field shows, blanks included: offsets count in it.
    QString shown() const { return edit()->QLineEdit::text(); }
};

// A link label as a screen reader reads it: a link it can press.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::Link)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = label()->Caption();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            Q_EMIT label()->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    TLabel* label() const { return static_cast<TLabel*>(widget()); }
};

// Qt asks for each class of an object's hierarchy, the most derived first.
QAccessibleInterface* accessibleRole(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1StringView("TPanel"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // A bevel is only lines drawn round a region.
    if (className == QLatin1StringView("TBevel"))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (className == QLatin1StringView("TForm"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    // The pages' container in a tab widget: Qt's "layered pane" would be
    // said each time the focus enters a page; a filler, as each page is, is
    // passed over by readers.
    if (className == QLatin1StringView("QStackedWidget") &&
        qobject_cast<QTabWidget*>(widget->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::Client);
    if (className == QLatin1StringView("TLabel")) {
        auto* label = qobject_cast<TLabel*>(widget);
        if (label && label->Link())
            return new LinkAccessible(label);
    }
    if (className == QLatin1StringView("QPlainTextEdit")) {
        auto* memo = qobject_cast<QPlainTextEdit*>(widget);
        if (memo && memo->isReadOnly())
            return NewReadOnlyTextAccessible(memo);
    }
    // A hidden text is Qt's to read: it knows what may be said of it.
    if (className == QLatin1StringView("QLineEdit")) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit && edit->echoMode() == QLineEdit::Normal)
            return new OneLineTextAccessible(edit);
    }
    return nullptr;
}

} // namespace

QString WholeTextRun(int offset, int count, int* startOffset, int* endOffset)
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > count)
        return QString();
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

void InstallAccessibleRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRole);
        return true;
    }();
    Q_UNUSED(installed);
}
