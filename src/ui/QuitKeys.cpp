#include "QuitKeys.h"

#include "GlyphEditor.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>

namespace {

bool IsQuit(const QKeyEvent* key) {
    const QKeySequence pressed(key->keyCombination());
    if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Q))
        return true;
    for (const QKeySequence& quit : QKeySequence::keyBindings(QKeySequence::Quit))
        if (pressed == quit)
            return true;
    return false;
}

} // namespace

QuitKeys::QuitKeys(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {
    qApp->installEventFilter(this);
}

bool QuitKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !IsQuit(static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);
    // The key comes as an override asked for first: taken, so that no
    // shortcut of the dialog's own acts, and the press acts below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // A glyph changed by hand is not dropped unasked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<GlyphEditor*>(w); editor && editor->isVisible() &&
                                                          editor->Changed()) {
            const auto answer = QMessageBox::question(
                editor, editor->windowTitle(),
                tr("This glyph is changed and not saved. Quit without saving it?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return true;
        }
    // The dialogs end as their Cancel ends them, the topmost first; the
    // main window closes once their loops have returned.
    for (int guard = 0; guard < 16; ++guard) {
        QPointer<QWidget> top = QApplication::activeModalWidget();
        if (!top)
            break;
        if (auto* editor = qobject_cast<GlyphEditor*>(top.data()))
            editor->Discard(); // asked above
        else if (auto* dialog = qobject_cast<QDialog*>(top.data()))
            dialog->reject();
        else
            top->close();
        if (top && top->isVisible())
            break; // it would not close: stop here, and quit nothing
    }
    if (!QApplication::activeModalWidget())
        QMetaObject::invokeMethod(main_, &QWidget::close, Qt::QueuedConnection);
    return true;
}
