#include "core/db/sqltext.h"

namespace {

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_';
    return c.isLetterOrNumber();
}

// Whether `word` (upper case ASCII) stands at `at` as a whole word (case-free). Called for every
// top-level character of a statement, so a wrong first letter is turned away first.
bool wordAt(const QString &text, qsizetype at, QLatin1StringView word)
{
    if ((text.at(at).unicode() & ~char16_t(0x20)) != char16_t(word.front().unicode()))
        return false;
    if (at > 0 && isWordChar(text.at(at - 1)))
        return false;
    if (text.size() - at < word.size())
        return false;
    if (QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype end = at + word.size();
    return end >= text.size() || !isWordChar(text.at(end));
}

// Calls `visit(position)` for every character at the top level of the text (outside quotes and
// parentheses); stops when it returns true and gives that position, else the text's size.
template <typename Visit> qsizetype scanTopLevel(const QString &text, Visit visit)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close < 0)
                return text.size();
            i = close;
            continue;
        }
        if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            const qsizetype eol = text.indexOf(u'\n', i);
            if (eol < 0)
                return text.size();
            i = eol;
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            --depth;
            continue;
        }
        if (depth == 0 && visit(i))
            return i;
    }
    return text.size();
}

const QLatin1StringView kTailWords[] = {
    QLatin1StringView("GROUP"), QLatin1StringView("HAVING"), QLatin1StringView("ORDER"),
    QLatin1StringView("LIMIT"), QLatin1StringView("OFFSET"), QLatin1StringView("WINDOW"),
};

} // namespace

namespace SqlText {

qsizetype wherePosition(const QString &text, qsizetype tail)
{
    const qsizetype at = scanTopLevel(
        text, [&](qsizetype i) { return i < tail && wordAt(text, i, QLatin1StringView("WHERE")); });
    return at < tail ? at : -1;
}

QString withoutTrailingSemicolon(const QString &text)
{
    QString t = text.trimmed();
    while (t.endsWith(u';'))
        t = t.chopped(1).trimmed();
    return t;
}

// The rows' order is no use to a count or sums, and SQLite keeps an ORDER BY of a subquery,
// reading every row in that order, where without one it counts from an index. A LIMIT or OFFSET
// after the order depends on it, so such a text stays whole. One pass finds all four words:
// lists are narrowed and reordered on every find.
QString withoutOrder(const QString &text)
{
    QString own = withoutTrailingSemicolon(text);
    qsizetype order = -1;
    bool limited = false;
    scanTopLevel(own, [&](qsizetype i) {
        switch (own.at(i).unicode() & ~char16_t(0x20)) {
        case u'O':
            if (order < 0 && wordAt(own, i, QLatin1StringView("ORDER")))
                order = i;
            else
                limited = wordAt(own, i, QLatin1StringView("OFFSET"));
            break;
        case u'L':
            limited = wordAt(own, i, QLatin1StringView("LIMIT"));
            break;
        case u'F':
            limited = wordAt(own, i, QLatin1StringView("FETCH"));
            break;
        default:
            break;
        }
        return limited;
    });
    if (order >= 0 && !limited)
        own.truncate(order);
    return own;
}

QString withoutOwnOrder(const QString &text)
{
    return withoutOrder(text).trimmed();
}

// NULLs go as the smallest value, so first when the column is read ascending and last when
// descending (SQLite's own order; PostgreSQL is told).
QString direction(bool descending, bool nullable)
{
    QString text = descending ? QStringLiteral(" DESC") : QString();
    if (nullable)
        text += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    return text;
}

qsizetype tailPosition(const QString &text)
{
    return scanTopLevel(text, [&](qsizetype i) {
        for (const auto word : kTailWords) {
            if (wordAt(text, i, word))
                return true;
        }
        return false;
    });
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
        if (!letter && !(i > 0 && u >= u'0' && u <= u'9'))
            return false;
    }
    return true;
}

bool hasTopLevelWord(const QString &text, QLatin1StringView word)
{
    return scanTopLevel(text, [&](qsizetype i) { return wordAt(text, i, word); }) < text.size();
}

} // namespace SqlText
