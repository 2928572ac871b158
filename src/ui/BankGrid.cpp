/*
 * Draws a chosen list of code units as glyph cells, sixteen to a row, and turns mouse and keyboard
 * input into a selection. SetBanks supplies borrowed data and SetShown the list; shown_ maps
 * position to code unit and indexOf_ maps back, with -1 for a cell not in the view, so the two are
 * rebuilt together. Painting, hit testing and the keys work in positions and translate through
 * these maps. Clicks and movement keys go through Select, which scrolls the cell into view and
 * emits selectedChanged; double click and Enter also emit activated.
 */
#include "BankGrid.h"

#include "Texts.h"
#include "text/Text.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

BankGrid::BankGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus); // the arrows move the selection
    // Without tracking, move events would come only while a button is held, and hovered would not
    // follow a free pointer.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setMinimumSize(16 * (kCellSize * 2 + 1) + 80, 200);
}

// Only the pointers are kept, so the objects must outlive their use here. Any may be null: no
// banks leaves the background alone, no facts gives the grey tint and no marks, no fixes gives no
// frames.
void BankGrid::SetBanks(const BankSet* banks, const RunRecord* facts, const FixSet* fixes) {
    banks_ = banks;
    facts_ = facts;
    fixes_ = fixes;
    viewport()->update();
}

void BankGrid::SetShown(std::vector<std::uint16_t> shown) {
    shown_ = std::move(shown);
    // Every entry is reset first, so cells of the previous view do not keep stale positions.
    indexOf_.assign(kCodeUnits, -1);
    for (std::size_t i = 0; i < shown_.size(); ++i)
        indexOf_[shown_[i]] = int(i);
    // A selection that the new view leaves out is dropped without a signal; one still shown is
    // kept, though the view goes back to the top.
    if (selected_ && indexOf_[*selected_] < 0)
        selected_.reset();
    UpdateScroll();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void BankGrid::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, 1, 8);
    // The ranges must be updated before Select scrolls: a scroll bar clamps its value to its
    // range, and after zooming in the old range could be too short to reach the cell. Select emits
    // selectedChanged again here, though the cell is the same.
    UpdateScroll();
    if (selected_)
        Select(*selected_);
    viewport()->update();
}

int BankGrid::LabelWidth() const {
    return fontMetrics().horizontalAdvance(QStringLiteral("U+0000")) + 12;
}

void BankGrid::UpdateScroll() {
    const int height = Rows() * Pitch() + 1;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(Pitch());
    const int width = LabelWidth() + 16 * Pitch() + 1;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// The scroll ranges depend on the viewport's size, so they are worked out again at each resize.
void BankGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScroll();
}

// Fails, leaving the selection as it was, when cu is not in the view or SetShown has not been
// called yet.
bool BankGrid::Select(std::uint16_t cu) {
    if (cu >= kCodeUnits || indexOf_.empty() || indexOf_[cu] < 0)
        return false;
    selected_ = cu;
    const int row = indexOf_[cu] / 16;
    const int top = row * Pitch();
    QScrollBar* v = verticalScrollBar();
    // Scrolls only when the row is not wholly visible, and then puts it a third of the way down.
    // With a viewport 300 high and a row at 1000, the bar goes to 900.
    if (top < v->value() || top + Pitch() > v->value() + viewport()->height())
        v->setValue(std::max(0, top - viewport()->height() / 3));
    viewport()->update();
    emit selectedChanged(cu);
    return true;
}

QString BankGrid::RowLabel(int row) const {
    const std::size_t first = std::size_t(row) * 16;
    // The last row may be short: with 40 cells, row 2 runs from 32 to 39. The row must hold at
    // least one cell.
    const std::size_t last = std::min(shown_.size(), first + 16) - 1;
    // A row of consecutive code units is labelled by its first; a row of a
    // filtered view, whose cells are not, by its place in the view: each
    // cell's code unit is in its facts.
    if (std::size_t(shown_[last] - shown_[first]) == last - first)
        return CodeUnitText(shown_[first]);
    return QStringLiteral("#%1").arg(first + 1);
}

std::optional<std::uint16_t> BankGrid::CodeUnitAt(QPoint at) const {
    const int x = at.x() + horizontalScrollBar()->value() - LabelWidth();
    const int y = at.y() + verticalScrollBar()->value();
    // The right edge is checked because a column of 16 or more would otherwise count as a cell of
    // a later row. Row 2, column 3 gives position 35.
    if (x < 0 || y < 0 || x >= 16 * Pitch())
        return std::nullopt;
    const std::size_t i = std::size_t(y / Pitch()) * 16 + std::size_t(x / Pitch());
    if (i >= shown_.size())
        return std::nullopt;
    return shown_[i];
}

BankGrid::SourceKind BankGrid::KindOf(std::uint16_t cu) const {
    // The other fields of the facts are read only when they are known and the cell was written; a
    // negative face then means that nothing drew it.
    if (!facts_ || !facts_->Known || !facts_->written[cu])
        return SourceKind::Unknown;
    const int face = facts_->face[cu];
    if (face < 0)
        return SourceKind::Blank;
    // The record names each face by what it is: "font: ", "range ", "fallback: ".
    const std::string& name = facts_->faces[std::size_t(face)];
    if (name.rfind("range ", 0) == 0)
        return SourceKind::Range;
    if (name.rfind("fallback: ", 0) == 0)
        return SourceKind::Fallback;
    // Any name without the two prefixes above counts as the font.
    return SourceKind::Font;
}

QColor BankGrid::KindTint(SourceKind k) {
    // Three pale tints far apart (blue, green, orange), white for a blank
    // cell and grey where nothing is known; which face it was is in the
    // cell's facts.
    switch (k) {
    case SourceKind::Font:
        return {0xD6, 0xE8, 0xFF};
    case SourceKind::Range:
        return {0xCF, 0xF2, 0xC4};
    case SourceKind::Fallback:
        return {0xFF, 0xDD, 0xB0};
    case SourceKind::Blank:
        return Qt::white;
    case SourceKind::Unknown:
        break;
    }
    return {0xF4, 0xF4, 0xF4};
}

QColor BankGrid::TintOf(std::uint16_t cu) const {
    return KindTint(KindOf(cu));
}

void BankGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    if (!banks_ || banks_->size() != kBankTable.size())
        return;
    const int pitch = Pitch(), label = LabelWidth();
    const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
    // Only rows that touch the viewport are drawn, partly visible ones included. With no rows
    // lastRow is -1 and the loop does not run.
    const int firstRow = dy / pitch, lastRow = std::min(Rows() - 1, (dy + viewport()->height()) / pitch);
    const QColor ink(Qt::black), grid(0xC8, 0xC8, 0xC8);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y0 = row * pitch - dy;
        p.setPen(palette().text().color());
        p.drawText(QRect(2 - dx, y0, label - 6, pitch), Qt::AlignRight | Qt::AlignVCenter,
                   RowLabel(row));
        for (int col = 0; col < 16; ++col) {
            const std::size_t i = std::size_t(row) * 16 + std::size_t(col);
            if (i >= shown_.size())
                break;
            const std::uint16_t cu = shown_[i];
            // The cell starts one pixel in and is one less than the pitch, which leaves a line
            // free at its top and left for the grid.
            const QRect cell(label + col * pitch - dx + 1, y0 + 1, pitch - 1, pitch - 1);
            p.fillRect(cell, TintOf(cu));
            const auto pixels = RowsOf(RecordOf(*banks_, cu));
            // Bit 15 is the leftmost pixel, and each set bit becomes a square of zoom_ pixels. An
            // empty row ends its inner loop at once.
            for (int y = 0; y < kCellSize; ++y)
                for (int x = 0; pixels[std::size_t(y)] && x < kCellSize; ++x)
                    if (pixels[std::size_t(y)] & (0x8000u >> x))
                        p.fillRect(cell.x() + x * zoom_, cell.y() + y * zoom_, zoom_, zoom_, ink);
            if (facts_ && facts_->Known && facts_->written[cu])
                DrawMarks(p, cell, facts_->notes[cu]);
            if (fixes_ && fixes_->count(cu)) {
                // Fixed by hand: a blue frame, two pixels wide.
                p.setPen(QPen(QColor(0x20, 0x40, 0xE0), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(1, 1, -1, -1));
            }
            // Drawn last, so that the selection stays visible over the marks and the blue frame.
            if (selected_ && *selected_ == cu) {
                p.setPen(QPen(palette().highlight().color(), 2));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        p.setPen(grid);
        p.drawLine(label - dx, y0, label + 16 * pitch - dx, y0);
    }
}

void BankGrid::DrawMarks(QPainter& p, const QRect& cell, const GlyphFacts& f) {
    // Each fault its own shape in its own place: clipped a red corner at the
    // top right, a lost stroke a red dot and a mended one a green diamond at
    // the bottom left, a glyph not rendered a red cross.
    const int s = std::max(4, Pitch() / 4);
    p.setPen(Qt::NoPen);
    if (f.Clipped) {
        const QPoint corner = cell.topRight();
        const QPoint tri[3] = {corner, corner - QPoint(s, 0), corner + QPoint(0, s)};
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawPolygon(tri, 3);
    }
    const QPoint foot = cell.bottomLeft() + QPoint(s / 2 + 1, -s / 2 - 1);
    // A lost stroke takes precedence over a repair, as both marks use the same place.
    if (f.LostStroke) {
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawEllipse(foot, s / 2, s / 2);
    } else if (f.Repaired) {
        const QPoint diamond[4] = {foot + QPoint(0, -s / 2), foot + QPoint(s / 2, 0),
                                   foot + QPoint(0, s / 2), foot + QPoint(-s / 2, 0)};
        p.setBrush(QColor(0x20, 0xA0, 0x40));
        p.drawPolygon(diamond, 4);
    }
    if (f.NotRendered) {
        p.setPen(QPen(QColor(0xE0, 0x20, 0x20), 2));
        p.drawLine(cell.topLeft() + QPoint(3, 3), cell.bottomRight() - QPoint(3, 3));
        p.drawLine(cell.topRight() + QPoint(-3, 3), cell.bottomLeft() + QPoint(3, -3));
    }
    // The brush is cleared for the caller, whose selection frame would otherwise be filled and
    // hide the glyph.
    p.setBrush(Qt::NoBrush);
}

void BankGrid::mousePressEvent(QMouseEvent* e) {
    if (const auto cu = CodeUnitAt(e->position().toPoint()))
        Select(*cu);
}

void BankGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    // Select runs first, so selectedChanged is emitted before activated.
    if (const auto cu = CodeUnitAt(e->position().toPoint()); cu && Select(*cu))
        emit activated(*cu);
}

void BankGrid::keyPressEvent(QKeyEvent* e) {
    if (shown_.empty())
        return QAbstractScrollArea::keyPressEvent(e);
    const int last = int(shown_.size()) - 1;
    const int at = selected_ && indexOf_[*selected_] >= 0 ? indexOf_[*selected_] : -1;
    // A page is the whole rows that fit, at least one, so the key still moves when the viewport is
    // lower than a row.
    const int page = 16 * std::max(1, viewport()->height() / Pitch());
    int to = at;
    // Targets may fall outside the view, as the clamp at the end brings them back. With 40 cells,
    // Down from 30 aims at 46 and lands on 39; Up from 5 lands on 0.
    switch (e->key()) {
    case Qt::Key_Left: to = at - 1; break;
    case Qt::Key_Right: to = at + 1; break;
    case Qt::Key_Up: to = at - 16; break;
    case Qt::Key_Down: to = at < 0 ? 0 : at + 16; break;
    case Qt::Key_PageUp: to = at - page; break;
    case Qt::Key_PageDown: to = at < 0 ? 0 : at + page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_)
            emit activated(*selected_);
        return;
    default:
        return QAbstractScrollArea::keyPressEvent(e);
    }
    // Nothing selected yet: the first cell; past either end: the end.
    Select(shown_[std::size_t(std::clamp(at < 0 ? 0 : to, 0, last))]);
}

void BankGrid::mouseMoveEvent(QMouseEvent* e) {
    if (const auto cu = CodeUnitAt(e->position().toPoint()))
        emit hovered(*cu);
}

bool BankGrid::viewportEvent(QEvent* e) {
    // Tooltips are asked for as the pointer rests, so the text is made for one cell at a time. The
    // event is consumed even when no text is shown.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (const auto cu = CodeUnitAt(help->pos())) {
            if (tip_)
                QToolTip::showText(help->globalPos(), tip_(*cu), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

