// Windows no larger than the screen they open on.
#pragma once

#include <QSize>

class QWidget;

// The room a window has on the screen near opens on (the primary screen
// when near is null): the screen's available area less a margin for the
// window's frame.
QSize ScreenRoom(const QWidget* near);

// Resizes w to wanted, no larger than ScreenRoom(near).
void FitToScreen(QWidget* w, QSize wanted, const QWidget* near);
