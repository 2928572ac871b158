// The font dialog: the standard Qt font chooser with its underline and
// strike-out effects, plus a colour, a font file in place of a family (for
// bitmap fonts fontconfig does not list), and the fallback faces that stand
// in for code units the font lacks; mapped onto a TFont.
#pragma once

#include "graphics/Graphics.h"

#include <QDialog>
#include <QElapsedTimer>

#include <map>
#include <set>
#include <string>

class QComboBox;
class QFontDialog;
class QLabel;
class QListWidget;
class QListView;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QWidget;
class QTabWidget;
class TImage;

// The dialog window itself, open while Execute runs.
class FontDialogWindow : public QDialog {
    Q_OBJECT
public:
    FontDialogWindow(const TFont& initial, QWidget* parent);
    TFont Chosen(const TFont& base) const;
    void SelectFont(const QFont& f);
    void SelectColor(TColor c);
    void SelectHinting(THinting h);
    void SelectLayout(TLayout l);
    QCheckBox* KeepHintingBox() const { return keepHinting_; }
    QCheckBox* UseStrikesBox() const { return useStrikes_; }
    // The one mapping between font names and the chooser's entries (a
    // family, or "Family [Foundry]" where several foundries make one), both
    // ways by the face each resolves to. ChooserEntry: the entry of entries
    // whose face is the one name resolves to; empty when none is.
    // FontNameOf: the name that resolves to an entry's face: the family
    // alone where it does, else the entry; empty for an entry that resolves
    // to no face (the chooser's own default, "Sans Serif").
    static QString ChooserEntry(const TFont& font, const std::string& name,
                                const QStringList& entries);
    static std::string FontNameOf(const TFont& font, const QString& entry);
    // Why the font file path (FILE or FILE:N) cannot be drawn from, in the
    // user's language; empty when it can.
    static QString WhyNotAFont(const QString& path);
    // Set when the chooser's choice stood for no installed face and the
    // previous font was kept: what to tell the user.
    QString KeptNote() const { return keptNote_; }
    QFontDialog* Chooser() const { return chooser_; }
    // The chooser's page and the pages of this program's own choices.
    QTabWidget* Pages() const { return tabs_; }

    // The font file in place of the chooser's family ("FILE" or "FILE:N");
    // empty for the family. Choosing a family in the chooser clears it, and
    // the label says the file is no longer used. The label names the face
    // ("Family Style (file)"), a collection's too.
    void SelectFile(const QString& name);
    QString File() const { return file_; }
    QLabel* FileLabel() const { return fileLabel_; }
    // Where the file dialog starts: the folder of the file chosen last, else
    // the user's fonts folder, else the system's.
    QString FileDialogStart() const;
    // Asks for a font file; for a collection, which of its faces. Empty when
    // the user cancels.
    QString AskForFontFile();
    // The fallback faces, in order: family names and font files.
    void AddFallback(const QString& name);
    QStringList Fallbacks() const;
    // Moves the selected fallback face up (-1) or down (+1) the order.
    void MoveFallback(int step);

    // The ranges drawn from faces of their own, in order (a later one draws
    // the code points it shares with an earlier one).
    void AddRange(const TFontRange& r);
    std::vector<TFontRange> Ranges() const;
    // Opens the range editor on range row (-1: a new range at the end); true
    // when the user confirmed it.
    bool EditRange(int row);
    QListWidget* RangeList() const { return ranges_; }

    // Whether a family's faces are all fixed-width (fontconfig's spacing).
    bool IsFixedWidth(const QString& family) const;
    // Typing on the family list: the family of exactly that name, else the
    // first fixed-width family it begins, is chosen; nothing else changes.
    void PreferFamily(const QString& typed);
    QLabel* SpacingLabel() const { return spacing_; }
    QListView* FamilyList() const { return familyList_; }

    // The chosen file's face drawn as the banks get it; hidden with no file.
    TImage* FileSample() const { return fileSample_; }
    static constexpr int kFileSampleWidth = 420, kFileSampleHeight = 36;

    QPushButton* FileButton() const { return fileButton_; }
    QPushButton* AddFamilyButton() const { return addFamily_; }
    QPushButton* AddFileButton() const { return addFile_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }
    QListWidget* FallbackList() const { return fallbacks_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFontDialog* chooser_;
    QComboBox* colour_;
    QComboBox* hinting_;
    QComboBox* layout_;
    QCheckBox* keepHinting_;
    QCheckBox* useStrikes_;
    QPushButton* fileButton_;
    QLabel* fileLabel_;
    TImage* fileSample_;
    void DrawFileSample();
    QString file_;
    QString familyAtFile_; // the chooser's family when the file was chosen
    QString lastFolder_;   // of the file chosen last
    QListWidget* fallbacks_;
    QPushButton* addFamily_;
    QPushButton* addFile_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QListWidget* ranges_ = nullptr; // made after the file's sample is first drawn
    std::set<std::string> fixed_;    // the fixed-width families
    mutable std::map<QString, bool> faceFixed_; // other names: their face's spacing
    QListView* familyList_ = nullptr; // the chooser's family list
    QTabWidget* tabs_ = nullptr;      // the chooser's page and the pages beside it
    mutable QString keptNote_;
    QString typed_;                   // typed on the list, since the last pause
    QElapsedTimer typedAt_;
    QLabel* spacing_ = nullptr;       // what the chosen family's spacing is
    void ShowSpacing();
    TFont initial_; // what a new range takes its size, layout and hinting from
};

class TFontDialog {
public:
    // Starts as a new TFont: "MS UI Gothic", 12-pixel em, Japanese charset,
    // window-text colour.
    TFont Font;
    // Shows the dialog; true and Font updated when the user confirms.
    bool Execute(QWidget* parent);
    // After Execute: what the user is to be told of the choice (the chooser
    // fell back to its own default and the previous font was kept), or empty.
    QString Note;
};

// The hinting and layout choices, each item's data the enum's value.
void AddHintingChoices(QComboBox* box);
void AddLayoutChoices(QComboBox* box);

// QFont for a TFont on the 96-dpi screen, and back.
QFont ToQFont(const TFont& f);
