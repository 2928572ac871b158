/*
 * Reads the view box and the rectangles of the SVG in the program's resources and paints them at
 * seven sizes into one QIcon, which stays empty when the drawing cannot be read.
 */
#include "Icon.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QXmlStreamReader>

namespace {

// A filled square of the icon, in the SVG's own units.
struct Square {
    QRectF Box;
    QColor Fill;
    // Invalid when the rectangle names no stroke colour; it is then drawn without an outline.
    QColor Stroke;
    // A missing rx reads as 0, which gives square corners.
    double Radius = 0;
};

} // namespace

QIcon ProgramIcon() {
    Q_INIT_RESOURCE(icon); // the library's resources, kept by the linker
    QFile file(QStringLiteral(":/glyphsmith.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The icon is squares on a square: its view box and its rects.
    QXmlStreamReader xml(&file);
    QRectF view;
    std::vector<Square> squares;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            // Four numbers parted by single spaces, as in "0 0 32 32"; with another count the view
            // stays empty and no icon is made.
            const QStringList v = a.value(QLatin1String("viewBox")).toString().split(' ');
            if (v.size() == 4)
                view = QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
        } else if (xml.name() == QLatin1String("rect")) {
            squares.push_back({QRectF(a.value(QLatin1String("x")).toDouble(),
                                      a.value(QLatin1String("y")).toDouble(),
                                      a.value(QLatin1String("width")).toDouble(),
                                      a.value(QLatin1String("height")).toDouble()),
                               QColor(a.value(QLatin1String("fill")).toString()),
                               QColor(a.value(QLatin1String("stroke")).toString()),
                               a.value(QLatin1String("rx")).toDouble()});
        }
    }
    // An empty view would make the scale below divide by zero.
    if (view.isEmpty() || squares.empty())
        return {};
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, size >= 48);
        // The translation acts on the points first, then the scale: with a view of "10 10 32 32"
        // at size 64, (42, 42) moves to (32, 32) and lands on (64, 64).
        p.scale(size / view.width(), size / view.height());
        p.translate(-view.topLeft());
        for (const Square& s : squares) {
            p.setPen(s.Stroke.isValid() ? QPen(s.Stroke, 0.5) : QPen(Qt::NoPen));
            p.setBrush(s.Fill);
            if (s.Radius > 0)
                p.drawRoundedRect(s.Box, s.Radius, s.Radius);
            else
                p.drawRect(s.Box);
        }
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
