// The process entry: the application, its main window, the message loop.
#include "BankBrowser.h"
#include "WindowState.h"
#include "Icon.h"
#include "Texts.h"
#include "Unit1.h"
#include "Version.h"
#include "files/FileIO.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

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

namespace {

// In the user's language where a translation is loaded (main's texts).
constexpr const char* kHelp = QT_TRANSLATE_NOOP(
    "main",
    "Usage: glyphsmith [Qt options] [FONTFILE | DIR]\n"
    "Glyphsmith for Corvane: the window that turns a font into the five 16x16\n"
    "font bank files of the Corvane target.\n\n"
    "Choose a font with \"フォント選択\"; \"ファイル作成\" writes the banks into\n"
    "the output folder (File > Output folder; the first run asks for one).\n"
    "glyphsmith-cli does the same without a window.\n\n"
    "glyphsmith FONTFILE opens the window with that font file chosen, as\n"
    "dropping it on the window does.\n\n"
    "glyphsmith DIR opens the bank browser on the five banks in DIR: every\n"
    "cell, tinted by the face that drew it, with the facts of DIR/report.tsv\n"
    "(glyphsmith-cli make --report DIR/report.tsv) when it describes these\n"
    "banks.\n\n"
    "Options:\n"
    "  --report FILE  with DIR: read the facts from FILE instead\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are taken too.\n\n"
    "Exit status: 0 when the window or the browser is closed; 2 for an argument\n"
    "it does not take, or a DIR whose banks cannot be read.\n");

} // namespace

int main(int argc, char** argv) {
    // --version and --help answer without a display, whatever else is given.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("glyphsmith %s (FreeType %s)\n", kGlyphsmithVersion,
                        FreeTypeVersion().c_str());
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            // No display needed: the texts' catalogue alone.
            QCoreApplication texts(argc, argv);
            LoadTranslations(texts, QLocale());
            std::fputs(QCoreApplication::translate("main", kHelp).toLocal8Bit().constData(),
                       stdout);
            return 0;
        }
    }
    // Before the toolkit starts threads of its own: a stop waits for the
    // create run's renames, as the batch command's does.
    files::StopSignalsOnAThreadOfTheirOwn();
    InitFonts(); // bitmap fonts for the toolkit's font list too
    // Qt takes its own options out of the arguments; the program's are read
    // from what is left.
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("glyphsmith"));
    QApplication::setApplicationDisplayName(QStringLiteral("Glyphsmith for Corvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(kGlyphsmithVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.glyphsmith.Glyphsmith"));
    QApplication::setWindowIcon(ProgramIcon());
    LoadTranslations(app, QLocale());
    QCommandLineParser parser;
    // What is said here is in the user's language, as the window is.
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "glyphsmith: %s\n", text.toLocal8Bit().constData());
        return 2;
    };
    const QCommandLineOption reportOption(QStringLiteral("report"), QCoreApplication::translate("main", "facts of DIR's banks"),
                                          QStringLiteral("FILE"));
    parser.addOption(reportOption);
    parser.addPositionalArgument(QStringLiteral("FONTFILE | DIR"),
                                 QCoreApplication::translate("main", "a font file to choose, or a folder of banks"));
    if (!parser.parse(QApplication::arguments()))
        return fail(QCoreApplication::translate("main", "%1 (see --help)").arg(parser.errorText()));
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1)
        return fail(QCoreApplication::translate("main", "unexpected argument: %1 (see --help)").arg(rest[1]));
    // A folder is opened in the browser; anything else is a font file for
    // the window (a desktop's "Open with" hands one over).
    const QString given = rest.isEmpty() ? QString() : rest[0];
    const bool isFolder = !given.isEmpty() && QFileInfo(given).isDir();
    const QString folder = isFolder ? given : QString();
    const QString fontFile = isFolder ? QString() : given;
    const QString report = parser.value(reportOption);
    if (!report.isEmpty() && folder.isEmpty())
        return fail(QCoreApplication::translate("main", "--report goes with a folder of banks (see --help)"));
    if (!folder.isEmpty()) {
        window_state::KeepToolkitSettings();
        BankBrowser browser;
        QString error;
        if (!browser.Open(folder, error, nullptr, report)) {
            std::fprintf(stderr, "glyphsmith: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
        browser.QuitsAlone();
        browser.show();
        return app.exec();
    }
    try {
        TForm1 form;
        Form1 = &form;
        form.show();
        if (!fontFile.isEmpty())
            form.ChooseFontFile(fontFile);
        app.exec();
        Form1 = nullptr;
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    }
    return 0;
}
