/*
 * Edits one glyph as a history of complete drawings: rows_ holds the states and at_ the one shown,
 * so undo and redo only move at_. A new drawing first cuts off what lies after at_, then is
 * appended. The pad is a plain widget whose mouse, key and paint events are handled in
 * eventFilter, which turns them into strokes, single flips or cursor moves. A stroke runs through
 * BeginStroke, StrokeTo and EndStroke and paints on one state. Update then brings the buttons and
 * the pad in line.
 */
#include "GlyphEditor.h"

#include "Texts.h"
#include "bank/Report.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr int kPadPixel = 20; // screen pixels a glyph pixel in the editor

} // namespace

GlyphEditor::GlyphEditor(std::uint16_t cu, const GlyphRecord& record, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Fix: ") + CodeUnitText(cu) +
                   QString::fromStdString(" " + CharacterText(char32_t(cu))));
    // The drawing as given stays at index 0: later cuts keep it, and Changed() compares with it.
    rows_.push_back(RowsOf(record.data()));
    Pad = new QWidget(this);
    // One pixel more than the cells take, for the closing grid line at kCellSize * kPadPixel.
    Pad->setFixedSize(kCellSize * kPadPixel + 1, kCellSize * kPadPixel + 1);
    Pad->installEventFilter(this);
    // The keyboard paints too: the arrows move a cursor over the pad and
    // Space flips its pixel. The pad has the focus first, so that Space
    // paints rather than pressing a button.
    Pad->setFocusPolicy(Qt::StrongFocus);
    Pad->setAccessibleName(tr("The glyph's pixels: arrows move, Space sets or clears"));
    UndoButton = new QPushButton(tr("Undo"), this);
    RedoButton = new QPushButton(tr("Redo"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    SaveButton = buttons->button(QDialogButtonBox::Save);
    SaveButton->setText(tr("&Save")); // reached with Alt+S from the pad
    auto* history = new QHBoxLayout;
    history->addWidget(UndoButton);
    history->addWidget(RedoButton);
    history->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("Click a pixel to set or clear it; drag to paint; or move with the arrows and press "
           "Space"),
        this));
    layout->addWidget(Pad, 0, Qt::AlignHCenter);
    layout->addLayout(history);
    layout->addWidget(buttons);
    connect(UndoButton, &QPushButton::clicked, this, [this] { Undo(); });
    connect(RedoButton, &QPushButton::clicked, this, [this] { Redo(); });
    new QShortcut(QKeySequence::Undo, this, [this] { Undo(); });
    new QShortcut(QKeySequence::Redo, this, [this] { Redo(); });
    // The shortcut does not go through the button, so it checks for itself that there is a change
    // to save.
    new QShortcut(QKeySequence::Save, this, [this] {
        if (SaveButton->isEnabled())
            accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QPushButton* b : {UndoButton, RedoButton, SaveButton,
                           buttons->button(QDialogButtonBox::Cancel)})
        b->setAutoDefault(false); // Return on the pad does not press one
    Pad->setFocus();
    // Needs the pad, the three buttons and the first state, so it comes last; all three buttons
    // start disabled.
    Update();
}

// A row is a 16-bit word with its leftmost pixel in the top bit: x = 3 tests 0x8000 >> 3 = 0x1000.
// A place outside the cell counts as paper.
bool GlyphEditor::Ink(int x, int y) const {
    return x >= 0 && x < kCellSize && y >= 0 && y < kCellSize &&
           (rows_[at_][std::size_t(y)] & (0x8000u >> x));
}

void GlyphEditor::Set(int x, int y, bool ink) {
    if (x < 0 || x >= kCellSize || y < 0 || y >= kCellSize || Ink(x, y) == ink)
        return;
    // A copy, so that the state before stays for Undo. The pixel is known to differ here, so
    // flipping its bit gives the value asked.
    auto next = rows_[at_];
    next[std::size_t(y)] ^= std::uint16_t(0x8000u >> x);
    rows_.resize(at_ + 1); // a change after an undo drops what was undone
    rows_.push_back(next);
    ++at_;
    Update();
}

void GlyphEditor::SetDrawing(const GlyphRecord& record) {
    const auto next = RowsOf(record.data());
    // The same drawing again adds no step and leaves what was undone open to Redo.
    if (next == rows_[at_])
        return;
    rows_.resize(at_ + 1);
    rows_.push_back(next);
    ++at_;
    Update();
}

void GlyphEditor::BeginStroke(int x, int y) {
    if (x < 0 || x >= kCellSize || y < 0 || y >= kCellSize)
        return;
    // One undo step for the whole stroke: a state of its own, painted on.
    rows_.resize(at_ + 1);
    rows_.push_back(rows_[at_]);
    ++at_;
    // Begun on ink the stroke clears, begun on paper it sets, whatever it crosses later. Holding a
    // value also marks a stroke as under way.
    strokeInk_ = !Ink(x, y);
    strokeAt_ = QPoint(x, y);
    strokeChanged_ = false;
    StrokeTo(x, y);
}

void GlyphEditor::StrokeTo(int x, int y) {
    if (!strokeInk_ || x < 0 || x >= kCellSize || y < 0 || y >= kCellSize)
        return;
    // Every pixel on the line from the last one, so a quick drag leaves no gap.
    const int dx = std::abs(x - strokeAt_.x()), dy = -std::abs(y - strokeAt_.y());
    // Bresenham's line, with dy kept negative. From (2, 3) to (5, 4): dx = 3, dy = -1, err = 2,
    // and it paints (2, 3), (3, 3), (4, 4) and (5, 4).
    const int sx = strokeAt_.x() < x ? 1 : -1, sy = strokeAt_.y() < y ? 1 : -1;
    int cx = strokeAt_.x(), cy = strokeAt_.y(), err = dx + dy;
    for (;;) {
        auto& row = rows_[at_][std::size_t(cy)];
        const std::uint16_t bit = std::uint16_t(0x8000u >> cx);
        if (bool(row & bit) != *strokeInk_) {
            row ^= bit;
            strokeChanged_ = true;
        }
        if (cx == x && cy == y)
            break;
        // Both tests use the error from before the step, so x and y can move together, as from (3,
        // 3) to (4, 4) in that line.
        const int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, cx += sx;
        if (e2 <= dx)
            err += dx, cy += sy;
    }
    strokeAt_ = QPoint(x, y);
    Update();
}

void GlyphEditor::EndStroke() {
    if (!strokeInk_)
        return;
    strokeInk_.reset();
    if (!strokeChanged_) { // nothing painted: no step to undo
        rows_.pop_back();
        --at_;
    }
    Update();
}

bool GlyphEditor::Undo() {
    if (at_ == 0)
        return false;
    // The state left behind stays in rows_ for Redo until a new change cuts it off.
    --at_;
    Update();
    return true;
}

bool GlyphEditor::Redo() {
    if (at_ + 1 >= rows_.size())
        return false;
    ++at_;
    Update();
    return true;
}

QPoint GlyphEditor::PixelAt(QPoint at) const {
    // Whole cells of 20: the point (45, 19) gives pixel (2, 0). The closing grid line gives
    // kCellSize and is refused.
    const int x = at.x() / kPadPixel, y = at.y() / kPadPixel;
    return x >= 0 && x < kCellSize && y >= 0 && y < kCellSize ? QPoint(x, y) : QPoint(-1, -1);
}

void GlyphEditor::Update() {
    UndoButton->setEnabled(at_ > 0);
    RedoButton->setEnabled(at_ + 1 < rows_.size());
    // Compared by content: a pixel set and then cleared leaves nothing to save, though both steps
    // can be undone.
    SaveButton->setEnabled(Changed());
    Pad->update();
}

bool GlyphEditor::eventFilter(QObject* watched, QEvent* e) {
    if (watched != Pad)
        return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        const QPoint px = PixelAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (px.x() >= 0)
            BeginStroke(px.x(), px.y());
        return true;
    }
    if (e->type() == QEvent::MouseMove && strokeInk_) {
        // With no pixel under the pointer the stroke waits at its last one; when the pointer is
        // back, a straight line joins the two.
        const QPoint px = PixelAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (px.x() >= 0)
            StrokeTo(px.x(), px.y());
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        EndStroke();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        QPoint to = cursor_;
        if (key == Qt::Key_Left)
            to.rx() -= 1;
        else if (key == Qt::Key_Right)
            to.rx() += 1;
        else if (key == Qt::Key_Up)
            to.ry() -= 1;
        else if (key == Qt::Key_Down)
            to.ry() += 1;
        else if (key == Qt::Key_Space) {
            Set(cursor_.x(), cursor_.y(), !Ink(cursor_.x(), cursor_.y()));
            return true;
        } else {
            // Other keys, such as Escape and Tab, keep their usual meaning in the dialog.
            return QDialog::eventFilter(watched, e);
        }
        cursor_ = QPoint(std::clamp(to.x(), 0, kCellSize - 1), std::clamp(to.y(), 0, kCellSize - 1));
        Pad->update();
        return true;
    }
    if (e->type() == QEvent::Paint) {
        // Painted from the bottom up: ink, grid, quarter lines, cursor. An earlier place for the
        // grid would let the ink cover it.
        QPainter p(Pad);
        p.fillRect(Pad->rect(), Qt::white);
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x)
                if (Ink(x, y))
                    p.fillRect(x * kPadPixel, y * kPadPixel, kPadPixel, kPadPixel, Qt::black);
        p.setPen(QColor(0xC8, 0xC8, 0xC8));
        for (int k = 0; k <= kCellSize; ++k) {
            p.drawLine(k * kPadPixel, 0, k * kPadPixel, kCellSize * kPadPixel);
            p.drawLine(0, k * kPadPixel, kCellSize * kPadPixel, k * kPadPixel);
        }
        p.setPen(QColor(0x80, 0x80, 0xFF)); // the quarters the record is made of
        p.drawLine(8 * kPadPixel, 0, 8 * kPadPixel, kCellSize * kPadPixel);
        p.drawLine(0, 8 * kPadPixel, kCellSize * kPadPixel, 8 * kPadPixel);
        if (Pad->hasFocus()) { // the keyboard's pixel
            // The pen is 2 wide and reaches one pixel to each side, hence the inset: for column 1
            // the frame runs from 21 to 39 and covers 20 to 40, just that cell.
            p.setPen(QPen(QColor(0xE0, 0x40, 0x00), 2));
            p.drawRect(cursor_.x() * kPadPixel + 1, cursor_.y() * kPadPixel + 1, kPadPixel - 2,
                       kPadPixel - 2);
        }
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void GlyphEditor::reject() {
    if (Changed() &&
        QMessageBox::question(this, windowTitle(),
                              tr("This glyph is changed and not saved. Discard the changes?"),
                              QMessageBox::Discard | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Discard)
        return;
    QDialog::reject();
}
