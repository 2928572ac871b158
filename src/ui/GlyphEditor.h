// The fix editor: one glyph drawn large, painted by hand.
#pragma once

#include "bank/Fixes.h"

#include <QDialog>
#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;

// A glyph drawn large to be fixed by hand: a click sets or clears a pixel,
// and dragging paints every pixel crossed with that pixel's new value, one
// undo step a stroke; by keyboard, the arrows move a cursor over the pad
// (which has the focus) and Space flips its pixel; undo and redo go through
// the changes; "Save" accepts the dialog.
class GlyphEditor : public QDialog {
    Q_OBJECT
public:
    GlyphEditor(std::uint16_t cu, const GlyphRecord& record, QWidget* parent = nullptr);

    // Sets pixel (x, y) (from the top left) to ink or paper, as one change.
    void Set(int x, int y, bool ink);
    // Puts a whole drawing on the pad (one kept from a save that failed), as
    // one change.
    void SetDrawing(const GlyphRecord& record);
    // A stroke of the pointer: begun on pixel (x, y), which flips; each
    // pixel it then crosses takes that pixel's new value; one change.
    void BeginStroke(int x, int y);
    void StrokeTo(int x, int y);
    void EndStroke();
    bool Undo();
    bool Redo();
    bool Ink(int x, int y) const;
    GlyphRecord Record() const { return RecordOfRows(rows_[at_]); }
    bool Changed() const { return rows_[at_] != rows_.front(); }
    // The pixel under a point of the pad, or (-1, -1).
    QPoint PixelAt(QPoint at) const;
    // The pixel the keyboard works on.
    QPoint Cursor() const { return cursor_; }

    // Esc, Cancel and the close box: a changed glyph is asked about first
    // (No keeps the editor open with the drawing).
    void reject() override;
    // Ends the editor without a question (the user was asked already).
    void Discard() { QDialog::reject(); }

    QWidget* Pad;
    QPushButton* UndoButton;
    QPushButton* RedoButton;
    QPushButton* SaveButton;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Update();
    std::vector<std::array<std::uint16_t, kCellSize>> rows_; // every state; at_ the current
    std::size_t at_ = 0;
    // The stroke under way: the value it paints and the pixel it is at.
    std::optional<bool> strokeInk_;
    QPoint strokeAt_;
    bool strokeChanged_ = false;
    QPoint cursor_{0, 0}; // the pixel the arrows and Space work on
};
