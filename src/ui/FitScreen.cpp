#include "FitScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QSize ScreenRoom(const QWidget* near) {
    const QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    // A title bar and borders, which the window's own size leaves out.
    constexpr int kFrameWidth = 32, kFrameHeight = 48;
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 720);
    return available - QSize(kFrameWidth, kFrameHeight);
}

void FitToScreen(QWidget* w, QSize wanted, const QWidget* near) {
    w->resize(wanted.boundedTo(ScreenRoom(near)));
}
