// The font dialog: the standard Qt font chooser with its underline and
// strike-out effects, plus a colour, mapped onto a TFont.
#pragma once

#include "platform/Graphics.h"

#include <QDialog>

class QComboBox;
class QFontDialog;
class QWidget;

// The dialog window itself, open while Execute runs.
class FontDialogWindow : public QDialog {
    Q_OBJECT
public:
    FontDialogWindow(const TFont& initial, QWidget* parent);
    TFont Chosen(const TFont& base) const;
    void SelectFont(const QFont& f);
    void SelectColor(TColor c);
    QFontDialog* Chooser() const { return chooser_; }

private:
    QFontDialog* chooser_;
    QComboBox* colour_;
};

class TFontDialog {
public:
    // Starts as a new TFont: "MS UI Gothic", 12-pixel em, Japanese charset,
    // window-text colour.
    TFont Font;
    // Shows the dialog; true and Font updated when the user confirms.
    bool Execute(QWidget* parent);
};

// QFont for a TFont on the 96-dpi screen, and back.
QFont ToQFont(const TFont& f);
