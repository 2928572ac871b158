// The main window: font choice, preview, size check and the create command.
#pragma once

#include "bank/RunRecord.h"

#include "FontDialog.h"
#include "BankBrowser.h"
#include "RunHold.h"
#include "bank/Bank.h"
#include "bank/LookAlikes.h"
#include "bank/Preview.h"
#include "bank/Report.h"
#include "format/Format.h"
#include "graphics/Graphics.h"

#include <QHash>
#include <QWidget>

#include <atomic>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}
class QLineEdit;
class QPushButton;
class QLabel;
class QFrame;
class QProgressBar;
class QMenuBar;
class QMenu;
class QAction;
class TImage;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Designer-managed components.
    TFontDialog* FontDialog1;
    QPushButton* ButtonFont;
    QPushButton* ButtonCreate;
    QLineEdit* Edit1;
    QFrame* Panel1;
    TImage* ImagePreview;
    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* ProgressBar1;

    // Working objects, lent to the bank writer.
    TBitmap* CellBitmap = nullptr;
    CFormat_1bpp* GlyphFormat = nullptr;
    std::uint8_t BankBuffer[kBankSize];

public slots:
    void FormCreate();
    void FormDestroy();
    void ButtonFontClick();
    void ButtonCreateClick();
    // Stops the create run before its next bank (Esc, the menu's Cancel);
    // the banks in its folder stay as they were.
    void CancelRun();

private:
    bool UpdatePreview();
    // Shows the font the dialog holds (name, size, preview) and enables the
    // create command when it fits. False when the font could not be opened
    // (said in a message box).
    bool ShowChosenFont();
    void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit);
    // One bank of the create run into BankBuffer, drawn by the window's
    // working objects on this thread and a helper's on a second one (the
    // bytes are those of one thread), and staged to be put in place with the
    // other four. False with the reason in outcome when the font cannot be
    // opened or the file not written.
    bool WriteFontBank(const std::string& fileName, std::uint16_t first);
    void SetSizeLabel(const QString& text);
    // For a refused font, the nearest sizes that fit under each layout, in
    // the dialog's points.
    // Shows beside the preview the font's own ASCII the line layout cuts
    // (nothing without a font: a refused one).
    void ShowLayoutCut(const TFont* font);
    QString SizeAdviceText(const TFont& font, bool tooLarge);
    // For a font drawn on a pixel grid at an em off it, what the batch
    // command warns of; empty otherwise.
    QString GridWarningText(const TFont& font);
    static QString GridMultiplesText(const GridAdvice& grid);
    static QString LayoutPhrase(TLayout layout);

    // A second cell and format, so that a second thread draws glyphs too.
    struct Helper {
        TBitmap Cell;
        CFormat_1bpp Format;
    };
    std::unique_ptr<Helper> helper_;
    std::unique_ptr<BankPainter> painter_; // while the create command runs
    std::unique_ptr<LookAlikes> apart_;    // the same run's look-alikes
    const BankJob* job_ = nullptr;         // the bank it is on: its fixes and where it is staged
    BankRun* bank_ = nullptr;              // what that bank came to
    // What the last create run drew, for the bank browser.
    std::unique_ptr<RunRecord> lastRun_;
    QString lastFolder_;
    TFont lastFont_; // the font the last create run drew with
    std::unique_ptr<BankBrowser> browser_;
    // While the create run draws on its own thread: what it stops, what Cancel
    // asked, and a close asked meanwhile.
    void SetRunning(bool running);
    bool running_ = false;
    std::atomic<bool> cancel_{false};
    RunHold hold_; // while Quit's question waits
    bool closeAfterRun_ = false;
    QHash<QAction*, bool> enabledBeforeRun_;

    // Where the create command writes: the folder chosen from the menu, else
    // the current folder, as the window has always written there.
    QString outputFolder_;
    // What the last create run did: its folder and each bank's line.
    QString lastSummary_;
    bool fontChosen_ = false; // a font confirmed in the dialog, or kept from last time

public:
    // Opens the bank browser: on the banks of the last create run, with what
    // it drew, or (lastRun false, or no run yet) on a folder the user picks.
    void ShowBanks(bool lastRun);
    // The folder the create command writes into ("." when none is chosen:
    // the create command then asks for one).
    std::string OutputFolder() const;
    // Chooses a font file as "File..." would choose it (a file dropped on
    // the window, or named on the command line); one that cannot be drawn
    // from is said so and not taken.
    void ChooseFontFile(const QString& path);
    // The font and folder now chosen go first in the recent lists (a font
    // only when accepted), and the menus show the lists.
    void KeepRecent();
    void ShowRecent();
    // Asks for the folder the create command writes into.
    void ChooseFolder();
    // Sets it (empty: none, asked for at the next run) and names it in the
    // create button's tooltip and, before a run, at the menu bar's end.
    void SetOutputFolder(const QString& dir);
    // The create button's tooltip: where it writes, or why it cannot.
    void ShowCreateTip();
    // Says notice at the menu bar's end, tip in its tooltip.
    void ShowNotice(const QString& notice, const QString& tip);
    // Shows what the last create run did, with a button to the bank browser.
    void ShowSummary();
    QString LastSummary() const { return lastSummary_; }
    // A create run is going (the window answers meanwhile).
    bool Running() const { return running_; }
    // The run waits while a question about it is asked.
    bool RunWaiting() const { return hold_.Waiting(); }
    // The choices kept between sessions (bank/Settings.h): read when the
    // window starts, written when a font is accepted or a folder chosen.
    // A file that cannot be read or written is said in a message box.
    void RestoreSettings();
    void SaveSettings();
    // The client area under the menu bar, holding the form's controls.
    QWidget* ClientArea() const { return client_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    // What the menu bar's end says of the last run.
    QLabel* RunNotice() const { return runNotice_; }
    // The advice under a refused size's message in the preview.
    QLabel* AdviceLabel() const { return advice_; }
    // Beside the preview: the font's own ASCII the line layout cuts.
    QLabel* LayoutCutLabel() const { return layoutCut_; }
    // The preview's cells, closer (a double click on it, or the menu).
    void ShowZoom();
    // Help > Guide (F1): the guide, installed under share/doc/glyphsmith
    // (the source's own in a build tree), in a window of the program's own.
    void ShowGuide();
    // The menu bar and the window's commands (Menus.cpp).
    void BuildMenus();
    static QString GuidePath();
    // The words of a bank's line in the window's language.
    static BankLineWords LineWords();
    static TextClassWords ClassWords();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window (Quit among them) closes the bank browser with it;
    // a browser that stays open (a fix not saved) keeps the window open.
    // During a create run it asks first, and closes when the run has
    // stopped.
    void closeEvent(QCloseEvent* event) override;
    // A font file dropped on the window is chosen as "File..." would choose
    // it; one that cannot be drawn from is said so and not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QLabel* runNotice_ = nullptr;
    QLabel* advice_ = nullptr;
    // Where a refused size's advice starts in the preview, under the message.
    static constexpr int kAdviceTop = 30;
    QPushButton* cancelButton_ = nullptr;
    // File > Recent fonts and Recent output folders (window_state).
    QMenu* recentFonts_ = nullptr;
    QMenu* recentFolders_ = nullptr;
    std::unique_ptr<QWidget> guide_; // Help > Guide, once opened
    QLabel* layoutCut_ = nullptr;
    std::unique_ptr<Ui::TForm1> ui_;
    std::unique_ptr<TFontDialog> fontDialog_;
};

// The application's main window.
extern TForm1* Form1;
