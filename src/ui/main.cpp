// The process entry: the application, its main window, the message loop.
#include "BankBrowser.h"
#include "Texts.h"
#include "Unit1.h"
#include "Version.h"
#include "platform/FileIO.h"
#include "platform/Fonts.h"
#include "platform/Text.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <string>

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
    // The window takes no arguments; --version and --help answer without one;
    // a folder opens the bank browser on the banks in it.
    std::string folder, report;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("glyphsmith %s (FreeType %s)\n", kGlyphsmithVersion,
                        FreeTypeVersion().c_str());
            return 0;
        }
        if (arg == "--help") {
            std::printf("Usage: glyphsmith [DIR]\n"
                        "Glyphsmith for Corvane: the window that turns a font into the five 16x16\n"
                        "font bank files of the Corvane target.\n\n"
                        "Choose a font with \"フォント選択\"; \"ファイル作成\" writes the banks into\n"
                        "the current directory. glyphsmith-cli does the same without a window.\n\n"
                        "glyphsmith DIR opens the bank browser on the five banks in DIR: every\n"
                        "cell, tinted by the face that drew it, with the facts of DIR/report.tsv\n"
                        "(glyphsmith-cli make --report DIR/report.tsv) when it describes these\n"
                        "banks.\n\n"
                        "Options:\n"
                        "  --report FILE  with DIR: read the facts from FILE instead\n"
                        "  --help         show this text and exit\n"
                        "  --version      show the version and exit\n");
            return 0;
        }
        if (arg == "--report" && i + 1 < argc) {
            report = argv[++i];
            continue;
        }
        if (arg.rfind("-", 0) == 0 || !folder.empty()) {
            std::fprintf(stderr, "glyphsmith: unexpected argument: %s (see --help)\n",
                         Printable(arg).c_str());
            return 2;
        }
        folder = arg;
    }
    if (!report.empty() && folder.empty()) {
        std::fprintf(stderr, "glyphsmith: --report goes with a folder of banks (see --help)\n");
        return 2;
    }
    platform::RemoveTemporariesOnSignals();
    TApplication app(argc, argv);
    LoadTranslations(app, QLocale());
    if (!folder.empty()) {
        BankBrowser browser;
        QString error;
        if (!browser.Open(QString::fromStdString(folder), error, nullptr,
                          QString::fromStdString(report))) {
            std::fprintf(stderr, "glyphsmith: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
        browser.show();
        return app.exec();
    }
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
