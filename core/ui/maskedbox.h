#pragma once

// A line box with an input mask ("00.000"). Masked text is typed over from the cursor, and a box
// entered by a click keeps the cursor where the click fell (Tab puts it on the first blank): the
// new digits would mix with the old ones, "5.000" typed at the start of "00.000" making 50.000.
// So a masked box selects its whole text whenever the user enters it, by click, Tab or shortcut,
// and what is typed replaces it; a click into the box that has the focus places the cursor.

#include <QString>

class QLineEdit;

void setMaskedInput(QLineEdit &box, const QString &mask);
