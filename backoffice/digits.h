#pragma once

// Codes made of decimal digits (category ids, variant numbers) are counted as text, so a code
// of any length goes up by one without passing through a machine integer.

#include <QString>

// Whether text is one or more of the digits 0-9 (no sign, no blanks, no other scripts' digits).
bool isDigits(const QString &text);
// The decimal text one above `digits` ("699" gives "700", "999" gives "1000"); the width grows
// only when every digit was 9. `digits` must satisfy isDigits().
QString incrementDigits(const QString &digits);
// Orders digit texts by their value ("10" above "9", "007" equal to "7").
int compareDigits(const QString &a, const QString &b);
