/*
 * Handles decimal digit strings as text: a check that a string is all digits, an increment by one
 * with carry, and a comparison by value that ignores leading zeros.
 */
#include "backoffice/digits.h"

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString incrementDigits(const QString &digits)
{
    QString out = digits;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (out[i] != u'9') {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = u'0';
    }
    return u'1' + out;
}

namespace {

QStringView withoutLeadingZeros(const QString &digits)
{
    qsizetype start = 0;
    // Stops one short of the end so that a text of zeros keeps a single 0: "000" becomes "0".
    while (start + 1 < digits.size() && digits[start] == u'0')
        ++start;
    return QStringView(digits).mid(start);
}

} // namespace

int compareDigits(const QString &a, const QString &b)
{
    const QStringView x = withoutLeadingZeros(a);
    const QStringView y = withoutLeadingZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}
