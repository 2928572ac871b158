// The bank browser: every cell of a folder of banks in a scrolling grid,
// tinted by what drew it, with a filter, a jump box, zoom and the facts of a
// cell.
#pragma once

#include "bank/Bank.h"
#include "bank/FixSave.h"
#include "bank/Report.h"

#include "BankGrid.h"
#include "GlyphEditor.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QTemporaryDir;
class QPushButton;
class QLabel;
class QPainter;
class QProgressBar;
class QThread;
class QLineEdit;
class QSpinBox;



class BankBrowser : public QWidget {
    Q_OBJECT
public:
    explicit BankBrowser(QWidget* parent = nullptr);
    ~BankBrowser() override;

    // Opens the banks of dir. The facts come from runFacts when given (a
    // run of this session), else from the report named (report, else
    // report.tsv beside the banks) when it names these banks, else from the
    // bits alone. The report is read on a thread of its own while the bits
    // are shown (ReadingReport). False, with the reason in error, when a
    // bank cannot be read; the browser is then as it was.
    bool Open(const QString& dir, QString& error, const RunRecord* runFacts = nullptr,
              const QString& report = {});
    // True while a report is being read; FactsReady is emitted when it is done.
    bool ReadingReport() const { return reader_ != nullptr; }

    // Compares the banks with those of other: a filter of the cells that
    // differ, their count per bank, and each such cell beside its other
    // glyph, named name (its folder's name when none is given). False,
    // with the reason, when other's banks cannot be read.
    bool CompareWith(const QString& other, QString& error, const QString& name = {});
    // The font the banks were made with, when known (the window's last
    // run): a second set can then be made to compare with.
    void SetFont(const TFont& font);
    // Makes a second set of banks from that font with another hinting or
    // layout into a temporary folder of its own, and compares with it.
    // False, with the reason, when no font is known or a bank fails.
    bool CompareWithSecondSet(THinting hinting, TLayout layout, QString& error);
    // Cells that differ from the compared folder, per bank of the table.
    const std::vector<int>& DifferPerBank() const { return differPerBank_; }

    // The browser opened alone, the program's one window: Quit (Ctrl+Q)
    // closes it, from its dialogs too (a glyph changed in the fix editor is
    // asked about first).
    void QuitsAlone();

    // Opens the selected cell in the glyph editor; a saved fix replaces the
    // cell in its bank and is kept in the folder's fixes file (SaveFix).
    void EditSelected();
    // Takes the selected cell's fix out of the folder's fixes file, once
    // the user has said yes (RemoveFix); the cell takes back the glyph the
    // run drew, where the report keeps it.
    void RemoveSelectedFix();
    // The filter shows the cells fixed by hand alone.
    bool ShowsFixedOnly() const;

    // What the browser says of a cell.
    QString FactsText(std::uint16_t cu) const;
    // A face as the record names it, its kind ("font: ") in the window's
    // language; a hinting's name likewise.
    static QString SourceWords(const std::string& source);
    static QString HintingWord(THinting h);
    // Where the facts came from ("the report …", "this session's run", "the bits alone").
    const QString& FactsSource() const { return factsSource_; }

signals:
    void FactsReady();

protected:
    // A folder dropped on the browser is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Where it stood and its size are kept for the next browser.
    void closeEvent(QCloseEvent* event) override;

public:

    QComboBox* Filter;
    QLineEdit* Jump;
    QSpinBox* ZoomBox;
    QLabel* Count;
    QLabel* Facts;
    QLabel* Legend;
    QPushButton* EditButton;
    QPushButton* RemoveFixButton; // enabled on a cell fixed by hand
    QPushButton* CompareButton;
    QPushButton* SecondSetButton; // enabled when the font is known
    QLabel* Beside; // the selected cell and, when comparing, its other glyph, at 8x
    QProgressBar* ReportProgress; // busy while the report is read
    BankGrid* Grid;

private:
    // After a fix of cu is saved or removed: the grid, the filter, the facts.
    void ShowFixesChanged(std::uint16_t cu);
    // The facts of cu as its cell now is (fixed by hand or not, its ink),
    // and a report that could not be changed with it said.
    void KeepFactsTrue(std::uint16_t cu, bool fixed, const std::string& reportNote);
    // Reads dir's five banks; false with the failure said in error.
    static bool ReadFolder(const QString& dir, BankSet& banks, QString& error);
    // Shows what is known of the cells: the grid, the filters and the legend.
    void ShowFacts();
    void ShowTitle();
    // The reading of a report, on a thread of its own.
    struct ReportRead;
    std::shared_ptr<ReportRead> reading_;
    QThread* reader_ = nullptr;
    void ApplyFilter();
    void JumpTo();
    void ShowLegend();
    void ShowBeside(std::uint16_t cu);
    bool Matches(int filter, std::uint16_t cu) const;
    int InkOf(std::uint16_t cu) const;

    QString dir_;
    BankSet banks_;
    RunRecord facts_;
    FixSet fixes_; // the folder's fixes file
    QString otherDir_;
    QString otherName_; // what the compared set is called: its folder, or its settings
    std::optional<TFont> font_;                 // what the banks were made with, when known
    std::unique_ptr<QTemporaryDir> secondSet_; // the second set made to compare with
    BankSet other_;              // the compared folder's banks, when comparing
    std::vector<int> differPerBank_;
    QString differText_; // "090: 6763, 091: 5329, ..." 
    QString factsSource_;
    QString fixesNote_; // why the fixes file could not be read, when it could not
    std::vector<char32_t> jis0208_;
    std::vector<UnicodeBlock> blocks_;
};
