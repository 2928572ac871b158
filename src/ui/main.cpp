// The process entry: the application, its main window, the message loop.
#include "Unit1.h"
#include "platform/FileIO.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Shows an exception that escapes an event handler and goes on with the loop.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ShowException(e);
        }
        return false;
    }
    static void ShowException(const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Glyphsmith for Corvane"),
                              QString::fromStdString(e.what()));
    }
};

} // namespace

int main(int argc, char** argv) {
    platform::RemoveTemporariesOnSignals();
    TApplication app(argc, argv);
    try {
        TForm1 form;
        Form1 = &form;
        form.show();
        app.exec();
        Form1 = nullptr;
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    }
    return 0;
}
