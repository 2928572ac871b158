// Answering the window's modal dialogs from a test: each answerer waits on
// a timer for its dialog to open, acts on it, and stops.
#pragma once

#include "FontDialog.h"
#include "graphics/Graphics.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the modal window of type W as soon as it is open. The watcher
// stops itself once it has acted; QPointer tells whether it still runs.
template <typename W> QPointer<QTimer> WhenModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* top = QApplication::activeModalWidget();
        // A file dialog's own message box is the file dialog's answerer's.
        if (top && qobject_cast<QFileDialog*>(top->parentWidget()))
            return;
        if (auto* w = qobject_cast<W*>(top)) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
    return timer;
}

// Answers the next file dialog with path, again on every tick until it
// closes; before runs once, just before the first answer.
void AnswerFileDialog(const QString& path, std::function<void()> before = {});

// Answers the font dialog: a family at a point size, styles, a colour.
void AnswerFontDialog(const QString& family, int points, bool accept = true,
                      std::function<void(QFont&)> style = {}, TColor colour = clBlack);

// Answers the font dialog with a font file, taken by its file button.
void AnswerFontDialogWithFile(const QString& path);

// Closes the next message box, keeping its text.
QPointer<QTimer> CatchMessage(QString* text);
