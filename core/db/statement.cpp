#include "core/db/statement.h"

#include <QRegularExpression>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Whether `word` stands at `at` as a whole word (case-free).
bool wordAt(const QString &text, qsizetype at, QLatin1StringView word)
{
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

// The statement for a count or sums over its rows: the rows' order is no use there, and SQLite
// keeps an ORDER BY of a subquery, reading every row in that order, where without one it counts
// from an index. A LIMIT or OFFSET after the order depends on it, so such a text stays whole.
QString withoutOrder(const QString &text)
{
    QString own = withoutTrailingSemicolon(text);
    const auto word = [&own](QLatin1StringView w) {
        return scanTopLevel(own, [&](qsizetype i) { return wordAt(own, i, w); });
    };
    const qsizetype order = word(QLatin1StringView("ORDER"));
    if (order < own.size() && word(QLatin1StringView("LIMIT")) == own.size() &&
        word(QLatin1StringView("OFFSET")) == own.size() &&
        word(QLatin1StringView("FETCH")) == own.size())
        own.truncate(order);
    return own;
}

} // namespace

qsizetype Statement::tailPosition(const QString &text)
{
    return scanTopLevel(text, [&](qsizetype i) {
        for (const auto word : kTailWords) {
            if (wordAt(text, i, word))
                return true;
        }
        return false;
    });
}

bool Statement::hasTopLevelWhere(const QString &text)
{
    return wherePosition(text, tailPosition(text)) >= 0;
}

bool Statement::isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

Statement Statement::withCondition(const QString &condition, const SqlValues &values) const
{
    if (condition.trimmed().isEmpty())
        return *this;
    const QString text = withoutTrailingSemicolon(m_text);
    const qsizetype tail = tailPosition(text);
    const qsizetype where = wherePosition(text, tail);
    QString narrowed;
    if (where >= 0) {
        // The statement's own condition is bracketed so that an OR in it cannot take ours in.
        const qsizetype own = where + 5;
        narrowed = text.left(own) + QStringLiteral(" (") + text.mid(own, tail - own).trimmed() +
                   QStringLiteral(") AND (") + condition + u')';
    } else {
        narrowed = text.left(tail).trimmed() + QStringLiteral(" WHERE ") + condition;
    }
    if (tail < text.size())
        narrowed += u' ' + text.mid(tail);
    SqlValues all = m_values;
    all.append(values);
    return Statement(m_name, narrowed, all);
}

Result<Statement> Statement::orderedBy(const QString &column, bool descending) const
{
    if (!isPlainName(column))
        return fail(QStringLiteral("The column \"%1\" cannot order a list.").arg(column));
    const QString text = QStringLiteral("SELECT * FROM (%1) shop_sorted ORDER BY shop_sorted.%2%3")
                             .arg(withoutTrailingSemicolon(m_text), column,
                                  descending ? QStringLiteral(" DESC") : QString());
    return Statement(m_name + ".sorted", text, m_values);
}

Result<QSqlQuery> Statement::exec(const QSqlDatabase &db) const
{
    return Sql::exec(db, m_name.constData(), m_text, m_values);
}

Result<qlonglong> Statement::count(const QSqlDatabase &db) const
{
    const QByteArray name = m_name + ".count";
    const QString text =
        QStringLiteral("SELECT COUNT(*) FROM (%1) shop_count").arg(withoutOrder(m_text));
    auto counted = Sql::scalar(db, name.constData(), text, m_values);
    if (!counted.ok())
        return fail(counted.error());
    return counted.value().toLongLong();
}

Result<QList<QVariantList>> Statement::page(const QSqlDatabase &db, qlonglong offset,
                                            int limit) const
{
    const QByteArray name = m_name + ".page";
    const QString own = withoutTrailingSemicolon(m_text);
    // A statement with its own LIMIT is paged from outside, so both limits hold.
    const bool limited = scanTopLevel(own, [&](qsizetype i) {
                             return wordAt(own, i, QLatin1StringView("LIMIT"));
                         }) < own.size();
    const QString text = limited ? QStringLiteral("SELECT * FROM (%1) shop_page LIMIT :shop_limit "
                                                  "OFFSET :shop_offset")
                                       .arg(own)
                                 : own + QStringLiteral(" LIMIT :shop_limit OFFSET :shop_offset");
    SqlValues values = m_values;
    values.append({QStringLiteral(":shop_limit"), limit});
    values.append({QStringLiteral(":shop_offset"), offset});
    return Sql::rows(db, name.constData(), text, values);
}

Result<StatementTotals> statementTotals(const QSqlDatabase &db, const Statement &statement,
                                        const QStringList &columns)
{
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString &column : columns) {
        if (!Statement::isPlainName(column))
            return fail(QStringLiteral("The column \"%1\" cannot be summed.").arg(column));
        parts << QStringLiteral("SUM(shop_sums.%1)").arg(column);
    }
    const QString text = QStringLiteral("SELECT %1 FROM (%2) shop_sums")
                             .arg(parts.join(QStringLiteral(", ")), withoutOrder(statement.text()));
    const QByteArray name = statement.name() + ".totals";
    auto row = Sql::rows(db, name.constData(), text, statement.values());
    if (!row.ok())
        return fail(row.error());
    const QVariantList values = row.value().isEmpty() ? QVariantList() : row.value().first();
    StatementTotals totals;
    totals.rows = values.value(0).toLongLong();
    for (qsizetype i = 0; i < columns.size(); ++i)
        totals.sums << Money::fromVariant(values.value(i + 1));
    return totals;
}

Result<QList<Money>> statementSums(const QSqlDatabase &db, const Statement &statement,
                                   const QStringList &columns)
{
    if (columns.isEmpty())
        return QList<Money>();
    auto totals = statementTotals(db, statement, columns);
    if (!totals.ok())
        return fail(totals.error());
    return totals.value().sums;
}
