// Quit (Ctrl+Q) from every window, modal ones included.
#pragma once

#include <QObject>

class QWidget;

// Watches the application's keys: Quit pressed while a modal dialog blocks
// the main window closes the dialogs as their Cancel would (a glyph changed
// in the fix editor is asked about first), then the main window, which asks
// what it asks of any Quit.
class QuitKeys : public QObject {
    Q_OBJECT
public:
    explicit QuitKeys(QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* main_;
};
