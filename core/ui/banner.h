#pragma once

// The shop's banner picture, across the top of the main window and of the category reports:
// the delivered one (the program's title on the shop's teal), or "MainLogo.jpg" from the program
// folder in its place.

#include <QPixmap>

class QLabel;
class QWidget;

namespace Banner {

constexpr int height = 81;

// The delivered picture, `width` pixels wide.
QPixmap delivered(int width);
// "MainLogo.jpg" when it is there and loads, else the delivered picture.
QPixmap shop(int width);
// A strip of the shop's picture for the top of a window: as wide as the window, stretched.
QLabel *strip(QWidget *parent);

} // namespace Banner
