#include "DialogAnswers.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

// Answers the next file dialog with path, again on every tick until it
// closes; before runs once, just before the first answer.
void AnswerFileDialog(const QString& path, std::function<void()> before) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto acted = std::make_shared<bool>(false);
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    auto retries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* top = QApplication::activeModalWidget();
        // The file dialog refused the answer with a box of its own (it can,
        // while it is still reading the folder): close the box and answer
        // again, a few times; then give the dialog up, so that the test
        // fails instead of waiting for ever.
        if (auto* box = qobject_cast<QMessageBox*>(top);
            box && qobject_cast<QFileDialog*>(box->parentWidget())) {
            box->accept();
            if (++*retries > 50 && *answered)
                (*answered)->reject();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(top);
        if (!files) {
            if (*acted && !*answered) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // A file dialog after the one answered is another's: a test can end
        // before this answerer sees its dialog close.
        if (*acted && files != answered->data()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!*acted && before)
            before();
        *acted = true;
        *answered = files;
        // selectFile leaves the name box alone while it has the focus, as it
        // may on the offscreen platform: type the path into it instead.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            files->selectFile(path);
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
    });
    timer->start();
}

// Answers the font dialog: a family at a point size, styles, a colour.
void AnswerFontDialog(const QString& family, int points, bool accept,
                      std::function<void(QFont&)> style, TColor colour) {
    WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
        QFont f(family, points);
        if (style)
            style(f);
        d->SelectFont(f);
        d->SelectColor(colour);
        accept ? d->accept() : d->reject();
    });
}

void AnswerFontDialogWithFile(const QString& path) {
    WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
        d->SelectFont(QFont(QStringLiteral("IPAGothic"), 12));
        AnswerFileDialog(path);
        d->FileButton()->click();
        d->accept();
    });
}

// Closes the next message box, keeping its text.
QPointer<QTimer> CatchMessage(QString* text) {
    return WhenModal<QMessageBox>([text](QMessageBox* m) {
        *text = m->text();
        m->accept();
    });
}

