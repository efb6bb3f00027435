#pragma once

// Reading and writing the SQL text of the statements the program itself writes: where a
// statement's top-level clauses stand (outside quotes, parentheses and comments), its text
// without its order, and the pieces of an ORDER BY. Not a parser of arbitrary SQL: the texts come
// from the program, never from a user.

#include <QLatin1StringView>
#include <QString>

namespace SqlText {

// Where the text's top-level WHERE clause ends and the tail (GROUP BY / HAVING / ORDER BY /
// LIMIT) begins: a condition added to the statement goes here.
qsizetype tailPosition(const QString &text);
// Where the top-level WHERE before `tail` stands; -1 when there is none.
qsizetype wherePosition(const QString &text, qsizetype tail);
// Whether the word (upper case ASCII) stands at the top level of the text, as a whole word.
bool hasTopLevelWord(const QString &text, QLatin1StringView word);
// A plain column name: a letter or "_", then letters, digits or "_".
bool isPlainName(const QString &name);
QString withoutTrailingSemicolon(const QString &text);
// The statement for a count or sums over its rows: without a closing top-level ORDER BY (one
// that a LIMIT, OFFSET or FETCH follows stays: it picks rows).
QString withoutOrder(const QString &text);
// The same, trimmed.
QString withoutOwnOrder(const QString &text);
// The direction of one ORDER BY column, with where its NULLs go when it may hold them.
QString direction(bool descending, bool nullable);

} // namespace SqlText
