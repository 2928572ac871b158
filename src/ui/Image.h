// Shows a TBitmap through its palette; repaints when told its bitmap changed.
#pragma once

#include "graphics/Graphics.h"

#include <QWidget>

#include <memory>

// A bitmap as Qt's image, through its palette.
QImage ImageOf(const TBitmap& bmp);

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // The picture's bitmap, owned by the image.
    TBitmap* Picture() { return picture_.get(); }
    // Replaces the picture with a copy of bmp.
    void Assign(const TBitmap& bmp);
    // The bitmap was drawn on: show it again.
    void Changed() { update(); }
    // The picture as the screen shows it.
    QImage ToImage() const;
    // A line shown over the picture until there is one to show (no font
    // chosen yet); empty: none.
    void SetPlaceholder(const QString& text) {
        placeholder_ = text;
        update();
    }
    const QString& Placeholder() const { return placeholder_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::unique_ptr<TBitmap> picture_;
    QString placeholder_;
};
