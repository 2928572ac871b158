// The main window: font choice, preview, size check and the create command.
#pragma once

#include "FontDialog.h"
#include "bank/Bank.h"
#include "format/Format.h"
#include "platform/Graphics.h"

#include <QWidget>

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

private:
    bool UpdatePreview();
    void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit);
    // One bank, drawn with the window's own working objects on this thread.
    // The create command writes all five through WriteFontBanks, which lets a
    // second thread draw each bank too; the bytes are the same.
    bool WriteFontBank(const std::string& fileName, std::uint16_t first, BankOutcome* outcome);
    void SetSizeLabel(const QString& text);

    // A second cell and format, so that a second thread draws glyphs too.
    struct Helper {
        TBitmap Cell;
        CFormat_1bpp Format;
    };
    std::unique_ptr<Helper> helper_;
    std::unique_ptr<Ui::TForm1> ui_;
    std::unique_ptr<TFontDialog> fontDialog_;
};

// The application's main window.
extern TForm1* Form1;
