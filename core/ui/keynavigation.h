#pragma once

// What lets a window be worked by the keyboard alone where Qt's defaults do not: a command
// button reached by Tab, and the pages of a tab widget turned while one of their grids has the
// focus.

class QPushButton;
class QTabWidget;

// The button is reached by Tab and pressed by Space or Enter, but a click leaves the focus where
// it was (a grid keeps its row under the keys) and it never becomes the dialog's default, so
// Enter in another widget does not press it.
void makeTabCommand(QPushButton &button);

// Ctrl+PgDn and Ctrl+Tab turn to the next page, Ctrl+PgUp and Ctrl+Shift+Tab to the one before,
// wherever the focus is inside `pages` (a grid would take them as its own page keys).
void addPageKeys(QTabWidget &pages);
