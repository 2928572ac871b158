// The real window on Qt's offscreen platform: start state, font choice,
// preview, size check and the create command.
#include "DialogAnswers.h"
#include "Helpers.h"

#include "glyph/FontCache.h"

#include "BankBrowser.h"
#include "FontDialog.h"
#include "GuideWindow.h"
#include "GlyphEditor.h"
#include "Icon.h"
#include "Image.h"
#include "PreviewZoom.h"
#include "FitScreen.h"
#include "Image.h"
#include "bank/Sample.h"
#include "bank/Report.h"
#include "RangeEditor.h"
#include "Unit1.h"
#include "WindowState.h"
#include "files/FileIO.h"
#include "bank/Preview.h"
#include "bank/Settings.h"
#include "fontfind/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMap>
#include <QSet>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QTabWidget>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QTextBrowser>
#include <QMenu>
#include <QMenuBar>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QDropEvent>
#include <QUrl>
#include <QMimeData>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>

using namespace testing_helpers;

namespace {


// The batch command making DejaVu Sans banks (14 px, no fallback) in dir.
std::vector<std::string> MakeDejaVu14(const TempDir& dir) {
    return {kCli, "make", "--font", "DejaVu Sans", "--height", "14", "--no-fallback", "-o", dir.path()};
}

// Clicks the create button with dir as the current folder; returns the text
// of the warning it showed, if any.
QString CreateIn(TForm1& f, const TempDir& dir) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    // With no folder chosen the window asks for one: the folder is dir, as
    // a user would answer.
    if (f.OutputFolder() == ".")
        f.SetOutputFolder(QString::fromStdString(dir.path()));
    QString message;
    QPointer<QTimer> watcher = CatchMessage(&message);
    f.ButtonCreate->click();
    QDir::setCurrent(old);
    if (watcher)
        delete watcher.data(); // no warning came: stop watching
    return message;
}

// The batch command's DejaVu Sans 14 set made into dir and shown in b.
bool ShowDejaVu14In(BankBrowser& b, const TempDir& dir) {
    if (Run(MakeDejaVu14(dir)).status != 0)
        return false;
    QString error;
    if (!b.Open(QString::fromStdString(dir.path()), error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    b.show();
    return QTest::qWaitForWindowExposed(&b);
}

bool AllWhite(const TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.ScanLine(y)[x] != 255)
                return false;
    return true;
}

// Each cell of the preview grid, read as ink on paper, equals the decoded
// record of its code unit in the banks of dir.
void CheckPreviewIsTheBanks(TForm1& f, const TempDir& dir) {
    TBitmap& pv = *f.ImagePreview->Picture();
    const std::uint8_t paper = pv.ColorToIndex(clWhite);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 20; ++c) {
            const unsigned cu = (kPreviewStart[r] + c) & 0xFFFF;
            const auto bank = ReadBytes(dir / kBankTable[cu / 0x2000].FileName);
            std::string cell;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x)
                    cell += pv.ScanLine(16 * r + y)[16 * c + x] != paper ? '#' : '.';
                cell += '\n';
            }
            QCOMPARE(cell, RecordArt(&bank[(cu % 0x2000) * 32]));
        }
}

bool SamePixels(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y)))
            return false;
    return true;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The window keeps its choices in the user's settings file: the
        // tests keep theirs in a folder of their own.
        QVERIFY(configHome_.isValid());
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
        qputenv("XDG_STATE_HOME", (configHome_.path() + QStringLiteral("/state")).toUtf8());
    }

    void init() {
        // Every test starts as a first start does, with no choices kept.
        std::filesystem::remove(SettingsPath());
        QFile::remove(window_state::Path());
        // A message box nobody expected would wait for a click for ever:
        // close it after a while and fail the test with its text.
        stray_.clear();
        watchdog_ = std::make_unique<QTimer>();
        watchdog_->setInterval(3000);
        QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (m && m == seen_) { // open since the last tick at least
                stray_ << m->text();
                m->reject();
            }
            seen_ = m;
        });
        watchdog_->start();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() {
        form_.reset();
        watchdog_.reset();
        QVERIFY2(stray_.isEmpty(), qPrintable(stray_.join('\n')));
    }

    void startsAsTheFormDescribes() {
        TForm1& f = *form_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Glyphsmith for Corvane"));
        // The client area is the form's 338 x 141, under the menu bar.
        QCOMPARE(f.ClientArea()->geometry(), QRect(0, f.MenuBar()->height(), 338, 141));
        QVERIFY(f.MenuBar()->height() > 0);
        QCOMPARE(f.size(), QSize(338, 141 + f.MenuBar()->height()));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(f.font().pixelSize(), 12);

        struct Control {
            QWidget* w;
            QRect geometry;
        };
        for (const Control& c :
             {Control{f.Edit1, {8, 8, 161, 20}}, Control{f.ButtonFont, {176, 6, 75, 25}},
              Control{f.ButtonCreate, {256, 6, 75, 25}}, Control{f.Label1, {8, 32, 55, 12}},
              Control{f.Panel1, {8, 48, 324, 68}}, Control{f.ProgressBar1, {0, 125, 338, 16}}})
            QCOMPARE(c.w->geometry(), c.geometry);
        QCOMPARE(f.ImagePreview->size(), QSize(320, 64));
        QCOMPARE(f.ImagePreview->parentWidget(), f.Panel1);
        QCOMPARE(f.ButtonFont->text(), QStringLiteral("フォント選択"));
        QCOMPARE(f.ButtonCreate->text(), QStringLiteral("ファイル作成"));
        QCOMPARE(f.Label1->text(), QStringLiteral("プレビュー:"));

        // The state after start-up.
        QCOMPARE(f.Edit1->text(), QString());
        QVERIFY(f.Edit1->isReadOnly());
        QVERIFY(f.ButtonFont->isEnabled());
        QVERIFY(!f.ButtonCreate->isEnabled());
        QVERIFY(AllWhite(*f.ImagePreview->Picture()));
        QCOMPARE(f.ImagePreview->Picture()->Width(), 320);
        QCOMPARE(f.Label2->text(), QStringLiteral("Font Size: 0pt / 0px"));
        QCOMPARE(f.Label2->geometry().right() + 1, 328);
        QCOMPARE(f.ProgressBar1->value(), 0);
        QCOMPARE(f.ProgressBar1->maximum(), 100);

        // Working objects.
        QVERIFY(f.CellBitmap && f.CellBitmap->Width() == 16 && f.CellBitmap->Height() == 16);
        QCOMPARE(f.CellBitmap->PixelFormat(), TPixelFormat::pf8bit);
        QVERIFY(f.GlyphFormat);
        f.FormDestroy();
        QVERIFY(!f.CellBitmap && !f.GlyphFormat);
        f.FormDestroy(); // a second time is harmless
        f.FormCreate();

        // Tab order: font button, create button, edit box, panel, progress bar.
        QList<QWidget*> order{f.ButtonFont, f.ButtonCreate, f.Edit1, f.Panel1, f.ProgressBar1};
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget* next = order[i]->nextInFocusChain();
            while (next && !order.contains(next))
                next = next->nextInFocusChain();
            QCOMPARE(next, order[i + 1]);
        }
    }

    void windowFontIsAProportionalJapaneseFaceThatShowsEveryCaption() {
        // "ＭＳ Ｐゴシック" has no alias here: the Windows-family table gives a
        // proportional Japanese family, and every caption fits its control.
        TForm1& f = *form_;
        QVERIFY2(f.font().families().contains(QStringLiteral("IPAPGothic")),
                 qPrintable(f.font().families().join(',')));
        const QFontMetrics fm(f.font());
        // The caption's ink, colon included, lies inside the 55-pixel label.
        const QRect ink = fm.tightBoundingRect(f.Label1->text());
        QVERIFY2(ink.left() >= 0 && ink.right() < f.Label1->width(),
                 qPrintable(QString::number(ink.right()) + " " + QFontInfo(f.font()).family()));
        for (QPushButton* b : {f.ButtonFont, f.ButtonCreate})
            QVERIFY2(fm.horizontalAdvance(b->text()) + 6 <= b->width(), qPrintable(b->text()));
    }

    void bothProgramsSayTheirVersion() {
        for (const std::string& prog : {kCli, std::string(GLYPHSMITH_GUI)}) {
            const auto r = Run({prog, "--version"});
            QCOMPARE(r.status, 0);
            QVERIFY2(QString::fromStdString(r.out).contains(QRegularExpression(
                         "^glyphsmith(-cli)? \\d+\\.\\d+\\.\\d+ \\(FreeType \\d+\\.\\d+\\.\\d+\\)\n$")),
                     r.out.c_str());
        }
        // The window's help and its refusals of an argument in the user's
        // language: Japanese under a Japanese locale, English otherwise.
        const std::vector<std::string> ja = {"LC_ALL=C.UTF-8", "LANGUAGE=ja", "QT_QPA_PLATFORM=offscreen"};
        const auto help = Run({GLYPHSMITH_GUI, "--help"}, "", ja);
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.rfind("使い方: glyphsmith", 0) == 0, help.out.c_str());
        QVERIFY2(help.out.find("Usage") == std::string::npos, help.out.c_str());
        QVERIFY(Run({GLYPHSMITH_GUI, "--help"}, "", {"LC_ALL=C.UTF-8", "LANGUAGE=en"}).out.rfind("Usage: glyphsmith", 0) == 0);
        const auto bogus = Run({GLYPHSMITH_GUI, "--bogus"}, "", ja);
        QCOMPARE(bogus.status, 2);
        QVERIFY2(bogus.err.find("(--help を参照)") != std::string::npos &&
                     bogus.err.find("see --help") == std::string::npos,
                 bogus.err.c_str());
    }

    void acceptedFontFillsNameLabelAndGrid() {
        TForm1& f = *form_;
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        QCOMPARE(f.Edit1->text(), QStringLiteral("IPAGothic"));
        QCOMPARE(f.FontDialog1->Font.Height, -15);
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 11pt / 16px"));
        QCOMPARE(f.Label2->geometry().right() + 1, 328);
        QVERIFY(f.ButtonCreate->isEnabled());
        // The grid is the shared preview drawing for the chosen font.
        TBitmap expected;
        expected.SetSize(320, 64);
        QVERIFY(PaintPreview(&expected, f.FontDialog1->Font).Accepted);
        QVERIFY(SamePixels(*f.ImagePreview->Picture(), expected));
        QVERIFY(!AllWhite(expected));
    }

    void adviceIsGivenAtAnySize() {
        // IPAGothic at 50 and 72 pt (ems of 67 and 96 pixels): the largest
        // size that fits is named, as at 30 pt.
        TForm1& f = *form_;
        for (int points : {30, 50, 72}) {
            AnswerFontDialog("IPAGothic", points);
            f.ButtonFont->click();
            QVERIFY(!f.ButtonCreate->isEnabled());
            const QString advice = f.ImagePreview->toolTip();
            QVERIFY2(advice.contains(QStringLiteral("Largest size that fits: ")), qPrintable(advice));
            QVERIFY2(!advice.contains(QStringLiteral("No size fits")), qPrintable(advice));
            // The message drawn in the font itself is taller than the room
            // above the advice: the label, in the window's own small font,
            // covers the preview and says the refusal with the font's name
            // and size, then the advice, all of it inside the preview.
            QLabel* label = f.AdviceLabel();
            QVERIFY(label->isVisible());
            QCOMPARE(label->geometry(), f.ImagePreview->rect());
            QCOMPARE(label->font().pixelSize(), 10);
            const QString text = label->text();
            QVERIFY2(text.startsWith(QStringLiteral("IPAGothic at %1pt is too large").arg(points)),
                     qPrintable(text));
            QVERIFY2(text.endsWith(advice), qPrintable(text));
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(text));
        }
    }

    void refusedFontsShowTheirMessage_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // Unifont's line is its em; DejaVu Sans's is about 1.16 em.
        QTest::newRow("h=17 too large")
            << "Unifont" << 13 << "Font size: 13pt / 17px" << false << kTooLargeText;
        QTest::newRow("h=16 accepted") << "Unifont" << 12 << "Font size: 12pt / 16px" << true << "";
        QTest::newRow("h=10 accepted")
            << "DejaVu Sans" << 7 << "Font size: 7pt / 10px" << true << "";
        QTest::newRow("h=9 too small")
            << "DejaVu Sans" << 6 << "Font size: 6pt / 9px" << false << kTooSmallText;
    }
    void refusedFontsShowTheirMessage() {
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(QString, label);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        TForm1& f = *form_;
        AnswerFontDialog("IPAGothic", 11); // an accepted font first
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());

        AnswerFontDialog(family, points);
        f.ButtonFont->click();
        QCOMPARE(f.Edit1->text(), family);
        QCOMPARE(f.Label2->text(), label);
        QCOMPARE(f.ButtonCreate->isEnabled(), accepted);
        if (!accepted) {
            // The message drawn at (0, 0) in the chosen font on white.
            TBitmap expected;
            expected.SetSize(320, 64);
            expected.Canvas()->Brush.Color = clWhite;
            expected.Canvas()->FillRect(TRect{0, 0, 320, 64});
            expected.Canvas()->Font.Assign(f.FontDialog1->Font);
            expected.Canvas()->TextOut(0, 0, message.toStdString());
            QVERIFY(SamePixels(*f.ImagePreview->Picture(), expected));
            QVERIFY(!AllWhite(expected));
            // The advice is seen without hovering: drawn in the preview,
            // under the message, as the label draws that text.
            QLabel* advice = f.AdviceLabel();
            QVERIFY(advice->isVisible());
            QCOMPARE(advice->text(), f.ImagePreview->toolTip());
            QVERIFY(!advice->text().isEmpty());
            QVERIFY(advice->geometry().top() > 0);
            const QImage shown = f.ImagePreview->grab().toImage().copy(advice->geometry());
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     advice->grab().toImage().convertToFormat(QImage::Format_RGB32));
            // Cancelling afterwards leaves create disabled and the rest as it was.
            AnswerFontDialog("IPAGothic", 11, /*accept=*/false);
            f.ButtonFont->click();
            QVERIFY(!f.ButtonCreate->isEnabled());
            QCOMPARE(f.Edit1->text(), family);
            QCOMPARE(f.Label2->text(), label);
            QVERIFY(SamePixels(*f.ImagePreview->Picture(), expected));
        } else {
            // Nothing lies over the preview of an accepted font, after a
            // refused one too: the advice label is hidden.
            QVERIFY(!f.AdviceLabel()->isVisible());
            AnswerFontDialog("Unifont", 13);
            f.ButtonFont->click();
            QVERIFY(f.AdviceLabel()->isVisible());
            AnswerFontDialog(family, points);
            f.ButtonFont->click();
            QVERIFY(f.ButtonCreate->isEnabled());
            QVERIFY(!f.AdviceLabel()->isVisible());
        }
    }

    void confirmingTheFirstDialogUnchangedKeepsTheJapaneseFace() {
        // The initial "MS UI Gothic" is not installed; the chooser shows the
        // family it stands for, so OK alone does not turn it into "Sans Serif".
        TForm1& f = *form_;
        WhenModal<FontDialogWindow>([](FontDialogWindow* d) { d->accept(); });
        f.ButtonFont->click();
        QCOMPARE(f.Edit1->text(), QStringLiteral("IPAGothic"));
        QCOMPARE(f.FontDialog1->Font.Height, -12);
        QVERIFY(f.ButtonCreate->isEnabled());
    }

    void cancellingChangesNothing() {
        TForm1& f = *form_;
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        const QString label = f.Label2->text();
        TBitmap before;
        before.Assign(*f.ImagePreview->Picture());
        AnswerFontDialog("Unifont", 20, /*accept=*/false);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        QCOMPARE(f.Edit1->text(), QStringLiteral("IPAGothic"));
        QCOMPARE(f.Label2->text(), label);
        QVERIFY(SamePixels(*f.ImagePreview->Picture(), before));
        QCOMPARE(f.FontDialog1->Font.Height, -15);
    }

    void createWritesTheBatchCommandsBanks() {
        TForm1& f = *form_;
        TempDir dir, batch;
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());

        QSignalSpy progress(f.ProgressBar1, &QProgressBar::valueChanged);
        QCOMPARE(CreateIn(f, dir), QString()); // a run that works shows no message

        QCOMPARE(f.ProgressBar1->maximum(), 5);
        QCOMPARE(f.ProgressBar1->value(), 5);
        QList<int> steps;
        for (const auto& args : progress)
            steps << args.at(0).toInt();
        QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(f.ButtonFont->isEnabled());
        QVERIFY(f.ButtonCreate->isEnabled());

        const auto r =
            Run({kCli, "make", "--font", "IPAGothic", "--size", "11", "-o", batch.path()});
        QCOMPARE(r.status, 0);
        for (const BankSpec& b : kBankTable)
            QVERIFY2(ReadBytes(dir / b.FileName) == ReadBytes(batch / b.FileName), b.FileName);

        // The preview grid is the drawing the banks got.
        CheckPreviewIsTheBanks(f, dir);
    }

    void aRunLeavesTheWindowAnsweringAndCancelOrQuitKeepsTheOldSet() {
        // While the banks are drawn the window's events go on (its timers,
        // its paint, its menus), and Cancel, or Quit answered Yes, stops the
        // run with the folder's old set whole. The test holds the folder's
        // lock, so that the run is surely going when it is stopped.
        TForm1& f = *form_;
        TempDir dir;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        std::vector<std::vector<std::uint8_t>> old;
        for (const BankSpec& b : kBankTable)
            old.push_back(ReadBytes(dir / b.FileName));
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        auto* cancel = f.findChild<QPushButton*>(QStringLiteral("cancelRunButton"));
        QVERIFY(cancel && cancel->isHidden());

        // Cancel by its button, by Esc and from the menu.
        auto* cancelAction = f.findChild<QAction*>(QStringLiteral("cancelRun"));
        QVERIFY(cancelAction);
        const std::vector<std::pair<const char*, std::function<void()>>> ways = {
            {"the button", [&] { cancel->click(); }},
            {"Esc", [&] { QTest::keyClick(&f, Qt::Key_Escape); }},
            {"the menu", [&] { cancelAction->trigger(); }},
        };
        std::unique_ptr<files::FolderLock> lock;
        for (const auto& [way, cancelIt] : ways) {
            lock = std::make_unique<files::FolderLock>();
            QVERIFY(LockBankFolder(dir.path(), *lock));
            bool answered = false;
            QTimer::singleShot(50, &f, [&] {
                // The run is going: the buttons are off, Cancel is offered, and
                // what would draw with the run's objects waits for it.
                answered = f.Running() && !f.ButtonFont->isEnabled() &&
                           !f.ButtonCreate->isEnabled() && cancel->isVisible() &&
                           cancel->isEnabled() && cancelAction->isEnabled() &&
                           !f.findChild<QAction*>(QStringLiteral("zoomPreview"))->isEnabled() &&
                           !f.findChild<QAction*>(QStringLiteral("chooseFont"))->isEnabled() &&
                           !f.findChild<QMenu*>(QStringLiteral("recentFonts"))->isEnabled() &&
                           !f.findChild<QMenu*>(QStringLiteral("recentFolders"))->isEnabled();
                f.repaint(); // the window paints while the run goes
                f.activateWindow();
                cancelIt();
                lock.reset();
            });
            QCOMPARE(CreateIn(f, dir), QString()); // cancelled: no warning
            QVERIFY2(answered, way);
            QVERIFY(!f.Running());
            for (std::size_t row = 0; row < kBankTable.size(); ++row)
                QVERIFY2(ReadBytes(dir / kBankTable[row].FileName) == old[row], way);
            QVERIFY2(f.RunNotice()->accessibleName() == QStringLiteral("Cancelled"), way);
            QVERIFY(cancel->isHidden());
            QVERIFY(f.ButtonFont->isEnabled() && f.ButtonCreate->isEnabled());
            QVERIFY(f.findChild<QAction*>(QStringLiteral("zoomPreview"))->isEnabled());
            QVERIFY(f.findChild<QAction*>(QStringLiteral("chooseFont"))->isEnabled());
            QVERIFY(f.findChild<QMenu*>(QStringLiteral("recentFonts"))->isEnabled());
            QVERIFY(!f.findChild<QAction*>(QStringLiteral("showLastBanks"))->isEnabled());
        }

        // Quit during a run asks, and the run waits for the answer (it would
        // otherwise put its set in place meanwhile); Yes stops the run, and
        // the window closes once it has.
        lock = std::make_unique<files::FolderLock>();
        QVERIFY(LockBankFolder(dir.path(), *lock));
        QString asked;
        bool waited = false;
        QTimer::singleShot(50, &f, [&] {
            WhenModal<QMessageBox>([&](QMessageBox* m) {
                asked = m->text();
                lock.reset();
                waited = QTest::qWaitFor([&] { return f.RunWaiting(); }, 120000) && f.Running();
                m->button(QMessageBox::Yes)->click();
            });
            f.findChild<QAction*>(QStringLiteral("quit"))->trigger();
        });
        f.ButtonCreate->click();
        QVERIFY2(asked.contains(QStringLiteral("Stop the run")), qPrintable(asked));
        QVERIFY2(waited, "the run went on while the question waited");
        QVERIFY(!f.isVisible());
        for (std::size_t row = 0; row < kBankTable.size(); ++row)
            QVERIFY2(ReadBytes(dir / kBankTable[row].FileName) == old[row],
                     kBankTable[row].FileName);
    }

    void fontFileFromTheDialogPreviewsAndMakesTheBatchCommandsBanks() {
        // A JIS bitmap font, which fontconfig does not list, chosen with the
        // dialog's file button, and its half-width face as a fallback.
        TForm1& f = *form_;
        TempDir dir, batch;
        const QString kanji = QStringLiteral("/usr/share/fonts/X11/misc/shnmk16.pcf.gz");
        const QString half = QStringLiteral("/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz");
        // Checks wait until the dialogs are closed: a failed check inside one
        // would leave it open.
        QString chosenInDialog;
        WhenModal<FontDialogWindow>([=, &chosenInDialog](FontDialogWindow* d) {
            d->SelectFont(QFont(QStringLiteral("IPAGothic"), 12)); // 12 pt: a 16-pixel em
            AnswerFileDialog(kanji);
            d->FileButton()->click();
            chosenInDialog = d->File();
            d->AddFallback(half);
            d->accept();
        });
        f.ButtonFont->click();
        QCOMPARE(chosenInDialog, kanji);
        QCOMPARE(f.Edit1->text(), kanji);
        QCOMPARE(f.FontDialog1->Font.Fallbacks, std::vector<std::string>{half.toStdString()});
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 12pt / 16px"));
        QVERIFY(f.ButtonCreate->isEnabled());
        QCOMPARE(CreateIn(f, dir), QString());

        const auto r = Run({kCli, "make", "--font", kanji.toStdString(), "--fallback",
                            half.toStdString(), "--size", "12", "-o", batch.path()});
        QCOMPARE(r.status, 0);
        for (const BankSpec& b : kBankTable)
            QVERIFY2(ReadBytes(dir / b.FileName) == ReadBytes(batch / b.FileName), b.FileName);
        CheckPreviewIsTheBanks(f, dir);
        // Kana from the JIS font itself: the preview's second row has ink.
        TBitmap& pv = *f.ImagePreview->Picture();
        int ink = 0;
        for (int x = 0; x < 320; ++x)
            for (int y = 16; y < 32; ++y)
                ink += pv.ScanLine(y)[x] != pv.ColorToIndex(clWhite);
        QVERIFY(ink > 100);
    }

    void jisX0213FontFromTheFileButtonMakesTheBatchCommandsBanks() {
        // A JIS X 0213 plane-1 font (xfonts-jisx0213, unpacked by
        // tools/setup.sh) taken by the dialog's file button like any other.
        TForm1& f = *form_;
        TempDir dir, batch;
        const QString font = QString::fromStdString(std::string(GLYPHSMITH_TEST_FONTS) +
                                                    "/usr/share/fonts/X11/misc/jiskan16-2004-1.pcf.gz");
        if (!QFileInfo::exists(font))
            QSKIP("needs xfonts-jisx0213's fonts, which tools/setup.sh unpacks into build/test-fonts");
        AnswerFontDialogWithFile(font);
        f.ButtonFont->click();
        QCOMPARE(f.Edit1->text(), font);
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 12pt / 16px"));
        QVERIFY(f.ButtonCreate->isEnabled());
        QCOMPARE(CreateIn(f, dir), QString());
        const auto r = Run({kCli, "make", "--font", font.toStdString(), "--size", "12", "-o",
                            batch.path()});
        QCOMPARE(r.status, 0);
        for (const BankSpec& b : kBankTable)
            QVERIFY2(ReadBytes(dir / b.FileName) == ReadBytes(batch / b.FileName), b.FileName);
        CheckPreviewIsTheBanks(f, dir);
    }

    void hintingChosenInTheDialogReachesPreviewAndBanks_data() {
        QTest::addColumn<int>("hinting");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("option");
        QTest::newRow("auto") << int(THinting::Auto) << false << "auto";
        QTest::newRow("native, kept for every glyph") << int(THinting::Native) << true << "native";
    }

    void hintingChosenInTheDialogReachesPreviewAndBanks() {
        QFETCH(int, hinting);
        QFETCH(bool, keep);
        QFETCH(QString, option);
        TForm1& f = *form_;
        TempDir dir, batch;
        WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
            d->SelectFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 9)); // 12 pixels
            d->SelectHinting(THinting(hinting));
            d->KeepHintingBox()->setChecked(keep);
            d->accept();
        });
        f.ButtonFont->click();
        QCOMPARE(f.FontDialog1->Font.Hinting, THinting(hinting));
        QCOMPARE(f.FontDialog1->Font.KeepHinting, keep);
        QVERIFY(f.ButtonCreate->isEnabled());
        QCOMPARE(CreateIn(f, dir), QString());
        std::vector<std::string> args = {kCli,       "make",     "--font",
                                         "WenQuanYi Zen Hei", "--size",   "9",
                                         "--hinting", option.toStdString(), "-o", batch.path()};
        if (keep)
            args.push_back("--keep-hinting");
        const auto r = Run(args);
        QCOMPARE(r.status, 0);
        for (const BankSpec& b : kBankTable)
            QVERIFY2(ReadBytes(dir / b.FileName) == ReadBytes(batch / b.FileName), b.FileName);
        CheckPreviewIsTheBanks(f, dir);
    }

    void layoutChosenInTheDialogReachesPreviewAndBanks() {
        // IPAGothic at 12 pt: a 16-pixel em, whose line (17 px) the line
        // layout refuses, with the nearest sizes beside the message; the em
        // box layout takes it.
        TForm1& f = *form_;
        TempDir dir, batch;
        AnswerFontDialog("IPAGothic", 12);
        f.ButtonFont->click();
        QVERIFY(!f.ButtonCreate->isEnabled());
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 12pt / 17px"));
        const QString advice = f.Label2->toolTip();
        QVERIFY2(advice.contains(QStringLiteral("11pt (15px)")) &&
                     advice.contains(QStringLiteral("12pt (16px)")),
                 qPrintable(advice));
        QCOMPARE(f.ImagePreview->toolTip(), advice);

        WhenModal<FontDialogWindow>([](FontDialogWindow* d) {
            d->SelectFont(QFont(QStringLiteral("IPAGothic"), 12));
            d->SelectLayout(TLayout::Em);
            d->accept();
        });
        f.ButtonFont->click();
        QCOMPARE(f.FontDialog1->Font.Layout, TLayout::Em);
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 12pt / 16px"));
        QCOMPARE(f.Label2->toolTip(), QString());
        QVERIFY(f.ButtonCreate->isEnabled());
        QCOMPARE(CreateIn(f, dir), QString());
        const auto r = Run({kCli, "make", "--font", "IPAGothic", "--size", "12", "--layout", "em",
                            "-o", batch.path()});
        QCOMPARE(r.status, 0);
        // The run's summary says where each class of running text went, as
        // the batch command does.
        const auto at = r.out.find("em layout: ASCII, ");
        QVERIFY2(at != std::string::npos, r.out.c_str());
        const QString asciiLine =
            QString::fromStdString(r.out.substr(at, r.out.find('\n', at) - at));
        QVERIFY2(f.ProgressBar1->toolTip().contains(asciiLine), qPrintable(f.ProgressBar1->toolTip()));
        for (const BankSpec& b : kBankTable)
            QVERIFY2(ReadBytes(dir / b.FileName) == ReadBytes(batch / b.FileName), b.FileName);
        CheckPreviewIsTheBanks(f, dir);
    }

    void aPixelFontOffItsGridIsWarnedBesideThePreview() {
        // A font drawn on a grid of 8 dots an em: at 9 pt (a 12-pixel em) it
        // is accepted but warned of, as the batch command does, with the
        // whole multiple that fits; at 12 pt (16 pixels, twice the grid)
        // nothing is said.
        TForm1& f = *form_;
        TempDir dir;
        WriteGridFont(dir / "grid.ttf");
        const QString path = QString::fromStdString(dir / "grid.ttf");
        for (const int points : {9, 12}) {
            WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
                d->SelectFont(QFont(QStringLiteral("DejaVu Sans"), points));
                d->SelectFile(path);
                d->accept();
            });
            f.ButtonFont->click();
            QCOMPARE(f.Edit1->text(), path);
            QVERIFY(f.ButtonCreate->isEnabled());
            const QString warning = f.Label2->toolTip();
            QCOMPARE(f.ImagePreview->toolTip(), warning);
            if (points == 12) {
                QCOMPARE(warning, QString());
                continue;
            }
            QVERIFY2(warning.contains(QStringLiteral("At em 12 px, 1.5 times the grid")) &&
                         warning.contains(QStringLiteral("grid of 8 dots an em")) &&
                         warning.contains(QStringLiteral("Whole multiples of it that fit: 12pt (16px)")),
                     qPrintable(warning));
        }
    }

    void collectionFileAsksWhichFace() {
        TForm1& f = *form_;
        const QString ttc = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
        qsizetype faceCount = 0;
        WhenModal<FontDialogWindow>([=, &faceCount](FontDialogWindow* d) {
            AnswerFileDialog(ttc, [&faceCount] {
                WhenModal<QInputDialog>([&faceCount](QInputDialog* faces) {
                    faceCount = faces->comboBoxItems().size();
                    if (faceCount > 2)
                        faces->setTextValue(faces->comboBoxItems().at(2));
                    faces->accept();
                });
            });
            d->FileButton()->click();
            d->accept();
        });
        f.ButtonFont->click();
        QCOMPARE(faceCount, 3);
        QCOMPARE(f.Edit1->text(), ttc + QStringLiteral(":2"));
    }

    void aFailedBankIsNamedAndNoneWritten() {
        // The five are one set: a bank that cannot be written keeps the
        // others from being written too, and both are said.
        TForm1& f = *form_;
        TempDir dir;
        mkdir((dir / kBankTable[1].FileName).c_str(), 0755);
        AnswerFontDialog("Unifont", 12);
        f.ButtonFont->click();
        const QString message = CreateIn(f, dir);
        QVERIFY2(message.contains(QString::fromUtf8(kBankTable[1].FileName) + ": Is a directory"),
                 qPrintable(message));
        QVERIFY2(message.contains(QString::fromUtf8(kBankTable[0].FileName) +
                                  ": not written with the others"),
                 qPrintable(message));
        QCOMPARE(dir.List(), std::vector<std::string>{kBankTable[1].FileName});
        QCOMPARE(f.ProgressBar1->value(), 5);
        QVERIFY(f.ButtonFont->isEnabled() && f.ButtonCreate->isEnabled());
    }

    void stylesReachPreviewAndBanksButColourOnlyThePreview() {
        TForm1& f = *form_;
        AnswerFontDialog(
            "DejaVu Sans", 9, true,
            [](QFont& q) {
                q.setUnderline(true);
                q.setBold(true);
            },
            0x0000FF);
        f.ButtonFont->click();
        const TFont& chosen = f.FontDialog1->Font;
        QVERIFY(chosen.Style.Contains(TFontStyle::fsUnderline));
        QVERIFY(chosen.Style.Contains(TFontStyle::fsBold));
        QCOMPARE(chosen.Color, 0x0000FF);
        TBitmap& pv = *f.ImagePreview->Picture();
        const std::uint8_t red = pv.ColorToIndex(0x0000FF);
        int redPixels = 0, otherInk = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t v = pv.ScanLine(y)[x];
                redPixels += v == red;
                otherInk += v != red && v != 255;
            }
        QVERIFY(redPixels > 100);
        QCOMPARE(otherInk, 0);
    }

    void glyphsTheLineLayoutCutsAreNamedBesideThePreview() {
        // A font file whose g reaches below its line: beside the preview,
        // the glyphs the line layout cuts, and in the tooltip the layout that
        // keeps them whole. An accepted font that cuts nothing shows none.
        TForm1& f = *form_;
        TempDir dir;
        BdfFont low;
        low.Glyphs = {{'g', std::vector<std::string>(10, "#......#"), 4},
                      {0x8B77, std::vector<std::string>(16, "################")}};
        WriteBdf(dir / "low.bdf", low);
        const QString font = QString::fromStdString(dir / "low.bdf");
        AnswerFontDialogWithFile(font);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        QLabel* cut = f.LayoutCutLabel();
        QVERIFY(cut->isVisible());
        QVERIFY2(cut->text().endsWith(QStringLiteral(" g")), qPrintable(cut->text()));
        QVERIFY2(cut->toolTip().contains(QStringLiteral("(g)")), qPrintable(cut->toolTip()));
        QVERIFY(cut->geometry().right() < f.Label2->geometry().left());
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        QVERIFY(!cut->isVisible());
    }

    void fontGoneAfterChoosingShowsAMessageAndStaysUsable() {
        TForm1& f = *form_;
        TempDir dir, fonts;
        std::filesystem::copy_file(kDejaVuSans, fonts / "chosen.ttf");
        AnswerFontDialog("DejaVu Sans", 9);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        // The chosen font's file goes away before the banks are made.
        f.FontDialog1->Font.Name = fonts / "chosen.ttf";
        std::filesystem::remove(fonts / "chosen.ttf");
        ForgetFonts();
        const QString message = CreateIn(f, dir);
        // The first bank says why; the others are not written with it.
        for (const BankSpec& b : kBankTable)
            QVERIFY2(message.contains(QString::fromUtf8(b.FileName) + ": " +
                                      (&b == &kBankTable[0]
                                           ? QString::fromStdString(fonts / "chosen.ttf")
                                           : QStringLiteral("not written with the others"))),
                     qPrintable(message));
        QVERIFY2(message.contains("no such font file"), qPrintable(message));
        QVERIFY(dir.List().empty());
        QVERIFY(f.ButtonFont->isEnabled() && f.ButtonCreate->isEnabled());
        // Still usable: choose again and create.
        AnswerFontDialog("Unifont", 12);
        f.ButtonFont->click();
        QCOMPARE(CreateIn(f, dir), QString());
        std::vector<std::string> made;
        for (const BankSpec& b : kBankTable)
            made.push_back(b.FileName);
        made.push_back("report.tsv");
        std::sort(made.begin(), made.end());
        QCOMPARE(dir.List(), made);
    }

    void theFixEditorPaintsWhileDraggingOneUndoAStroke() {
        // A drag from (1, 1) to (6, 1) and down to (6, 4), quickly (the
        // pointer skips pixels): every pixel crossed takes the first one's
        // new value; one undo takes the whole stroke back. A second stroke
        // starting on ink clears.
        GlyphRecord blank{};
        GlyphEditor e(0x41, blank);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        auto at = [](int x, int y) { return QPoint(x * 20 + 10, y * 20 + 10); };
        QTest::mousePress(e.Pad, Qt::LeftButton, {}, at(1, 1));
        QTest::mouseMove(e.Pad, at(6, 1));
        QTest::mouseMove(e.Pad, at(6, 4));
        QTest::mouseRelease(e.Pad, Qt::LeftButton, {}, at(6, 4));
        std::string painted;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x)
                painted += e.Ink(x, y) ? '#' : '.';
            painted += '\n';
        }
        QCOMPARE(painted, std::string("........\n"
                                      ".######.\n"
                                      "......#.\n"
                                      "......#.\n"
                                      "......#.\n"
                                      "........\n"));
        QTest::mousePress(e.Pad, Qt::LeftButton, {}, at(3, 1));
        QTest::mouseMove(e.Pad, at(5, 1));
        QTest::mouseRelease(e.Pad, Qt::LeftButton, {}, at(5, 1));
        QVERIFY(!e.Ink(3, 1) && !e.Ink(4, 1) && !e.Ink(5, 1) && e.Ink(2, 1) && e.Ink(6, 1));
        QVERIFY(e.Undo());
        QVERIFY(e.Ink(3, 1) && e.Ink(5, 1));
        QVERIFY(e.Undo());
        QVERIFY(!e.Changed());
        QVERIFY(!e.Undo());
        // A new stroke after the undos cuts what was undone: nothing to
        // redo, and the first stroke's pixels do not come back.
        QVERIFY(e.Redo());
        QVERIFY(e.Undo());
        QTest::mousePress(e.Pad, Qt::LeftButton, {}, at(0, 7));
        QTest::mouseRelease(e.Pad, Qt::LeftButton, {}, at(0, 7));
        QVERIFY(e.Ink(0, 7));
        QVERIFY(!e.Redo());
        QVERIFY(!e.Ink(1, 1) && !e.Ink(6, 4));
        QVERIFY(e.Undo());
        QVERIFY(!e.Changed());
    }

    void theKeyboardReachesWhatActsAndTheGuide() {
        // Tab stops on the buttons and the font's name, not on the preview
        // or the progress bar; the buttons have their keys, and F1 is the
        // guide, found in this build tree.
        TForm1& f = *form_;
        QSet<QWidget*> stops;
        for (QWidget* w : f.ClientArea()->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&f))
                stops << w;
        QCOMPARE(stops, (QSet<QWidget*>{f.ButtonFont, f.ButtonCreate, f.Edit1}));
        QCOMPARE(f.ButtonFont->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
        QCOMPARE(f.ButtonCreate->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
        QCOMPARE(f.ButtonFont->text(), QStringLiteral("フォント選択"));
        QAction* guide = f.findChild<QAction*>(QStringLiteral("guide"));
        QVERIFY(guide);
        QCOMPARE(guide->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(TForm1::GuidePath().endsWith(QStringLiteral("/guide.md")));
        // Read in a window of the program's own, its pictures with it: no
        // other program is needed.
        guide->trigger();
        GuideWindow* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* g = qobject_cast<GuideWindow*>(w); g && g->isVisible())
                shown = g;
        QVERIFY(shown);
        QVERIFY(shown->Text()->toPlainText().contains(QStringLiteral("Fixing glyphs by hand")));
        const QVariant picture = shown->Text()->loadResource(
            QTextDocument::ImageResource, QUrl(QStringLiteral("window-ipagothic-11pt.png")));
        QVERIFY(!picture.isNull());
        QVERIFY(!qvariant_cast<QImage>(picture).isNull() ||
                !QImage::fromData(picture.toByteArray()).isNull());
    }

    void theBrowserClosesAsWindowsDoAndQuitClosesItToo() {
        // The bank browser fits the screen, closes on Ctrl+W and on Escape,
        // and the window's Quit closes it with the window.
        TForm1& f = *form_;
        TempDir dir;
        AnswerFontDialog("Unifont", 12);
        f.ButtonFont->click();
        QCOMPARE(CreateIn(f, dir), QString());
        for (const QKeySequence& key : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)}) {
            f.ShowBanks(true);
            auto* browser = f.findChild<BankBrowser*>();
            if (!browser)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((browser = qobject_cast<BankBrowser*>(w)) && w->isVisible())
                        break;
            QVERIFY(browser && browser->isVisible());
            // As large as the screen's room (the offscreen screen is 800
            // pixels wide), and never more than a 1280x720 screen has.
            const QSize room = ScreenRoom(browser).expandedTo(browser->minimumSizeHint());
            QVERIFY(browser->width() <= room.width() && browser->height() <= room.height());
            QVERIFY(browser->minimumSizeHint().width() <= 1280 - 32 &&
                    browser->minimumSizeHint().height() <= 720 - 48);
            QVERIFY(QTest::qWaitForWindowExposed(browser));
            QTest::keySequence(browser, key);
            QVERIFY2(!browser->isVisible(), qPrintable(key.toString()));
        }
        f.ShowBanks(true);
        QWidget* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BankBrowser*>(w) && w->isVisible())
                open = w;
        QVERIFY(open);
        f.findChild<QAction*>(QStringLiteral("quit"))->trigger();
        QVERIFY(!open->isVisible());
        QVERIFY(!f.isVisible());
    }

    void aRunWithNoFolderAsksForOneAndWritesItsReportThere() {
        // No folder chosen: the window says so, asks at the run (nothing is
        // written when the question is cancelled, the working folder least
        // of all), and writes the banks and their report into the folder
        // answered, the report describing them.
        TForm1& f = *form_;
        TempDir cwd, chosen;
        QCOMPARE(f.RunNotice()->text(), QStringLiteral("No folder chosen"));
        AnswerFontDialog("Unifont", 12);
        f.ButtonFont->click();
        QVERIFY(f.ButtonCreate->isEnabled());
        const QString old = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(cwd.path()));
        WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
        f.ButtonCreate->click();
        QVERIFY(cwd.List().empty());
        QVERIFY(f.ButtonCreate->isEnabled());
        AnswerFileDialog(QString::fromStdString(chosen.path()));
        f.ButtonCreate->click();
        QDir::setCurrent(old);
        QVERIFY(cwd.List().empty());
        QCOMPARE(QString::fromStdString(f.OutputFolder()), QString::fromStdString(chosen.path()));
        BankSet banks;
        std::string why;
        QVERIFY2(Ok(ReadBankFolder(chosen.path(), banks), why), why.c_str());
        RunRecord report;
        QVERIFY2(Ok(ReadReport(chosen / "report.tsv", report, &banks), why), why.c_str());
        QVERIFY(report.Known);
        QCOMPARE(report.notes[0x41].Source, TGlyphSource::Font);
    }

    void bankBrowserShowsTheFactsOfTheReportBesideTheBanks() {
        TempDir dir;
        const auto r = Run({kCli, "make", "--font", "DejaVu Sans", "--height", "14",
                            "--no-fallback", "-o", dir.path(), "--report", dir / "report.tsv"});
        QVERIFY2(r.status == 0, r.err.c_str());
        const auto rows = ReportRows(dir / "report.tsv");
        QCOMPARE(rows.size(), kCodeUnits);
        std::vector<std::uint16_t> clipped, blank;
        for (std::size_t cu = 0; cu < rows.size(); ++cu) {
            if (!rows[cu][4].empty())
                clipped.push_back(std::uint16_t(cu));
            if (rows[cu][5] == "0")
                blank.push_back(std::uint16_t(cu));
        }
        QVERIFY(!clipped.empty());
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        // Read on a thread of its own: the bits are there at once.
        QCOMPARE(b.Grid->Shown().size(), kCodeUnits);
        QTRY_VERIFY(!b.ReadingReport());
        QCOMPARE(b.FactsSource(), QStringLiteral("the report report.tsv"));
        auto show = [&](const char* filter) {
            const int i = b.Filter->findText(QString::fromUtf8(filter));
            QVERIFY2(i >= 0, filter);
            b.Filter->setCurrentIndex(i);
        };
        // The filters give exactly the report's cells.
        show("Clipped");
        QCOMPARE(b.Grid->Shown(), clipped);
        QCOMPARE(b.Count->text(), QStringLiteral("%1 cells").arg(clipped.size()));
        show("Blank");
        QCOMPARE(b.Grid->Shown(), blank);
        show("Basic Latin");
        QCOMPARE(b.Grid->Shown().size(), std::size_t(128));
        QCOMPARE(b.Grid->RowLabel(1), QStringLiteral("U+0010")); // consecutive: by code unit
        // A row of the blank cells that are not consecutive: by its place.
        show("Blank");
        const auto& shown = b.Grid->Shown();
        std::size_t row = 0;
        while ((row + 1) * 16 <= shown.size() && shown[row * 16 + 15] - shown[row * 16] == 15)
            ++row;
        QVERIFY((row + 1) * 16 <= shown.size());
        QCOMPARE(b.Grid->RowLabel(int(row)), QStringLiteral("#%1").arg(row * 16 + 1));
        show("JIS X 0208 only"); // those the banks hold (not the full-width forms past U+FF00)
        const auto jis = CharsetCodePoints("JIS X 0208");
        QCOMPARE(b.Grid->Shown().size(),
                 std::size_t(std::count_if(jis.begin(), jis.end(),
                                           [](char32_t cp) { return cp < kCodeUnits; })));
        // A cell's facts, and its tint by the face that drew it.
        const QString a = b.FactsText('A');
        QVERIFY2(a.startsWith(QStringLiteral("U+0041 A · font: DejaVu Sans (DejaVuSans.ttf) · "
                                             "hinting native · ink ")),
                 qPrintable(a));
        const QString cut = b.FactsText(clipped.front());
        QVERIFY2(cut.contains(QStringLiteral("clipped: ") +
                              QString::fromStdString(rows[clipped.front()][4])),
                 qPrintable(cut));
        QCOMPARE(b.Grid->TintOf('A'), BankGrid::KindTint(BankGrid::SourceKind::Font));
        QCOMPARE(b.Grid->TintOf(0x4E00), QColor(Qt::white)); // no fallback: blank
        QVERIFY2(b.Legend->text().contains(QStringLiteral("the font (")), qPrintable(b.Legend->text()));
        QVERIFY(b.FactsText('A').contains(QStringLiteral("font: DejaVu Sans (DejaVuSans.ttf)")));
        // The jump box takes a character or a code unit, and shows every
        // cell again for one the filter hides.
        b.Jump->setText(QStringLiteral("Z"));
        QTest::keyClick(b.Jump, Qt::Key_Return);
        QCOMPARE(b.Grid->Shown().size(), kCodeUnits);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>('Z'));
        QVERIFY2(b.Facts->text().startsWith(QStringLiteral("U+005A Z · font: DejaVu Sans")),
                 qPrintable(b.Facts->text()));
        b.Jump->setText(QStringLiteral("U+4e00"));
        QTest::keyClick(b.Jump, Qt::Key_Return);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>(0x4E00));
        b.Jump->setText(QStringLiteral("U+A000"));
        QTest::keyClick(b.Jump, Qt::Key_Return);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>(0x4E00));
        // Alt+G reaches the jump box, and Return there leaves the grid
        // with the focus, on the cell found; Alt+S and Alt+Z their fields.
        b.show();
        b.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&b));
        for (const auto& [key, field] : {std::pair{Qt::Key_S, static_cast<QWidget*>(b.Filter)},
                                         std::pair{Qt::Key_Z, static_cast<QWidget*>(b.ZoomBox)},
                                         std::pair{Qt::Key_G, static_cast<QWidget*>(b.Jump)}}) {
            QTest::keyClick(&b, key, Qt::AltModifier);
            QVERIFY2(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QKeySequence(key).toString()));
        }
        b.Jump->setText(QStringLiteral("A"));
        QTest::keyClick(b.Jump, Qt::Key_Return);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>('A'));
        QVERIFY(b.Grid->hasFocus());
        // A click selects the cell under it, at any zoom.
        b.ZoomBox->setValue(8);
        b.resize(1400, 900);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.Grid->Select('A');
        const auto at = [&](std::uint16_t cu) {
            for (int y = 0; y < b.Grid->viewport()->height(); y += 4)
                for (int x = 0; x < b.Grid->viewport()->width(); x += 4)
                    if (b.Grid->CodeUnitAt({x, y}) == cu)
                        return QPoint(x + 8, y + 8);
            return QPoint(-1, -1);
        };
        const QPoint bPoint = at('B');
        QVERIFY(bPoint.x() >= 0);
        QTest::mouseClick(b.Grid->viewport(), Qt::LeftButton, {}, bPoint);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>('B'));
        // Where the grid is narrower than the window, a click right of its
        // cells selects nothing (not a cell of a later row).
        b.ZoomBox->setValue(1);
        QApplication::processEvents();
        const QPoint aPoint = at('A');
        QVERIFY(aPoint.x() >= 0);
        // Past the row's last cell (U+004F).
        int right = aPoint.x();
        for (std::optional<std::uint16_t> cu; (cu = b.Grid->CodeUnitAt({right, aPoint.y()})) && *cu <= 0x4F;)
            ++right;
        const QPoint beyond(right + 10, aPoint.y());
        QVERIFY2(beyond.x() < b.Grid->viewport()->width(), "the grid fills the window");
        const auto there = b.Grid->CodeUnitAt(beyond);
        QVERIFY2(!there, qPrintable(QStringLiteral("U+%1 right of the row").arg(there.value_or(0), 4, 16)));
        QTest::mouseClick(b.Grid->viewport(), Qt::LeftButton, {}, beyond);
        QCOMPARE(b.Grid->Selected(), std::optional<std::uint16_t>('B'));
    }

    void aReportOfOtherBanksIsNotShownAsTheirFacts() {
        // A report left from banks made before, and one that names no banks
        // (an earlier version's), give the bits alone with the reason.
        TempDir dir, older;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        QCOMPARE(Run({kCli, "make", "--font", "DejaVu Sans", "--height", "13", "--no-fallback",
                      "-o", older.path(), "--report", older / "report.tsv"})
                     .status,
                 0);
        const auto report = ReadBytes(older / "report.tsv");
        WriteBytes(dir / "report.tsv", report);
        const std::string text(report.begin(), report.end());
        const std::string unnamed = text.substr(0, text.find("\nbank\tbytes\tsha-256\n") + 1);
        WriteBytes(dir / "unnamed.tsv", std::vector<std::uint8_t>(unnamed.begin(), unnamed.end()));
        // The same report does describe its own banks, named on the command line.
        WriteBytes(dir / "own.tsv", report);
        struct Case {
            const char* report; // empty: report.tsv
            const char* folder;
            const char* source;
        };
        for (const Case& c : {Case{"", "dir", "the bits alone (report.tsv: describes other banks: "
                                               "090unicode_font(all_skip).bin has changed"},
                              Case{"unnamed.tsv", "dir", "the bits alone (unnamed.tsv: names no banks"},
                              Case{"own.tsv", "older", "the report own.tsv"}}) {
            BankBrowser b;
            QString error;
            const std::string folder = std::string(c.folder) == "dir" ? dir.path() : older.path();
            QVERIFY2(b.Open(QString::fromStdString(folder), error, nullptr,
                            *c.report ? QString::fromStdString(dir / c.report) : QString()),
                     qPrintable(error));
            QTRY_VERIFY(!b.ReadingReport());
            QVERIFY2(b.FactsSource().startsWith(QString::fromUtf8(c.source)),
                     qPrintable(b.FactsSource()));
            QCOMPARE(b.Filter->findText(QStringLiteral("Clipped")) >= 0,
                     std::string(c.folder) == "older");
        }
    }

    void theBrowserFitsAScreenOf960LogicalPixels() {
        // 1920x1080 at a scale of 2 is 960 pixels across: the browser, with
        // a set and its report open, fits there, all of its controls on it.
        TempDir dir;
        const auto r = Run({kCli, "make", "--font", "Unifont", "--height", "16", "-o", dir.path(),
                            "--report", dir / "report.tsv"});
        QVERIFY2(r.status == 0, r.err.c_str());
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        QTRY_VERIFY(!b.ReadingReport());
        b.show();
        QVERIFY2(b.minimumSizeHint().width() <= 960,
                 qPrintable(QString::number(b.minimumSizeHint().width())));
        b.resize(960, 540);
        for (QWidget* w : {static_cast<QWidget*>(b.CompareButton), static_cast<QWidget*>(b.SecondSetButton),
                           static_cast<QWidget*>(b.EditButton), static_cast<QWidget*>(b.RemoveFixButton),
                           static_cast<QWidget*>(b.ZoomBox), static_cast<QWidget*>(b.Jump)}) {
            const QRect at(w->mapTo(&b, QPoint(0, 0)), w->size());
            QVERIFY2(QRect(0, 0, 960, 540).contains(at), qPrintable(w->objectName()));
        }
        // The "Go to" box shows its placeholder whole.
        QVERIFY(b.Jump->width() - 8 >=
                b.Jump->fontMetrics().horizontalAdvance(b.Jump->placeholderText()));
    }

    void bankBrowserWithoutAReportHasTheBitsAlone() {
        TempDir dir;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        // Not a report of this program: passed over.
        WriteBytes(dir / "notes.tsv", {'a', '\t', 'b', '\n'});
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        QVERIFY(b.FactsSource().contains(QStringLiteral("bits alone")));
        QCOMPARE(b.Filter->findText(QStringLiteral("Clipped")), -1);
        BankSet banks;
        QVERIFY(ReadBankFolder(dir.path(), banks));
        std::size_t blank = 0;
        for (std::size_t cu = 0; cu < kCodeUnits; ++cu)
            blank += RecordInk(RecordOf(banks, cu)) == 0;
        b.Filter->setCurrentIndex(b.Filter->findText(QStringLiteral("Blank")));
        QCOMPARE(b.Grid->Shown().size(), blank);
        const QString a = b.FactsText('A');
        QVERIFY2(a == QStringLiteral("U+0041 A · ink %1 px · the bits alone (no report beside "
                                     "the banks)")
                          .arg(RecordInk(RecordOf(banks, 'A'))),
                 qPrintable(a));
        // A folder without its banks, or with one cut short, is refused with the reason.
        TempDir empty;
        QVERIFY(!b.Open(QString::fromStdString(empty.path()), error));
        QVERIFY2(error.contains(QStringLiteral("090unicode_font(all_skip).bin")), qPrintable(error));
        QVERIFY(truncate((dir / kBankTable[3].FileName).c_str(), 1000) == 0);
        QVERIFY(!b.Open(QString::fromStdString(dir.path()), error));
        QVERIFY2(error.contains(QStringLiteral("not a font bank (1000 bytes")), qPrintable(error));
    }

    void glyphsmithDirOpensTheBrowser() {
        TempDir dir;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        // Still showing the banks when it is stopped after two seconds.
        const auto open = Run({"/usr/bin/timeout", "2", GLYPHSMITH_GUI, dir.path()}, "",
                              {"QT_QPA_PLATFORM=offscreen"});
        QVERIFY2(open.status == 124, (std::to_string(open.status) + " " + open.err).c_str());
        TempDir empty;
        const auto refused = Run({GLYPHSMITH_GUI, empty.path()}, "", {"QT_QPA_PLATFORM=offscreen"});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.find("090unicode_font(all_skip).bin") != std::string::npos,
                 refused.err.c_str());
    }

    void aFixesFileThatCannotBeReadIsNotSavedOverButCanBeKeptAside() {
        TempDir dir;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        const auto bankBefore = ReadBytes(dir / kBankTable[0].FileName);
        // Cut short: CHARS says two glyphs, one is there.
        std::string damaged = "STARTFONT 2.1\nCHARS 2\nSTARTCHAR a\nENCODING 97\nBBX 16 16 0 0\nBITMAP\n";
        for (int i = 0; i < 16; ++i)
            damaged += "FFFF\n";
        damaged += "ENDCHAR\nENDFONT\n";
        const std::vector<std::uint8_t> damagedBytes(damaged.begin(), damaged.end());
        WriteBytes(FixesPath(dir.path()), damagedBytes);
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        QVERIFY(b.Grid->Select('B'));
        // Each time: a pixel set and saved; the browser says why it will not
        // save over the file and offers to keep it aside.
        for (const bool keepAside : {false, true}) {
            QString said, kept;
            WhenModal<GlyphEditor>([&](GlyphEditor* e) {
                e->Set(0, 0, !e->Ink(0, 0));
                WhenModal<QMessageBox>([&](QMessageBox* m) {
                    said = m->text();
                    QCOMPARE(m->objectName(), QStringLiteral("fixesUnreadable"));
                    if (keepAside)
                        CatchMessage(&kept);
                    (keepAside ? m->findChild<QPushButton*>(QStringLiteral("keepAside"))
                               : m->button(QMessageBox::Cancel))
                        ->click();
                });
                e->SaveButton->click();
            });
            b.EditSelected();
            QVERIFY2(said.contains(QStringLiteral("line 24: CHARS says 2 glyphs, the file has 1")),
                     qPrintable(said));
            if (!keepAside) {
                QCOMPARE(ReadBytes(FixesPath(dir.path())), damagedBytes);
                QCOMPARE(ReadBytes(dir / kBankTable[0].FileName), bankBefore);
                continue;
            }
            const std::string aside =
                FixesPath(dir.path()) + "." + QDate::currentDate().toString(Qt::ISODate).toStdString();
            QVERIFY2(kept.contains(QString::fromStdString(aside)), qPrintable(kept));
            QCOMPARE(ReadBytes(aside), damagedBytes);
            FixSet fixes;
            std::string fixesError;
            QVERIFY2(Ok(ReadFixes(FixesPath(dir.path()), fixes), fixesError), fixesError.c_str());
            QCOMPARE(fixes.size(), std::size_t(1));
            QVERIFY(fixes.count('B'));
            QVERIFY(ReadBytes(dir / kBankTable[0].FileName) != bankBefore);
        }
    }

    void aFontFileDroppedOnTheWindowIsChosenAndAFolderOnTheBrowserOpened() {
        TForm1& f = *form_;
        TempDir dir;
        WriteBytes(dir / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'});
        auto drop = [](QWidget* on, const std::string& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(on, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(on, &dropped);
            return true;
        };
        // A font file: chosen, previewed and ready to make.
        QVERIFY(drop(&f, kIpaGothic));
        QCOMPARE(f.FontDialog1->Font.Name, kIpaGothic);
        QVERIFY2(f.ButtonCreate->isEnabled(), qPrintable(f.Label2->text()));
        // A file that is no font: said, and the font stays.
        QString message;
        QPointer<QTimer> watcher = CatchMessage(&message);
        QVERIFY(drop(&f, dir / "notes.txt"));
        if (watcher)
            delete watcher.data();
        QVERIFY2(message.contains(QStringLiteral("notes.txt")), qPrintable(message));
        QCOMPARE(f.FontDialog1->Font.Name, kIpaGothic);
        // A folder is not taken by the window; the browser opens it.
        QVERIFY(!drop(&f, dir.path()));
        TempDir banks;
        QCOMPARE(Run({kCli, "make", "--font", "Unifont", "--height", "16", "-o", banks.path()})
                     .status,
                 0);
        BankBrowser b;
        QVERIFY(drop(&b, banks.path()));
        QCOMPARE(b.Grid->Shown().size(), kCodeUnits);
    }

    void aGlyphIsFixedByKeyboardAlone() {
        // In the grid the arrows move the selection and Return opens the
        // editor; there the pad has the focus, the arrows move its cursor,
        // Space flips a pixel and Ctrl+S saves.
        TempDir dir;
        BankBrowser b;
        QVERIFY(ShowDejaVu14In(b, dir));
        QVERIFY(b.Grid->Select('@'));
        b.Grid->setFocus();
        QTest::keyClick(b.Grid, Qt::Key_Right);
        QCOMPARE(b.Grid->Selected().value_or(0), std::uint16_t('A'));
        QTest::keyClick(b.Grid, Qt::Key_Down);
        QCOMPARE(b.Grid->Selected().value_or(0), std::uint16_t('Q'));
        QTest::keyClick(b.Grid, Qt::Key_Up);
        QCOMPARE(b.Grid->Selected().value_or(0), std::uint16_t('A'));
        const std::size_t at = std::size_t('A') * kGlyphBytes;
        const auto before = ReadBytes(dir / kBankTable[0].FileName);
        bool was = false, opened = false;
        WhenModal<GlyphEditor>([&](GlyphEditor* e) {
            opened = true;
            struct Close { // a failed check leaves no dialog open
                GlyphEditor* e;
                ~Close() { if (e->isVisible()) e->Discard(); }
            } close{e};
            e->activateWindow(); // its keys go where a user's would
            QVERIFY(QTest::qWaitForWindowActive(e));
            QVERIFY(e->Pad->hasFocus());
            for (int k = 0; k < 3; ++k)
                QTest::keyClick(e->Pad, Qt::Key_Right);
            QTest::keyClick(e->Pad, Qt::Key_Down);
            QCOMPARE(e->Cursor(), QPoint(3, 1));
            was = e->Ink(3, 1);
            QTest::keyClick(e->Pad, Qt::Key_Space);
            QCOMPARE(e->Ink(3, 1), !was);
            QVERIFY(e->isVisible()); // Space painted; it pressed no button
            QVERIFY(e->SaveButton->isEnabled());
            QTest::keyClick(e->Pad, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(e->result(), int(QDialog::Accepted));
        });
        QTest::keyClick(b.Grid, Qt::Key_Return);
        QVERIFY(opened);
        const auto after = ReadBytes(dir / kBankTable[0].FileName);
        const auto rows = RowsOf(&after[at]);
        QCOMPARE(bool(rows[1] & (0x8000u >> 3)), !was);
        QCOMPARE(RowsOf(&before[at])[1] ^ rows[1], std::uint16_t(0x8000u >> 3));

        // Show lists the cells fixed by hand; Delete takes a fix out of the
        // fixes file once asked, and the next run draws the font's glyph.
        b.Filter->setCurrentIndex(b.Filter->findText(QStringLiteral("Fixed by hand")));
        QCOMPARE(b.Grid->Shown(), std::vector<std::uint16_t>{'A'});
        QVERIFY(b.Grid->Select('A'));
        QVERIFY(b.RemoveFixButton->isEnabled());
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            WhenModal<QMessageBox>([answer](QMessageBox* m) { m->button(answer)->click(); });
            b.activateWindow(); // as the box leaves it to a user
            QVERIFY(QTest::qWaitForWindowActive(&b));
            b.Grid->setFocus();
            QTest::keyClick(b.Grid, Qt::Key_Delete);
            FixSet fixes;
            QVERIFY(ReadFixes(FixesPath(dir.path()), fixes));
            QCOMPARE(fixes.count('A'), std::size_t(answer == QMessageBox::No));
        }
        QVERIFY(b.Grid->Shown().empty());
        QVERIFY(!b.RemoveFixButton->isEnabled());
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        QVERIFY(ReadBytes(dir / kBankTable[0].FileName) == before);
    }

    void aFixOverAGlyphTheFolderNoLongerHoldsIsNotSavedAndTheDrawingKept() {
        // The browser reads a set; another font is made into the folder; a
        // fix drawn over the old B is refused rather than putting the old
        // font's B back. The pixel the user changed is kept, put over the
        // new B, and saved on a second try.
        TempDir dir;
        BankBrowser b;
        QVERIFY(ShowDejaVu14In(b, dir));
        QCOMPARE(Run({kCli, "make", "--font", "Unifont", "--height", "16", "--no-fallback", "-o",
                      dir.path()})
                     .status,
                 0);
        const std::size_t at = std::size_t('B') * kGlyphBytes;
        const auto fresh = ReadBytes(dir / kBankTable[0].FileName);
        QVERIFY(b.Grid->Select('B'));
        QString said;
        bool drawingKept = false;
        WhenModal<GlyphEditor>([&](GlyphEditor* e) {
            e->Set(0, 0, !e->Ink(0, 0));
            WhenModal<QMessageBox>([&](QMessageBox* m) {
                said = m->text();
                // The second try: the new B with the pixel changed.
                WhenModal<GlyphEditor>([&](GlyphEditor* again) {
                    const auto rows = RowsOf(&fresh[at]);
                    drawingKept = again->Changed();
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            drawingKept = drawingKept &&
                                          again->Ink(x, y) == (bool(rows[std::size_t(y)] &
                                                                    (0x8000u >> x)) ^
                                                               (x == 0 && y == 0));
                    again->SaveButton->click();
                });
                m->findChild<QPushButton*>(QStringLiteral("editAgain"))->click();
            });
            e->SaveButton->click();
        });
        b.EditSelected();
        QVERIFY2(said.contains(QStringLiteral("changed in its bank")), qPrintable(said));
        QVERIFY(drawingKept);
        const auto saved = ReadBytes(dir / kBankTable[0].FileName);
        auto expected = RowsOf(&fresh[at]);
        expected[0] ^= std::uint16_t(0x8000u);
        QCOMPARE(RowsOf(&saved[at]), expected);
        FixSet fixes;
        QVERIFY(ReadFixes(FixesPath(dir.path()), fixes));
        QVERIFY(fixes.count('B') && RowsOf(fixes['B'].data()) == expected);
    }

    void aFixMadeInTheBrowserSurvivesTheNextRuns() {
        TempDir dir;
        const std::vector<std::string> make = MakeDejaVu14(dir);
        QCOMPARE(Run(make).status, 0);
        std::vector<std::vector<std::uint8_t>> before;
        for (const BankSpec& bank : kBankTable)
            before.push_back(ReadBytes(dir / bank.FileName));
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        QVERIFY(!b.EditButton->isEnabled());
        QVERIFY(b.Grid->Select('A'));
        QVERIFY(b.EditButton->isEnabled());
        GlyphRecord saved{};
        WhenModal<GlyphEditor>([&](GlyphEditor* e) {
            QVERIFY(!e->SaveButton->isEnabled()); // nothing changed yet
            QVERIFY(!e->Ink(15, 15));
            e->Set(15, 15, true);
            e->Set(0, 0, true);
            QVERIFY(e->Undo());
            QVERIFY(!e->Ink(0, 0) && e->Ink(15, 15));
            QVERIFY(e->Redo());
            QVERIFY(e->Ink(0, 0));
            QVERIFY(!e->Redo());
            // A click on the pad sets or clears the pixel under it.
            const bool was = e->Ink(7, 3);
            QTest::mouseClick(e->Pad, Qt::LeftButton, {}, QPoint(7 * 20 + 5, 3 * 20 + 5));
            QCOMPARE(e->Ink(7, 3), !was);
            saved = e->Record();
            e->SaveButton->click();
        });
        b.EditSelected();
        const std::size_t at = std::size_t('A') * kGlyphBytes;
        const auto fixedBank = ReadBytes(dir / kBankTable[0].FileName);
        QVERIFY(std::equal(saved.begin(), saved.end(), fixedBank.begin() + long(at)));
        QVERIFY(!std::equal(saved.begin(), saved.end(), before[0].begin() + long(at)));
        FixSet fixes;
        std::string fixesError;
        QVERIFY(Ok(ReadFixes(FixesPath(dir.path()), fixes), fixesError));
        QCOMPARE(fixes.size(), std::size_t(1));
        QVERIFY(fixes.at('A') == saved);
        QVERIFY2(b.FactsText('A').contains(QStringLiteral("fixed by hand")),
                 qPrintable(b.FactsText('A')));
        // The batch command making the banks again puts the fix back, and
        // changes nothing else.
        std::vector<std::string> again = make;
        again.insert(again.end(), {"--report", dir / "report.tsv"});
        const auto r = Run(again);
        QVERIFY2(r.status == 0, r.err.c_str());
        QVERIFY2(r.out.find("090unicode_font(all_skip).bin: ") != std::string::npos &&
                     r.out.find(", 1 fixed by hand") != std::string::npos,
                 r.out.c_str());
        for (std::size_t row = 0; row < kBankTable.size(); ++row) {
            auto expected = before[row];
            if (row == 0)
                std::copy(saved.begin(), saved.end(), expected.begin() + long(at));
            QVERIFY2(ReadBytes(dir / kBankTable[row].FileName) == expected, kBankTable[row].FileName);
        }
        QVERIFY(ReportRows(dir / "report.tsv")['A'][2].find("; fixed by hand") != std::string::npos);
        // So does the window's create command.
        TForm1& f = *form_;
        AnswerFontDialog("DejaVu Sans", 10);
        f.ButtonFont->click();
        QCOMPARE(CreateIn(f, dir), QString());
        const auto windowBank = ReadBytes(dir / kBankTable[0].FileName);
        QVERIFY(std::equal(saved.begin(), saved.end(), windowBank.begin() + long(at)));
        // A fix saved in a browser on those banks: the folder opened again
        // keeps every cell's facts from the report; removing the fix gives
        // the cell back as the run drew it.
        auto reopened = [&](BankBrowser& again) {
            QString why;
            QVERIFY2(again.Open(QString::fromStdString(dir.path()), why), qPrintable(why));
            if (again.ReadingReport())
                QVERIFY(QTest::qWaitFor([&] { return !again.ReadingReport(); }, 60000));
            QVERIFY2(again.FactsSource().startsWith(QStringLiteral("the report")),
                     qPrintable(again.FactsSource()));
        };
        {
            BankBrowser second;
            reopened(second);
            QVERIFY(second.Grid->Select('B'));
            WhenModal<GlyphEditor>([&](GlyphEditor* e) {
                e->Set(0, 0, !e->Ink(0, 0));
                e->SaveButton->click();
            });
            second.EditSelected();
        }
        {
            BankBrowser third;
            reopened(third);
            QVERIFY2(third.FactsText('B').contains(QStringLiteral("fixed by hand")),
                     qPrintable(third.FactsText('B')));
            QVERIFY2(third.FactsText('C').contains(QStringLiteral("DejaVu")),
                     qPrintable(third.FactsText('C')));
            QVERIFY(third.Grid->Select('B'));
            WhenModal<QMessageBox>([](QMessageBox* m) { m->button(QMessageBox::Yes)->click(); });
            third.RemoveSelectedFix();
            QVERIFY(ReadBytes(dir / kBankTable[0].FileName) == windowBank);
            QVERIFY2(!third.FactsText('B').contains(QStringLiteral("fixed by hand")),
                     qPrintable(third.FactsText('B')));
        }
        // A fixes file that cannot be read writes no bank, and says why.
        WriteBytes(FixesPath(dir.path()), {'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T', '\n', 'E', 'N',
                                            'C', 'O', 'D', 'I', 'N', 'G', ' ', '6', '5', '\n', 'B',
                                            'I', 'T', 'M', 'A', 'P', '\n', 'z', 'z', '\n'});
        const auto broken = Run(make);
        QCOMPARE(broken.status, 2);
        QVERIFY2(broken.err.find("fixes.bdf: line 2: ENCODING outside a glyph") !=
                     std::string::npos,
                 broken.err.c_str());
        QVERIFY(ReadBytes(dir / kBankTable[0].FileName) == windowBank);
        const QString message = CreateIn(f, dir);
        QVERIFY2(message.contains(QStringLiteral("fixes.bdf: line 2")), qPrintable(message));
    }

    void bankBrowserComparesTwoFolders() {
        TempDir native, automatic;
        for (auto [dir, hinting] : {std::pair{&native, "native"}, std::pair{&automatic, "auto"}})
            QCOMPARE(Run({kCli, "make", "--font", "WenQuanYi Zen Hei", "--height", "12",
                          "--no-fallback", "--hinting", hinting, "-o", dir->path()})
                         .status,
                     0);
        BankSet a, b;
        QVERIFY(ReadBankFolder(native.path(), a) && ReadBankFolder(automatic.path(), b));
        std::vector<int> expected(kBankTable.size(), 0);
        std::vector<std::uint16_t> differ;
        for (std::size_t cu = 0; cu < kCodeUnits; ++cu)
            if (std::memcmp(RecordOf(a, cu), RecordOf(b, cu), kGlyphBytes) != 0) {
                ++expected[cu / kGlyphsPerBank];
                differ.push_back(std::uint16_t(cu));
            }
        QVERIFY(differ.size() > 1000);
        BankBrowser browser;
        QString error;
        QVERIFY(browser.Open(QString::fromStdString(native.path()), error));
        QVERIFY2(browser.CompareWith(QString::fromStdString(automatic.path()), error),
                 qPrintable(error));
        QCOMPARE(browser.DifferPerBank(), expected);
        QCOMPARE(browser.Grid->Shown(), differ);
        QVERIFY2(browser.Filter->currentText().contains(QString::number(differ.size())),
                 qPrintable(browser.Filter->currentText()));
        QVERIFY2(browser.Count->text().contains(QStringLiteral("090: %1, 091: %2")
                                                    .arg(expected[0])
                                                    .arg(expected[1])),
                 qPrintable(browser.Count->text()));
        // The selected cell beside its other glyph, each at 8x.
        QVERIFY(browser.Grid->Select(differ.front()));
        QCOMPARE(browser.Beside->pixmap().width(), 2 * (16 * 8 + 2) + 8);
        // Each labelled with its folder: the picture is taller than the
        // glyphs, and says which is which.
        QVERIFY(browser.Beside->pixmap().height() > 16 * 8 + 2);
        QVERIFY2(browser.Beside->toolTip().contains(QString::fromStdString(automatic.path())),
                 qPrintable(browser.Beside->toolTip()));
        TempDir empty;
        QVERIFY(!browser.CompareWith(QString::fromStdString(empty.path()), error));
        QVERIFY2(error.contains(QStringLiteral("090unicode_font(all_skip).bin")), qPrintable(error));
        QCOMPARE(browser.Grid->Shown(), differ); // the comparison before is kept
    }

    void theBanksJustMadeOpenInTheBrowserWithWhatDrewThem() {
        TForm1& f = *form_;
        auto* last = f.findChild<QAction*>(QStringLiteral("showLastBanks"));
        QVERIFY(last && f.actions().contains(last));
        QVERIFY(!last->isEnabled()); // nothing made yet
        AnswerFontDialog("DejaVu Sans", 10);
        f.ButtonFont->click();
        TempDir dir;
        QCOMPARE(CreateIn(f, dir), QString());
        QVERIFY(last->isEnabled());
        last->trigger();
        BankBrowser* browser = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<BankBrowser*>(w); b && b->isVisible())
                browser = b;
        QVERIFY(browser);
        QCOMPARE(browser->FactsSource(), QStringLiteral("this session's run"));
        QVERIFY(browser->windowTitle().contains(QString::fromStdString(dir.path())));
        const QString a = browser->FactsText('A');
        QVERIFY2(a.startsWith(QStringLiteral("U+0041 A · font: DejaVu Sans (DejaVuSans")),
                 qPrintable(a));
        // The cells from a fallback face are the run's.
        browser->Filter->setCurrentIndex(browser->Filter->findText(QStringLiteral("From a fallback face")));
        QVERIFY(!browser->Grid->Shown().empty());
        QVERIFY2(browser->FactsText(browser->Grid->Shown().front()).contains(QStringLiteral("fallback: ")),
                 qPrintable(browser->FactsText(browser->Grid->Shown().front())));
        browser->close();
    }

    void theFontDialogSaysWhatItUses() {
        FontDialogWindow d(TFont{}, nullptr);
        // A collection's face by its family and style, not FILE:N.
        const QString wqy = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
        d.SelectFile(wqy + QStringLiteral(":1"));
        QVERIFY2(d.FileLabel()->text().startsWith(QStringLiteral("WenQuanYi Zen Hei")) &&
                     d.FileLabel()->text().endsWith(QStringLiteral(" (wqy-zenhei.ttc)")) &&
                     !d.FileLabel()->text().contains(QStringLiteral(":1")),
                 qPrintable(d.FileLabel()->text()));
        // The next file dialog starts in that file's folder; before any
        // file, in a fonts folder.
        QCOMPARE(d.FileDialogStart(), QStringLiteral("/usr/share/fonts/truetype/wqy"));
        QVERIFY(FontDialogWindow(TFont{}, nullptr).FileDialogStart().endsWith(QStringLiteral("fonts")));
        // A family chosen after the file: the label says the file is no longer used.
        d.SelectFont(QFont(QStringLiteral("DejaVu Serif"), 11));
        QCOMPARE(d.File(), QString());
        QVERIFY2(d.FileLabel()->text().contains(QStringLiteral("(wqy-zenhei.ttc) is no longer used")),
                 qPrintable(d.FileLabel()->text()));
        QCOMPARE(d.Chosen(TFont{}).Name, std::string("DejaVu Serif"));
        // "Add family" asks which family, the chooser's first.
        WhenModal<QInputDialog>([](QInputDialog* ask) {
            QCOMPARE(ask->textValue(), QStringLiteral("DejaVu Serif"));
            ask->setTextValue(QStringLiteral("Unifont"));
            ask->accept();
        });
        d.AddFamilyButton()->click();
        QCOMPARE(d.Fallbacks(), QStringList{QStringLiteral("Unifont")});
        d.FallbackList()->setCurrentRow(0);
        d.RemoveButton()->click();
        QCOMPARE(d.Fallbacks(), QStringList());
        // The fallback list in the order the user puts it.
        for (const char* name : {"DejaVu Sans", "Unifont", "IPAGothic"})
            d.AddFallback(QString::fromUtf8(name));
        d.FallbackList()->setCurrentRow(2);
        d.UpButton()->click();
        d.UpButton()->click();
        d.UpButton()->click(); // already first: stays
        QCOMPARE(d.Fallbacks(), (QStringList{"IPAGothic", "DejaVu Sans", "Unifont"}));
        d.DownButton()->click();
        QCOMPARE(d.Fallbacks(), (QStringList{"DejaVu Sans", "IPAGothic", "Unifont"}));
        QCOMPARE(d.Chosen(TFont{}).Fallbacks,
                 (std::vector<std::string>{"DejaVu Sans", "IPAGothic", "Unifont"}));
    }

    void aFileThatIsNoFontIsRefusedWhenChosenAndNeverKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("FIFO") << "fifo" << "is a FIFO, not a regular file; not read as a font";
        QTest::newRow("link to /dev/zero")
            << "zero-link" << "is a device, not a regular file; not read as a font";
        QTest::newRow("1 GiB file") << "huge" << "too large for a font file (1073741824 bytes";
        QTest::newRow("text file") << "notes.txt" << "not a font file";
    }

    void aFileThatIsNoFontIsRefusedWhenChosenAndNeverKept() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        TForm1& f = *form_;
        TempDir dir;
        QVERIFY(mkfifo((dir / "fifo").c_str(), 0600) == 0);
        QVERIFY(symlink("/dev/zero", (dir / "zero-link").c_str()) == 0);
        WriteBytes(dir / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'});
        WriteBytes(dir / "huge", {});
        QVERIFY(truncate((dir / "huge").c_str(), off_t(1) << 30) == 0);
        const QString path = QString::fromStdString(dir / kind.toStdString());
        WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
            AnswerFileDialog(path);
            d->FileButton()->click();
            d->accept();
        });
        QString message;
        QPointer<QTimer> watcher = CatchMessage(&message);
        QElapsedTimer clock;
        clock.start();
        f.ButtonFont->click();
        if (watcher)
            delete watcher.data();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.contains(path + QStringLiteral(": ") + says), qPrintable(message));
        // Said in the dialog, when chosen; the dialog's family stays chosen
        // and is taken, and nothing of the file is kept for the next start.
        QVERIFY(f.ButtonFont->isEnabled());
        QVERIFY2(f.ButtonCreate->isEnabled(), qPrintable(f.Label2->text()));
        QVERIFY(QString::fromStdString(f.FontDialog1->Font.Name) != path);
        if (std::filesystem::exists(SettingsPath())) {
            RunSettings kept;
            std::string error;
            QVERIFY2(Ok(ReadSettings(SettingsPath(), kept), error), error.c_str());
            QVERIFY2(kept.Font.Name != path.toStdString(), kept.Font.Name.c_str());
        }
    }

    void whatTheWindowShowsIsWhatWillBeMade() {
        TForm1& f = *form_;
        TempDir dir;
        // A bitmap font drawn only at 20 px, chosen by file: the size is its
        // strike's, in pixels and in points at 96 an inch.
        BdfFont big;
        big.Ascent = 16;
        big.Descent = 4;
        big.Glyphs.push_back({'A', std::vector<std::string>(20, "########..")});
        WriteBdf(dir / "big20.bdf", big);
        const QString path = QString::fromStdString(dir / "big20.bdf");
        AnswerFontDialog("IPAGothic", 9); // the dialog's size before: 9 pt
        f.ButtonFont->click();
        WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
            d->SelectFile(path);
            d->accept();
        });
        f.ButtonFont->click();
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 15pt / 20px"));
        QCOMPARE(f.FontDialog1->Font.Height, -20);
        // Reopened, the dialog is on that file at that size.
        QString reopenedFile;
        double reopenedPoints = 0;
        bool anotherFamilyShown = true;
        WhenModal<FontDialogWindow>([&](FontDialogWindow* d) {
            reopenedFile = d->File();
            reopenedPoints = d->Chooser()->currentFont().pointSizeF();
            anotherFamilyShown = d->FamilyList()->selectionModel()->hasSelection();
            d->reject();
        });
        f.ButtonFont->click();
        QCOMPARE(reopenedFile, path);
        QCOMPARE(reopenedPoints, 15.0);
        QVERIFY(!anotherFamilyShown); // the list names no family the file is not

        // Spacing: each family of the list marked, and typing a name's
        // beginning prefers the fixed-width family.
        FontDialogWindow d(TFont(), nullptr);
        QVERIFY(d.IsFixedWidth(QStringLiteral("IPAGothic")));
        QVERIFY(!d.IsFixedWidth(QStringLiteral("IPAPGothic")));
        QVERIFY(d.FamilyList());
        QAbstractItemModel* model = d.FamilyList()->model();
        QAbstractItemDelegate* delegate = d.FamilyList()->itemDelegate();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            if (name != QStringLiteral("IPAGothic") && name != QStringLiteral("IPAPGothic"))
                continue;
            const QString shown = static_cast<QStyledItemDelegate*>(delegate)->displayText(name, QLocale());
            QCOMPARE(shown.endsWith(QStringLiteral("(fixed-width)")), name == QStringLiteral("IPAGothic"));
            QCOMPARE(shown.endsWith(QStringLiteral("(proportional)")), name == QStringLiteral("IPAPGothic"));
        }
        d.PreferFamily(QStringLiteral("ipapgothic")); // the very name, whatever its case
        QCOMPARE(d.Chooser()->currentFont().family(), QStringLiteral("IPAPGothic"));
        d.PreferFamily(QStringLiteral("IPA"));
        QVERIFY(d.IsFixedWidth(d.Chooser()->currentFont().family()));
        // As typed on the list: its own search, then the preference.
        d.FamilyList()->setFocus();
        QTest::keyClicks(d.FamilyList(), QStringLiteral("IPA"));
        QTRY_VERIFY(d.IsFixedWidth(d.Chooser()->currentFont().family()));
        QVERIFY2(d.SpacingLabel()->text().contains(QStringLiteral("fixed-width")),
                 qPrintable(d.SpacingLabel()->text()));

        // A closer look: the same 80 cells, each pixel a square.
        AnswerFontDialog("IPAGothic", 11);
        f.ButtonFont->click();
        const TBitmap& preview = *f.ImagePreview->Picture();
        for (int factor : {2, 4, 8}) {
            const QImage zoomed = ZoomedPreview(preview, factor);
            const int pitch = 16 * factor + 1;
            QCOMPARE(zoomed.size(), QSize(20 * pitch + 1, 4 * pitch + 1));
            int differ = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 320; ++x) {
                    const TRGB& c = preview.Palette()[preview.ScanLine(y)[x]];
                    const QPoint at(1 + (x / 16) * pitch + (x % 16) * factor + factor - 1,
                                    1 + (y / 16) * pitch + (y % 16) * factor);
                    differ += zoomed.pixel(at) != qRgb(c.r, c.g, c.b);
                }
            QCOMPARE(differ, 0);
        }
        // The closer look opens at 4x where the screen has room, else at the
        // largest factor that fits it, and is no larger than the screen.
        int fits = kDefaultZoom;
        while (fits > 2 && (ZoomedPreview(preview, fits).width() > ScreenRoom(&f).width() - 40 ||
                            ZoomedPreview(preview, fits).height() > ScreenRoom(&f).height() - 80))
            --fits;
        WhenModal<PreviewZoom>([&f, fits](PreviewZoom* z) {
            QCOMPARE(z->FactorBox()->value(), fits);
            QVERIFY(z->width() <= ScreenRoom(&f).width() && z->height() <= ScreenRoom(&f).height());
            // The sample text instead: the picture the batch command's
            // sample draws for the same font and text.
            QVERIFY(z->SampleBox());
            const QSize cells = z->Picture()->pixmap().size();
            z->SampleText()->setText(QStringLiteral("gé字"));
            z->SampleBox()->setChecked(true);
            QVERIFY(z->Picture()->pixmap().size() != cells);
            z->accept();
        });
        QTest::mouseDClick(f.ImagePreview, Qt::LeftButton);
        // The same picture, pixel for pixel, as the bank library draws it.
        SampleRow row = SampleOfFont(f.FontDialog1->Font, true, U"gé字");
        row.Label = f.FontDialog1->Font.Name;
        QImage shown, expected;
        WhenModal<PreviewZoom>([&](PreviewZoom* z) {
            z->SampleText()->setText(QStringLiteral("gé字"));
            z->SampleBox()->setChecked(true);
            TBitmap drawn;
            DrawSample({row}, z->FactorBox()->value(), drawn);
            expected = ImageOf(drawn).convertToFormat(QImage::Format_RGB32);
            shown = z->Picture()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            z->accept();
        });
        f.ShowZoom();
        QVERIFY(!expected.isNull());
        QCOMPARE(shown, expected);
        // Quit from the closer look closes it and the window.
        WhenModal<PreviewZoom>([](PreviewZoom* z) {
            z->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(z));
            QTest::keyClick(z, Qt::Key_Q, Qt::ControlModifier);
            if (z->isVisible())
                z->reject(); // Quit did not reach it: the check below fails
        });
        f.ShowZoom();
        QTRY_VERIFY(!f.isVisible());
    }

    void quitReachesTheWindowFromItsModalDialogs() {
        // Ctrl+Q in the font dialog ends it as Cancel would, and the window
        // closes; in the fix editor with a glyph changed it asks first.
        TForm1& f = *form_;
        QString font = f.Edit1->text();
        WhenModal<FontDialogWindow>([](FontDialogWindow* d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_Q, Qt::ControlModifier);
            if (d->isVisible())
                d->reject(); // Quit did not reach it: the check below fails
        });
        f.ButtonFont->click();
        QCOMPARE(f.Edit1->text(), font);
        QTRY_VERIFY(!f.isVisible());

        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        GlyphEditor editor(0x41, GlyphRecord{}, &f);
        QStringList asked;
        bool keptOnNo = false;
        WhenModal<GlyphEditor>([&](GlyphEditor* e) {
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            e->Set(3, 3, true);
            for (auto button : {QMessageBox::No, QMessageBox::Yes}) {
                WhenModal<QMessageBox>([&, button](QMessageBox* m) {
                    asked << m->text();
                    m->button(button)->click();
                });
                QTest::keyClick(e->Pad, Qt::Key_Q, Qt::ControlModifier);
                if (button == QMessageBox::No)
                    keptOnNo = e->isVisible() && e->Changed();
            }
            if (e->isVisible())
                e->Discard(); // Quit did not reach it: the checks below fail
        });
        QCOMPARE(editor.exec(), int(QDialog::Rejected));
        QVERIFY(keptOnNo);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.front().contains(QStringLiteral("not saved")), qPrintable(asked.front()));
        QTRY_VERIFY(!f.isVisible());
    }

    void anEditedGlyphIsNeverDroppedUnasked() {
        // Every way out of the fix editor asks about a changed glyph, and
        // Cancel keeps it open with the drawing: Esc, its Cancel button, the
        // close box; in a browser opened alone, Quit asks and then closes it.
        TempDir dir;
        QCOMPARE(Run(MakeDejaVu14(dir)).status, 0);
        BankBrowser b;
        QString error;
        QVERIFY2(b.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
        b.QuitsAlone();
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(b.Grid->Select('A'));
        QStringList asked;
        bool keptEachTime = true, quitAsked = false;
        WhenModal<GlyphEditor>([&](GlyphEditor* e) {
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            e->Set(3, 3, !e->Ink(3, 3));
            const GlyphRecord drawn = e->Record();
            const std::vector<std::function<void()>> ways = {
                [e] { QTest::keyClick(e->Pad, Qt::Key_Escape); },
                [e] {
                    e->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                },
                [e] { e->close(); },
            };
            for (const auto& way : ways) {
                WhenModal<QMessageBox>([&](QMessageBox* m) {
                    asked << m->text();
                    m->button(QMessageBox::Cancel)->click();
                });
                way();
                keptEachTime = keptEachTime && e->isVisible() && e->Record() == drawn;
            }
            WhenModal<QMessageBox>([&](QMessageBox* m) {
                quitAsked = m->text().contains(QStringLiteral("not saved"));
                m->button(QMessageBox::Yes)->click();
            });
            QTest::keyClick(e->Pad, Qt::Key_Q, Qt::ControlModifier);
            if (e->isVisible())
                e->Discard(); // Quit did not reach it: the checks below fail
        });
        b.EditSelected();
        QCOMPARE(asked.size(), 3);
        for (const QString& text : asked)
            QVERIFY2(text.contains(QStringLiteral("not saved")), qPrintable(text));
        QVERIFY(keptEachTime);
        QVERIFY(quitAsked);
        QTRY_VERIFY(!b.isVisible());
        QVERIFY(!files::Present(FixesPath(dir.path())));
    }

    void chooserEntriesAndFontNamesNameTheSameFace() {
        // Every family the window tests choose by name: its chooser entry
        // names the same face as the name, and back, whatever else the
        // machine has (the PCF Unifont beside the OpenType one is listed as
        // "Unifont [GNU]" and "Unifont [GNU ]").
        const QStringList entries = QFontDatabase::families();
        TFont base;
        for (const char* name : {"Unifont", "IPAGothic", "DejaVu Sans", "WenQuanYi Zen Hei"}) {
            const QString entry = FontDialogWindow::ChooserEntry(base, name, entries);
            QVERIFY2(!entry.isEmpty(), name);
            QVERIFY2(entries.contains(entry), qPrintable(entry));
            QCOMPARE(FaceOfName(base, FontDialogWindow::FontNameOf(base, entry)), FaceOfName(base, name));
            QCOMPARE(FontDialogWindow::FontNameOf(base, entry), std::string(name));
        }
        // The chooser's own default names no installed face: the dialog
        // keeps the previous font and says so.
        QVERIFY(FontDialogWindow::FontNameOf(base, QStringLiteral("Sans Serif")).empty());
        FontDialogWindow d(FontOf("IPAGothic", 16), nullptr);
        d.Chooser()->setCurrentFont(QFont(QStringLiteral("Sans Serif"), 12));
        const TFont chosen = d.Chosen(FontOf("IPAGothic", 16));
        if (d.Chooser()->currentFont().family() == QStringLiteral("Sans Serif")) {
            QCOMPARE(chosen.Name, std::string("IPAGothic"));
            QVERIFY(d.KeptNote().contains(QStringLiteral("Sans Serif")));
        }
        QVERIFY(FaceOfName(base, chosen.Name).has_value());
    }

    void aFoundrysEntryIsKeptByANameThatDrawsItTwoFoundries() {
        // "Test Foundries" is made by two foundries (tests/fixtures/two-
        // foundries, added by the fontconfig ctest gives this case): each of
        // the chooser's entries is kept under a name that draws that very
        // face, not under the bare family, which draws one of them only.
        const QStringList entries =
            QFontDatabase::families().filter(QStringLiteral("Test Foundries ["));
        if (entries.size() < 2)
            QSKIP("needs the fontconfig that tests/CMakeLists.txt gives this case "
                  "(FONTCONFIG_FILE=build/tests/two-foundries.conf)");
        for (const QString& entry : entries) {
            const auto face = FaceOfName(TFont(), entry.toStdString());
            QVERIFY2(face, qPrintable(entry));
            const QString foundry = entry.section(QLatin1Char('['), 1).chopped(1).toLower();
            QVERIFY2(QString::fromStdString(face->File).endsWith(foundry + QStringLiteral(".bdf")),
                     qPrintable(entry + QStringLiteral(": ") + QString::fromStdString(face->File)));
            // As the dialog keeps it when confirmed.
            FontDialogWindow d(TFont(), nullptr);
            d.Chooser()->setCurrentFont(QFont(entry, 12));
            const TFont chosen = d.Chosen(TFont());
            QCOMPARE(FaceOfName(chosen, chosen.Name), face);
        }
    }

    void fontDialogTakesReturnAndEscapeAndFitsTheScreen() {
        // Return and Escape close the whole dialog as OK and Cancel, from
        // the chooser's own lists too; it is no larger than the screen and
        // shows at least ten families.
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            FontDialogWindow d(FontOf("IPAGothic", 16), nullptr);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            const QRect screen = d.screen()->availableGeometry();
            QVERIFY2(d.width() <= screen.width() && d.height() <= screen.height(),
                     qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                    .arg(d.width()).arg(d.height())
                                    .arg(screen.width()).arg(screen.height())));
            QVERIFY(d.FamilyList());
            QVERIFY(d.FamilyList()->height() >= 10 * d.FamilyList()->sizeHintForRow(0));
            d.FamilyList()->setFocus();
            QTest::keyClick(d.FamilyList(), Qt::Key(key));
            QCOMPARE(d.result(), key == Qt::Key_Return ? int(QDialog::Accepted)
                                                       : int(QDialog::Rejected));
            QVERIFY(!d.isVisible());
            QVERIFY(d.Chooser()->isVisibleTo(&d)); // the chooser is not left hidden inside
        }
    }

    void theFontDialogsKeysAreOneAPageAndReturnAcceptsFromTheSizeBox() {
        FontDialogWindow d(FontOf("IPAGothic", 16), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* tabs = d.findChild<QTabWidget*>();
        QVERIFY(tabs);
        auto keyOf = [](const QString& text) {
            const int at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QMap<QChar, QString> seen;
            QStringList clashes;
            auto add = [&](const QString& text) {
                const QChar key = keyOf(text);
                if (key.isNull())
                    return;
                if (seen.contains(key))
                    clashes << seen[key] + QStringLiteral(" / ") + text;
                seen[key] = text;
            };
            for (int t = 0; t < tabs->count(); ++t)
                add(tabs->tabText(t));
            for (QWidget* w : d.findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
                    add(label->text());
                else if (auto* button = qobject_cast<QAbstractButton*>(w))
                    add(button->text());
                else if (auto* group = qobject_cast<QGroupBox*>(w); group && group->isCheckable())
                    add(group->title());
            }
            QVERIFY2(clashes.isEmpty(), qPrintable(tabs->tabText(page) + QStringLiteral(": ") +
                                                   clashes.join(QStringLiteral(", "))));
            QVERIFY2(seen.contains(QLatin1Char('o')), "OK has its key");
        }
        // Return in the chooser's size box accepts the dialog with the size typed.
        tabs->setCurrentIndex(0);
        QLineEdit* sizeEdit = nullptr;
        for (auto* edit : d.Chooser()->findChildren<QLineEdit*>())
            if (edit->validator())
                sizeEdit = edit;
        QVERIFY(sizeEdit);
        sizeEdit->setFocus();
        sizeEdit->selectAll();
        QTest::keyClicks(sizeEdit, QStringLiteral("11"));
        QTest::keyClick(sizeEdit, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.Chooser()->currentFont().pointSize(), 11);
    }

    void bitmapFamiliesAreListedWithTheirStrikes() {
        // Shinonome's Gothic (installed by the set-up; Debian's fontconfig
        // rejects bitmap fonts, the program's takes them).
        FontDialogWindow d(TFont(), nullptr);
        QAbstractItemModel* model = d.FamilyList()->model();
        QString shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            if (name == QStringLiteral("Gothic") || name.startsWith(QStringLiteral("Gothic [")))
                shown = static_cast<QStyledItemDelegate*>(d.FamilyList()->itemDelegate())
                            ->displayText(name, QLocale());
        }
        QVERIFY2(shown.contains(QStringLiteral("(bitmap: ")) && shown.contains(QStringLiteral("16")),
                 qPrintable(shown));
        // Chosen by name at 12 pt (16 px), it draws as its faces do by file.
        TempDir byName;
        TForm1& f = *form_;
        AnswerFontDialog("Gothic", 12);
        f.ButtonFont->click();
        QVERIFY2(f.ButtonCreate->isEnabled(), qPrintable(f.Label2->text()));
        QCOMPARE(CreateIn(f, byName), QString());
        TempDir byFile;
        const std::string misc = "/usr/share/fonts/X11/misc/";
        const auto r = Run({kCli, "make", "--font", misc + "shnmk16.pcf.gz", "--fallback",
                            misc + "shnm8x16r.pcf.gz", "--fallback", misc + "shnm8x16a.pcf.gz",
                            "--height", "16", "-o", byFile.path()});
        QVERIFY2(r.status == 0, r.err.c_str());
        // The family's own faces draw the same glyphs (fontconfig's
        // fallback for what none of them has depends on the name asked).
        for (std::uint16_t cu : {std::uint16_t('A'), std::uint16_t('~'), std::uint16_t(0x6F22),
                                 std::uint16_t(0x3042), std::uint16_t(0x00E9)})
            QVERIFY2(RecordIn(byName, cu) == RecordIn(byFile, cu),
                     qPrintable(QStringLiteral("U+%1\n").arg(cu, 4, 16, QLatin1Char('0')) +
                                QString::fromStdString(RecordIn(byName, cu) + "\n" +
                                                       RecordIn(byFile, cu))));
        QVERIFY2(f.LastSummary().contains(QStringLiteral("Gothic (shnm8x16r.pcf.gz)")),
                 qPrintable(f.LastSummary()));
    }

    void theMenuBarHoldsTheCommandsAndAFinishedRunIsSaidThere() {
        TForm1& f = *form_;
        // Each command in the menu bar, with the shortcut users expect.
        const std::pair<const char*, QKeySequence> commands[] = {
            {"chooseFont", QKeySequence::Open},
            {"makeBanks", QKeySequence::Save},
            {"chooseFolder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
            {"quit", QKeySequence::Quit},
            {"showLastBanks", QKeySequence(Qt::CTRL | Qt::Key_B)},
            {"showFolderBanks", QKeySequence()},
            {"showSummary", QKeySequence(Qt::CTRL | Qt::Key_I)},
            {"about", QKeySequence()},
        };
        QList<QAction*> inMenus;
        for (QAction* menu : f.MenuBar()->actions())
            inMenus << menu->menu()->actions();
        for (const auto& [name, keys] : commands) {
            QAction* a = f.findChild<QAction*>(QString::fromUtf8(name));
            QVERIFY2(a && inMenus.contains(a), name);
            QCOMPARE(a->shortcut(), keys);
        }
        // Each menu and each entry has a mnemonic, and no two entries of a
        // menu share one (hidden ones included: they show during a run).
        for (QAction* menu : f.MenuBar()->actions()) {
            QVERIFY2(menu->text().contains('&'), qPrintable(menu->text()));
            QMap<QChar, QString> taken;
            for (QAction* a : menu->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                const qsizetype at = a->text().indexOf('&');
                QVERIFY2(at >= 0 && at + 1 < a->text().size(), qPrintable(a->text()));
                const QChar key = a->text().at(at + 1).toLower();
                QVERIFY2(!taken.contains(key),
                         qPrintable(a->text() + QStringLiteral(" and ") + taken.value(key)));
                taken.insert(key, a->text());
            }
        }
        // The menu's create command follows the button.
        QAction* make = f.findChild<QAction*>(QStringLiteral("makeBanks"));
        QVERIFY(!make->isEnabled());
        AnswerFontDialog("IPAGothic", 11);
        f.findChild<QAction*>(QStringLiteral("chooseFont"))->trigger();
        QVERIFY(f.ButtonCreate->isEnabled());
        QVERIFY(make->isEnabled());
        // A finished run says so, and where, without hovering.
        TempDir out;
        f.SetOutputFolder(QString::fromStdString(out / "banks"));
        QDir().mkpath(QString::fromStdString(out / "banks"));
        // Before the run, where it will go.
        QCOMPARE(f.RunNotice()->text(), QStringLiteral("Into: banks"));
        make->trigger();
        for (const BankSpec& b : kBankTable)
            QVERIFY(Exists(out / ("banks/" + std::string(b.FileName))));
        QCOMPARE(f.RunNotice()->text(), QStringLiteral("Made: banks"));
        QCOMPARE(f.RunNotice()->toolTip(), f.LastSummary());
        // The custom widgets are named for assistive technology.
        QVERIFY(!f.ImagePreview->accessibleName().isEmpty());
        QVERIFY(!f.ProgressBar1->accessibleName().isEmpty());
        // The icon is drawn, at every size a desktop asks for.
        const QIcon icon = ProgramIcon();
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        const QImage small = icon.pixmap(32, 32).toImage();
        QVERIFY(small.pixelColor(16, 16).alpha() > 0);
    }

    void aRangeAddedInTheDialogReachesPreviewBanksAndSettings() {
        TempDir out, batch;
        TForm1& f = *form_;
        AnswerFileDialog(QString::fromStdString(out.path()));
        f.findChild<QAction*>(QStringLiteral("chooseFolder"))->trigger();
        QString refused; // what the editor said of a range too large
        WhenModal<FontDialogWindow>([&refused](FontDialogWindow* d) {
            d->SelectFont(QFont(QStringLiteral("IPAGothic"), 11));
            // First a range too large for the cell: the editor keeps it
            // open and says why; then one that fits.
            WhenModal<RangeEditor>([&refused](RangeEditor* e) {
                // The hiragana the preview shows, from another face.
                e->SpanEdit()->setText(QStringLiteral("Hiragana"));
                e->FontEdit()->setText(QStringLiteral("Unifont"));
                e->HeightBox()->setValue(20);
                e->accept();
                refused = e->Problem()->text();
                QVERIFY(e->isVisible());
                e->HeightBox()->setValue(16);
                e->DxBox()->setValue(1);
                e->accept();
            });
            QVERIFY(d->EditRange(-1));
            // Opened again and confirmed, its label stays as it was.
            auto* list = d->findChild<QListWidget*>(QStringLiteral("ranges"));
            QVERIFY(list && list->count() == 1);
            const QString label = list->item(0)->text();
            WhenModal<RangeEditor>([](RangeEditor* e) { e->accept(); });
            QVERIFY(d->EditRange(0));
            QCOMPARE(list->item(0)->text(), label);
            d->accept();
        });
        f.ButtonFont->click();
        QVERIFY2(refused.startsWith(QString::fromUtf8(kTooLargeText)), qPrintable(refused));
        QCOMPARE(f.FontDialog1->Font.Ranges.size(), std::size_t(1));
        const TFontRange& r = f.FontDialog1->Font.Ranges[0];
        QCOMPARE(r.First, char32_t(0x3040));
        QCOMPARE(r.Last, char32_t(0x309F));
        QCOMPARE(r.Height, -16);
        QCOMPARE(r.Place.Dx, 1);
        // The preview is drawn with the range: not as the font alone.
        TBitmap with, without;
        with.SetSize(320, 64);
        without.SetSize(320, 64);
        TFont alone = f.FontDialog1->Font;
        alone.Ranges.clear();
        QVERIFY(PaintPreview(&with, f.FontDialog1->Font).Accepted);
        QVERIFY(PaintPreview(&without, alone).Accepted);
        QVERIFY(SamePixels(*f.ImagePreview->Picture(), with));
        QVERIFY(!SamePixels(with, without));
        // The banks, the settings file, and the batch command's set from it.
        QCOMPARE(CreateIn(f, out), QString());
        RunSettings kept;
        std::string error;
        QVERIFY2(Ok(ReadSettings(SettingsPath(), kept), error), error.c_str());
        QVERIFY(kept.Font.Ranges == f.FontDialog1->Font.Ranges);
        const auto run = Run({kCli, "make", "--settings", SettingsPath(), "-o", batch.path()});
        QVERIFY2(run.status == 0, run.err.c_str());
        QVERIFY(run.out.find("range U+3040-U+309F: Unifont") != std::string::npos);
        for (const BankSpec& b : kBankTable)
            QVERIFY(ReadBytes(out / b.FileName) == ReadBytes(batch / b.FileName));
        QVERIFY2(f.LastSummary().contains(QStringLiteral("; range U+3040-U+309F: Unifont")),
                 qPrintable(f.LastSummary()));
    }

    void aStateFileTheProgramCannotUseIsMovedAsideAndNothingWrittenThroughIt() {
        // windows.ini, and the toolkit's own settings beside it, as a link to
        // another file, a FIFO, 200 MB, or (windows.ini) text of another
        // program: the window starts at once and says so, the link's file is
        // as it was after a file dialog has come and gone and the window is
        // closed, and the next file is a regular one.
        form_.reset();
        const std::string windows = window_state::Path().toStdString();
        const std::string dir = std::filesystem::path(windows).parent_path().string();
        TempDir other;
        const std::string target = other / "someone-elses.txt";
        struct Case {
            const char* name;
            std::function<void(const std::string&)> make;
            bool toolkitsToo;
        } const cases[] = {
            {"a link",
             [&](const std::string& path) {
                 WriteBytes(target, {'k', 'e', 'e', 'p'});
                 QVERIFY(symlink(target.c_str(), path.c_str()) == 0);
             },
             true},
            {"a FIFO", [&](const std::string& path) { QVERIFY(mkfifo(path.c_str(), 0644) == 0); },
             true},
            {"200 MB",
             [&](const std::string& path) {
                 WriteBytes(path, {});
                 QVERIFY(truncate(path.c_str(), 200l << 20) == 0);
             },
             true},
            {"another program's",
             [&](const std::string& path) { WriteBytes(path, {'[', 'x', ']', '\n'}); }, false},
        };
        for (const std::string& path : {windows, dir + "/QtProject.conf"})
            for (const Case& c : cases) {
                if (path != windows && !c.toolkitsToo)
                    continue;
                const QByteArray name = QByteArray(c.name) + " at " + path.c_str();
                std::filesystem::remove_all(dir);
                std::filesystem::create_directories(dir);
                c.make(path);
                QElapsedTimer clock;
                clock.start();
                form_ = std::make_unique<TForm1>();
                form_->show();
                QVERIFY2(QTest::qWaitForWindowExposed(form_.get()), name);
                QVERIFY2(clock.elapsed() < 10000, name);
                QCOMPARE(form_->RunNotice()->accessibleName(),
                         QStringLiteral("Window places and recent lists start afresh"));
                QVERIFY2(form_->RunNotice()->toolTip().contains(QStringLiteral("moved aside")),
                         qPrintable(form_->RunNotice()->toolTip()));
                WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
                form_->ChooseFolder();
                QVERIFY(form_->close());
                form_.reset();
                // What was there is beside it, as it was; the file is a
                // regular one.
                bool link = true;
                QVERIFY2(files::Present(path, &link) && !link, name);
                QCOMPARE(ReadBytes(path).size() < 4096, true);
                if (std::string(c.name) == "a link")
                    QCOMPARE(ReadBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
                const std::string file = std::filesystem::path(path).filename().string();
                std::size_t aside = 0;
                for (const auto& e : std::filesystem::directory_iterator(dir)) {
                    const std::string n = e.path().filename().string();
                    aside += n.rfind(file + ".", 0) == 0 && n != file + ".lock";
                }
                QVERIFY2(aside == 1, name);
            }
        std::filesystem::remove_all(dir);
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QCOMPARE(form_->RunNotice()->accessibleName() ==
                     QStringLiteral("Window places and recent lists start afresh"),
                 false);
    }

    void aRecentFontThatCannotBeOpenedLeavesTheListAndALinkedFolderIsTheFolder() {
        // A font file chosen, then deleted: chosen again from Recent fonts,
        // the window says why, drops it from the list and keeps the font it
        // had, in the window and in the settings file.
        TempDir dir, real;
        const std::string gone = dir / "gone.bdf";
        BdfFont bits; // a 16-pixel bitmap font, as the dialog's 12 pt asks
        bits.Glyphs.push_back({'A', {"........", "..####..", ".#....#.", ".######.", ".#....#."}});
        WriteBdf(gone, bits);
        {
            TForm1& f = *form_;
            AnswerFontDialogWithFile(QString::fromStdString(gone));
            f.ButtonFont->click();
            QVERIFY2(f.ButtonCreate->isEnabled(), qPrintable(f.Label2->text()));
            AnswerFontDialog("DejaVu Sans", 8);
            f.ButtonFont->click();
            QVERIFY(f.ButtonCreate->isEnabled());
            // Gone before the font is chosen again, as between sessions.
            std::filesystem::remove(gone);
            ForgetFonts();
            auto* fonts = f.findChild<QMenu*>(QStringLiteral("recentFonts"));
            QVERIFY(fonts);
            QAction* stale = nullptr;
            for (QAction* a : fonts->actions())
                if (a->toolTip().contains(QStringLiteral("gone.bdf")))
                    stale = a;
            QVERIFY(stale);
            QString said;
            CatchMessage(&said);
            stale->trigger();
            QTRY_VERIFY(!said.isEmpty());
            QCOMPARE(f.Edit1->text(), QStringLiteral("DejaVu Sans"));
            QVERIFY(f.ButtonCreate->isEnabled());
            for (QAction* a : fonts->actions())
                QVERIFY2(!a->toolTip().contains(QStringLiteral("gone.bdf")), qPrintable(a->toolTip()));
            RunSettings kept;
            QVERIFY(ReadSettings(SettingsPath(), kept));
            QCOMPARE(QString::fromStdString(kept.Font.Name), QStringLiteral("DejaVu Sans"));
        }
        // A folder in the list that is a link is taken as the folder it
        // leads to, and shown so.
        form_.reset();
        const std::string link = dir / "link";
        QVERIFY(symlink(real.path().c_str(), link.c_str()) == 0);
        window_state::AddRecent(QStringLiteral("folders"), QString::fromStdString(link));
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        auto* folders = form_->findChild<QMenu*>(QStringLiteral("recentFolders"));
        QVERIFY(folders && !folders->actions().isEmpty());
        folders->actions()[0]->trigger();
        QCOMPARE(form_->OutputFolder(), std::filesystem::canonical(real.path()).string());
    }

    void recentFontsFoldersAndWhereTheWindowsStoodAreKept() {
        // Fonts accepted and folders chosen come back from the File menu in
        // the next session, the latest first; each window opens where it
        // was closed.
        TempDir out;
        {
            TForm1& f = *form_;
            // With no font yet, the create button says what it waits for.
            QVERIFY2(f.ButtonCreate->toolTip().contains(QStringLiteral("Choose a font first")),
                     qPrintable(f.ButtonCreate->toolTip()));
            QVERIFY(!f.findChild<QAction*>(QStringLiteral("showLastBanks"))->isEnabled());
            // And the empty preview says how to fill it, until a font is shown.
            QVERIFY2(f.ImagePreview->Placeholder().contains(QStringLiteral("Ctrl+O")),
                     qPrintable(f.ImagePreview->Placeholder()));
            AnswerFileDialog(QString::fromStdString(out.path()));
            f.findChild<QAction*>(QStringLiteral("chooseFolder"))->trigger();
            AnswerFontDialog("IPAGothic", 11);
            f.ButtonFont->click();
            QVERIFY(f.ImagePreview->Placeholder().isEmpty());
            AnswerFontDialog("DejaVu Sans", 8, true, [](QFont& q) { q.setBold(true); });
            f.ButtonFont->click();
            AnswerFontDialog("IPAGothic", 30); // refused: not worth offering again
            f.ButtonFont->click();
            QVERIFY(!f.ButtonCreate->isEnabled());
            QVERIFY2(f.ButtonCreate->toolTip().contains(QStringLiteral("cannot be made into banks")),
                     qPrintable(f.ButtonCreate->toolTip()));
            f.move(150, 90);
            QTRY_COMPARE(f.pos(), QPoint(150, 90));
            QVERIFY(f.close());
        }
        form_ = std::make_unique<TForm1>();
        TForm1& g = *form_;
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.pos(), QPoint(150, 90));
        auto* fonts = g.findChild<QMenu*>(QStringLiteral("recentFonts"));
        QVERIFY(fonts);
        QStringList labels;
        for (QAction* a : fonts->actions())
            labels << a->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("DejaVu Sans, 8pt"),
                                      QStringLiteral("IPAGothic, 11pt")}));
        fonts->actions()[1]->trigger();
        QCOMPARE(g.Edit1->text(), QStringLiteral("IPAGothic"));
        QVERIFY(g.Label2->text().startsWith(QStringLiteral("Font size: 11pt")));
        QVERIFY(g.ButtonCreate->isEnabled());
        fonts->actions()[1]->trigger(); // DejaVu Sans, with its style
        QCOMPARE(g.Edit1->text(), QStringLiteral("DejaVu Sans"));
        QVERIFY(g.FontDialog1->Font.Style.Contains(TFontStyle::fsBold));
        auto* folders = g.findChild<QMenu*>(QStringLiteral("recentFolders"));
        QVERIFY(folders && !folders->actions().isEmpty());
        QCOMPARE(folders->actions()[0]->text(), QString::fromStdString(out.path()));

        // The browser opens as large as it was closed.
        QCOMPARE(Run(MakeDejaVu14(out)).status, 0);
        QString error;
        {
            BankBrowser b;
            QVERIFY2(b.Open(QString::fromStdString(out.path()), error), qPrintable(error));
            b.show();
            QVERIFY(QTest::qWaitForWindowExposed(&b));
            b.resize(700, 500);
            QTRY_COMPARE(b.size(), QSize(700, 500));
            b.close();
        }
        BankBrowser again;
        QVERIFY2(again.Open(QString::fromStdString(out.path()), error), qPrintable(error));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(700, 500));
        again.close();

        // A start whose kept output folder holds banks: Ctrl+B shows them.
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        auto* last = form_->findChild<QAction*>(QStringLiteral("showLastBanks"));
        QVERIFY(last->isEnabled());
        last->trigger();
        BankBrowser* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<BankBrowser*>(w); b && b->isVisible() && b != &again)
                shown = b;
        QVERIFY(shown);
        QVERIFY2(shown->FactsText('A').startsWith(QStringLiteral("U+0041 A · ink ")) &&
                     !shown->FactsText('A').startsWith(QStringLiteral("U+0041 A · ink 0 ")),
                 qPrintable(shown->FactsText('A')));
        shown->close();
    }

    void choicesAreKeptAndTheBatchCommandMakesTheSameSet() {
        TempDir out, batch, elsewhere;
        {
            TForm1& f = *form_;
            // The folder first, then the font: both are kept.
            AnswerFileDialog(QString::fromStdString(out.path()));
            f.findChild<QAction*>(QStringLiteral("chooseFolder"))->trigger();
            QCOMPARE(QString::fromStdString(f.OutputFolder()), QString::fromStdString(out.path()));
            WhenModal<FontDialogWindow>([](FontDialogWindow* d) {
                d->SelectFont(QFont(QStringLiteral("DejaVu Sans"), 10));
                d->SelectHinting(THinting::Auto);
                d->AddFallback(QStringLiteral("Unifont"));
                d->accept();
            });
            f.ButtonFont->click();
            QVERIFY(f.ButtonCreate->isEnabled());
        }
        RunSettings kept;
        std::string error;
        QVERIFY2(Ok(ReadSettings(SettingsPath(), kept), error), error.c_str());
        QCOMPARE(kept.Font.Name, std::string("DejaVu Sans"));
        QCOMPARE(kept.Folder, out.path());

        // A new window starts with them, and writes into the folder kept,
        // not the current one.
        form_ = std::make_unique<TForm1>();
        TForm1& g = *form_;
        QCOMPARE(g.Edit1->text(), QStringLiteral("DejaVu Sans"));
        QVERIFY(g.ButtonCreate->isEnabled());
        QCOMPARE(g.FontDialog1->Font.Hinting, THinting::Auto);
        QCOMPARE(g.FontDialog1->Font.Fallbacks, std::vector<std::string>{"Unifont"});
        QVERIFY(!g.findChild<QAction*>(QStringLiteral("showSummary"))->isEnabled());
        QCOMPARE(CreateIn(g, elsewhere), QString());
        QCOMPARE(elsewhere.List(), std::vector<std::string>{});
        for (const BankSpec& b : kBankTable)
            QVERIFY(Exists(out / b.FileName));

        // The batch command reads the same file and makes the same set.
        const auto r = Run({kCli, "make", "--settings", SettingsPath(), "-o", batch.path()});
        QCOMPARE(r.status, 0);
        for (const BankSpec& b : kBankTable)
            QVERIFY(ReadBytes(out / b.FileName) == ReadBytes(batch / b.FileName));

        // What the run did: its folder and the batch command's line for each bank.
        const QString summary = g.LastSummary();
        QVERIFY2(summary.startsWith(QStringLiteral("Folder: ") + QString::fromStdString(out.path())) ||
                     summary.startsWith(QStringLiteral("フォルダー: ") + QString::fromStdString(out.path())),
                 qPrintable(summary));
        for (const BankSpec& b : kBankTable) {
            const std::string name = b.FileName;
            const auto at = r.out.find(name + ": ");
            QVERIFY(at != std::string::npos);
            const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
            QVERIFY2(summary.contains(QString::fromStdString(line)), line.c_str());
        }
        QCOMPARE(g.ProgressBar1->toolTip(), summary);
        QAction* show = g.findChild<QAction*>(QStringLiteral("showSummary"));
        QVERIFY(show->isEnabled());
        // The summary's button opens the browser on those banks.
        WhenModal<QMessageBox>([](QMessageBox* box) {
            box->findChild<QPushButton*>(QStringLiteral("summaryShowBanks"))->click();
        });
        show->trigger();
        BankBrowser* browser = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<BankBrowser*>(w); b && b->isVisible())
                browser = b;
        QVERIFY(browser);
        QVERIFY(browser->windowTitle().contains(QString::fromStdString(out.path())));
        QCOMPARE(browser->FactsSource(), QStringLiteral("this session's run"));
        browser->close();
    }

    void settingsThatCannotBeReadAreSaidAndTheWindowStartsAsNew() {
        std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
        WriteBytes(SettingsPath(), {'f', 'o', 'n', 't', '\n'});
        form_.reset();
        QString message;
        QPointer<QTimer> watcher = CatchMessage(&message);
        form_ = std::make_unique<TForm1>();
        if (watcher)
            delete watcher.data();
        QVERIFY2(message.contains(QString::fromStdString(SettingsPath() + ": line 1: expected key=value")),
                 qPrintable(message));
        QCOMPARE(form_->Edit1->text(), QString());
        QVERIFY(!form_->ButtonCreate->isEnabled());
        QCOMPARE(form_->Label2->text(), QStringLiteral("Font Size: 0pt / 0px"));

        // One a newer version might write (a key this one does not know)
        // is not written over at the next choice: it is kept beside, with
        // the date, and the window says so.
        const std::string newer = "font=IPAGothic\nsmoothing=1\n";
        WriteBytes(SettingsPath(), {newer.begin(), newer.end()});
        form_.reset();
        watcher = CatchMessage(&message);
        form_ = std::make_unique<TForm1>();
        if (watcher)
            delete watcher.data();
        QVERIFY2(message.contains(QStringLiteral("line 2: unknown setting \"smoothing\"")),
                 qPrintable(message));
        AnswerFontDialog("DejaVu Sans", 10);
        message.clear();
        watcher = CatchMessage(&message);
        form_->ButtonFont->click();
        if (watcher)
            delete watcher.data();
        const std::string aside =
            SettingsPath() + "." + QDate::currentDate().toString(Qt::ISODate).toStdString();
        QVERIFY2(message.contains(QString::fromStdString(aside)), qPrintable(message));
        QCOMPARE(ReadBytes(aside), std::vector<std::uint8_t>(newer.begin(), newer.end()));
        RunSettings kept;
        std::string error;
        QVERIFY2(Ok(ReadSettings(SettingsPath(), kept), error), error.c_str());
        QCOMPARE(QString::fromStdString(kept.Font.Name), QStringLiteral("DejaVu Sans"));
    }

    void aChosenFileIsDrawnInTheDialogAndItsFailureSaidInTheLocalesLanguage() {
        TempDir dir;
        BdfFont font;
        font.Glyphs = {{'A', std::vector<std::string>(16, "########")}};
        WriteBdf(dir / "box.bdf", font);
        {
            FontDialogWindow d(TFont{}, nullptr);
            QVERIFY(d.FileSample()->isHidden());
            d.SelectFile(QString::fromStdString(dir / "box.bdf"));
            QVERIFY(!d.FileSample()->isHidden());
            // The sample is the file's face: its one glyph, a full box, and
            // nothing for the characters it lacks.
            const TBitmap& b = *d.FileSample()->Picture();
            const std::uint8_t paper = b.ColorToIndex(clWhite);
            int ink = 0;
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    ink += b.ScanLine(y)[x] != paper;
            QCOMPARE(ink, 8 * 16);
            d.SelectFont(QFont(QStringLiteral("DejaVu Serif"), 11));
            QVERIFY(d.FileSample()->isHidden());
        }

        // A file in an encoding no converter reads, after an accepted font:
        // the message in Japanese, the label no longer the old font's.
        BdfFont odd = font;
        odd.Registry = "OMRON_UDC_ZH"; // a vendor's own characters: no converter knows them
        odd.Encoding = "0";
        WriteBdf(dir / "odd.bdf", odd);
        TForm1& f = *form_;
        AnswerFontDialog("DejaVu Sans", 10);
        f.ButtonFont->click();
        QCOMPARE(f.Label2->text(), QStringLiteral("Font size: 10pt / 15px"));
        const QLocale old;
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        // The program's Japanese translation, as it is loaded at start in
        // a Japanese locale.
        QTranslator japanese;
        QVERIFY(japanese.load(QLocale(), QStringLiteral("glyphsmith"), QStringLiteral("_"),
                              QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../translations")));
        QCoreApplication::installTranslator(&japanese);
        const QString path = QString::fromStdString(dir / "odd.bdf");
        WhenModal<FontDialogWindow>([=](FontDialogWindow* d) {
            d->SelectFile(path);
            d->accept();
        });
        QString message;
        QPointer<QTimer> watcher = CatchMessage(&message);
        f.ButtonFont->click();
        if (watcher)
            delete watcher.data();
        QCoreApplication::removeTranslator(&japanese);
        QLocale::setDefault(old);
        QVERIFY2(message.startsWith(path + QStringLiteral(": エンコーディング \"OMRON_UDC_ZH-0\" は読めません")),
                 qPrintable(message));
        QVERIFY(!f.ButtonCreate->isEnabled());
        QVERIFY2(f.Label2->text().endsWith(QStringLiteral("pt / 0px")), qPrintable(f.Label2->text()));
    }

    void aJapaneseWindowSaysARunAndACellInJapanese() {
        // With the Japanese translation loaded, a run's summary and a
        // cell's facts say their words in Japanese; the faces' own names
        // stay as they are.
        TForm1& f = *form_;
        TempDir dir;
        QTranslator japanese;
        QVERIFY(japanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("glyphsmith"),
                              QStringLiteral("_"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/../translations")));
        QCoreApplication::installTranslator(&japanese);
        AnswerFontDialog("Unifont", 12);
        f.ButtonFont->click();
        QCOMPARE(CreateIn(f, dir), QString());
        const QString summary = f.LastSummary();
        const QString words = BankBrowser::SourceWords("font: Unifont (unifont.otf)") +
                              BankBrowser::HintingWord(THinting::Native);
        QCoreApplication::removeTranslator(&japanese);
        QVERIFY2(summary.contains(QStringLiteral("フォルダー")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral(" フォントから、")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("from font")), qPrintable(summary));
        QCOMPARE(words, QStringLiteral("フォント: Unifont (unifont.otf)フォント自身"));
    }

    void aSecondSetMadeFromTheBrowserIsComparedWithTheFirst() {
        TForm1& f = *form_;
        AnswerFontDialog("DejaVu Sans", 10);
        f.ButtonFont->click();
        TempDir dir, other;
        // Opened again over the font chosen, the dialog keeps it upright:
        // the family's upright style is "Book", and "Oblique" is not it.
        {
            FontDialogWindow again(f.FontDialog1->Font, nullptr);
            QCOMPARE(again.Chooser()->currentFont().styleName(), QStringLiteral("Book"));
            QCOMPARE(again.Chosen(TFont{}).Style.bits, 0u);
        }
        QCOMPARE(CreateIn(f, dir), QString());
        // A folder alone does not say which font made it: no second set.
        {
            BankBrowser plain;
            QString error;
            QVERIFY2(plain.Open(QString::fromStdString(dir.path()), error), qPrintable(error));
            QVERIFY(!plain.SecondSetButton->isEnabled());
            QVERIFY(!plain.CompareWithSecondSet(THinting::None, TLayout::Line, error));
        }
        f.findChild<QAction*>(QStringLiteral("showLastBanks"))->trigger();
        BankBrowser* browser = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<BankBrowser*>(w); b && b->isVisible())
                browser = b;
        QVERIFY(browser);
        QVERIFY(browser->SecondSetButton->isEnabled());
        QString error;
        QVERIFY2(browser->CompareWithSecondSet(THinting::None, TLayout::Line, error), qPrintable(error));
        // The same counts as against the batch command's set without hinting.
        QCOMPARE(Run({kCli, "make", "--font", "DejaVu Sans", "--size", "10", "--hinting", "none",
                      "-o", other.path()})
                     .status,
                 0);
        std::vector<int> expected(kBankTable.size(), 0);
        for (std::size_t row = 0; row < kBankTable.size(); ++row) {
            const auto a = ReadBytes(dir / kBankTable[row].FileName);
            const auto b = ReadBytes(other / kBankTable[row].FileName);
            for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
                expected[row] += std::memcmp(&a[i * 32], &b[i * 32], 32) != 0;
        }
        QCOMPARE(browser->DifferPerBank(), expected);
        QVERIFY(expected[0] > 0); // hinting does move Latin glyphs
        // Named by its settings, not by the temporary folder it is in.
        const int total = std::accumulate(expected.begin(), expected.end(), 0);
        QCOMPARE(browser->Filter->currentText(),
                 QStringLiteral("Differing from hinting none, line layout (%1)").arg(total));
        QVERIFY(browser->Grid->Select('a'));
        QVERIFY2(browser->Beside->toolTip().endsWith(QStringLiteral("Right: hinting none, line layout")),
                 qPrintable(browser->Beside->toolTip()));
        browser->close();
    }

private:
    std::unique_ptr<TForm1> form_;
    QTemporaryDir configHome_;
    std::unique_ptr<QTimer> watchdog_;
    QPointer<QMessageBox> seen_;
    QStringList stray_;
};

// As the program does: bitmap fonts in fontconfig before the toolkit asks it.
int main(int argc, char** argv) {
    InitFonts();
    QApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowTest.moc"
