// The bank browser's grid: every cell of a folder of banks, sixteen a row,
// tinted by what drew it, with the marks of its facts.
#pragma once

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "bank/Report.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The grid: the cells shown, sixteen a row, each row labelled with the code
// unit of its first cell where its cells are consecutive, else with its
// place in the view.
class BankGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BankGrid(QWidget* parent = nullptr);

    void SetBanks(const BankSet* banks, const RunRecord* facts, const FixSet* fixes);
    // What a cell's tooltip says of it (its owner's words for its facts).
    void SetTip(std::function<QString(std::uint16_t cu)> tip) { tip_ = std::move(tip); }
    // The code units shown, in order.
    void SetShown(std::vector<std::uint16_t> shown);
    const std::vector<std::uint16_t>& Shown() const { return shown_; }
    void SetZoom(int zoom); // 1 to 8 screen pixels a glyph pixel
    int Zoom() const { return zoom_; }
    // Selects cu and scrolls to it; false when it is not shown.
    bool Select(std::uint16_t cu);
    std::optional<std::uint16_t> Selected() const { return selected_; }
    // The code unit under a point of the viewport.
    std::optional<std::uint16_t> CodeUnitAt(QPoint at) const;
    // What drew a cell, as its background shows it.
    enum class SourceKind { Unknown, Blank, Font, Range, Fallback };
    SourceKind KindOf(std::uint16_t cu) const;
    static QColor KindTint(SourceKind k);
    // The background of a cell: by the kind of face that drew it, white for
    // blank, grey where nothing is known.
    QColor TintOf(std::uint16_t cu) const;
    // The label of row row of the view.
    QString RowLabel(int row) const;

signals:
    void selectedChanged(int cu);
    void hovered(int cu);
    void activated(int cu); // a double click, or Return

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    // Arrows, Page Up and Down, Home and End move the selection; Return
    // activates it, as a double click does.
    void keyPressEvent(QKeyEvent*) override;
    bool viewportEvent(QEvent*) override;

private:
    int Pitch() const { return kCellSize * zoom_ + 1; }
    int LabelWidth() const;
    int Rows() const { return int((shown_.size() + 15) / 16); }
    void UpdateScroll();
    // A cell's marks: clipped, lost stroke, repaired, not rendered.
    void DrawMarks(QPainter& p, const QRect& cell, const GlyphFacts& f);

    const BankSet* banks_ = nullptr;
    const RunRecord* facts_ = nullptr;
    const FixSet* fixes_ = nullptr;
    std::vector<std::uint16_t> shown_;
    std::vector<int> indexOf_; // code unit -> place in shown_, -1
    int zoom_ = 2;
    std::optional<std::uint16_t> selected_;
    std::function<QString(std::uint16_t)> tip_;
};
