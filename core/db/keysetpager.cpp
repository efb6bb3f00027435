#include "core/db/keysetpager.h"

#include "core/db/dialect.h"
#include "core/db/sqltext.h"

#include <algorithm>

namespace {

// One read of a unique order from a boundary: the values its condition binds, each under a name
// of its own.
struct Seek
{
    SqlValues values;
    int next = 0;

    QString bind(const QVariant &value)
    {
        QString name = QStringLiteral(":shop_s%1").arg(next++);
        values.append({name, value});
        return name;
    }
};

// Rows strictly after `boundary` in `columns` read in the given directions, NULL as the smallest
// value. `columns` are what the seek compares for each order column: the result's columns after a
// qualifier, or the expressions of a statement read at its own level. With no NULL in reach and one
// direction, a row value compares the whole order, which both engines read as one index seek;
// otherwise the comparison is spelt out column by column.
bool seeksByRowValue(const QList<bool> &descending, const QList<bool> &nullable,
                     const QVariantList &boundary, qsizetype from)
{
    bool plain = true;
    for (qsizetype i = from; i < descending.size(); ++i) {
        if (nullable.at(i) || boundary.value(i).isNull() || descending.at(i) != descending.at(from))
            plain = false;
    }
    return plain;
}

QString rowValueSeek(const QStringList &columns, const QList<bool> &descending,
                     const QVariantList &boundary, qsizetype from, Seek &seek)
{
    const auto name = [&](qsizetype i) {
        return columns.at(i);
    };
    QStringList names;
    QStringList values;
    for (qsizetype i = from; i < columns.size(); ++i) {
        names << name(i);
        values << seek.bind(boundary.at(i));
    }
    const QString op = descending.at(from) ? QStringLiteral(" < ") : QStringLiteral(" > ");
    if (names.size() == 1)
        return names.first() + op + values.first();
    // A leading bound on the first column lets every engine start the index range there.
    const QString lead = name(from) +
                         (descending.at(from) ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) +
                         seek.bind(boundary.at(from));
    return lead + QStringLiteral(" AND (") + names.join(QStringLiteral(", ")) + u')' + op + u'(' +
           values.join(QStringLiteral(", ")) + u')';
}

QString seekCondition(const QStringList &columns, const QList<bool> &descending,
                      const QList<bool> &nullable, const QVariantList &boundary, qsizetype from,
                      Seek &seek)
{
    if (seeksByRowValue(descending, nullable, boundary, from))
        return rowValueSeek(columns, descending, boundary, from, seek);
    const auto name = [&](qsizetype i) {
        return columns.at(i);
    };
    QString lead;
    if (!boundary.value(from).isNull() && (!descending.at(from) || !nullable.at(from)))
        lead = name(from) +
               (descending.at(from) ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) +
               seek.bind(boundary.at(from)) + QStringLiteral(" AND ");
    // after(i) = greater(i) OR (equal(i) AND after(i + 1)), the last column strictly greater.
    QString after;
    for (qsizetype i = columns.size() - 1; i >= from; --i) {
        const QVariant value = boundary.value(i);
        const bool down = descending.at(i);
        QString greater;
        QString equal;
        if (value.isNull()) {
            greater = down ? QStringLiteral("1 = 0") : name(i) + QStringLiteral(" IS NOT NULL");
            equal = name(i) + QStringLiteral(" IS NULL");
        } else {
            const QString bound = seek.bind(value);
            greater = name(i) + (down ? QStringLiteral(" < ") : QStringLiteral(" > ")) + bound;
            if (down && nullable.at(i))
                greater =
                    u'(' + greater + QStringLiteral(" OR ") + name(i) + QStringLiteral(" IS NULL)");
            equal = name(i) + QStringLiteral(" = ") + seek.bind(value);
        }
        after = after.isEmpty() ? greater
                                : u'(' + greater + QStringLiteral(" OR (") + equal +
                                      QStringLiteral(" AND ") + after + QStringLiteral("))");
    }
    return lead + u'(' + after + u')';
}

// The order's columns as a seek or an order names them: after `qualifier` and a dot.
QStringList qualified(const QList<OrderColumn> &columns, const QString &qualifier)
{
    QStringList names;
    for (const OrderColumn &c : columns)
        names << qualifier + u'.' + c.column;
    return names;
}

// A nullable first column is read as two runs, its NULLs and the rest, so that each run is in the
// order of a plain index on it (PostgreSQL's indexes keep NULLs last).
enum class Run
{
    Whole, // the first column is not nullable: no split
    Nulls,
    Rest,
};

QList<Run> runsOf(const OrderColumn &first, bool forward)
{
    if (!first.nullable)
        return {Run::Whole};
    // Read ascending, the NULLs come first; read descending, last.
    const bool descending = first.descending != !forward;
    return descending ? QList<Run>{Run::Rest, Run::Nulls} : QList<Run>{Run::Nulls, Run::Rest};
}

// How one run is read: in which direction, and whether from the boundary (the first run read).
struct RunRead
{
    Run run;
    bool forward;
    bool fromBoundary;
};

// What a run is read from: a text whose rows are read from outside, or one that takes the run's
// conditions, order and limit at its own level on `ownLevel`, its expressions for the order's
// columns (Statement::readAtOwnLevel()).
struct RunSource
{
    QString text;
    QStringList ownLevel;
};

// Only on SQLite, which cannot flatten a grouping read from outside and so groups the whole period
// and sorts it again. PostgreSQL reads the wrapped form well, and with the limit at the grouping's
// level it may walk the grouping's index and filter the dates, which for one day of a long history
// takes a second where the wrapped read takes milliseconds.
RunSource sourceOf(const QSqlDatabase &db, const Statement &statement)
{
    if (!Dialect::of(db).isSqlite() || statement.ownLevel().isEmpty() ||
        statement.ownLevelColumns().size() != statement.order().columns().size())
        return {statement.body(), {}};
    return {statement.ownLevel(), statement.ownLevelColumns()};
}

// The statement that reads one run of `inner`'s rows in the order of `columns`, its values bound
// into `seek`; at most `limit` rows (a placeholder bound by the caller, or a number). `extra`, when
// given, is one more result column after the rows' own.
QString runSelect(const RunSource &inner, const QList<OrderColumn> &columns, const RunRead &read,
                  const QVariantList &boundary, const QString &limit, Seek &seek,
                  const QString &extra = {})
{
    const bool own = !inner.ownLevel.isEmpty() && extra.isEmpty();
    const QStringList names = own ? inner.ownLevel : qualified(columns, QStringLiteral("shop_l"));
    const qsizetype from = read.run == Run::Nulls ? 1 : 0;
    QList<bool> descending;
    QList<bool> nullable;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        descending << (columns.at(i).descending != !read.forward);
        nullable << (columns.at(i).nullable && !(i == 0 && read.run == Run::Rest));
    }
    QStringList conditions;
    if (read.run == Run::Nulls)
        conditions << names.first() + QStringLiteral(" IS NULL");
    else if (read.run == Run::Rest)
        conditions << names.first() + QStringLiteral(" IS NOT NULL");
    if (read.fromBoundary && from < columns.size())
        conditions << seekCondition(names, descending, nullable, boundary, from, seek);
    QStringList order;
    for (qsizetype i = from; i < columns.size(); ++i)
        order << names.at(i) + SqlText::direction(descending.at(i), nullable.at(i));
    const QString condition = conditions.join(QStringLiteral(" AND "));
    QString text;
    if (own) {
        // The conditions are on what the text groups by, so they go before its GROUP BY.
        text = Statement(QByteArray(), SqlText::withoutOrder(inner.text))
                   .withCondition(condition)
                   .body();
    } else {
        text = extra.isEmpty()
                   ? QStringLiteral("SELECT shop_l.* FROM (%1) shop_l").arg(inner.text)
                   : QStringLiteral("SELECT shop_l.*, %1 FROM (%2) shop_l").arg(extra, inner.text);
        if (!condition.isEmpty())
            text += QStringLiteral(" WHERE ") + condition;
    }
    text += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) +
            QStringLiteral(" LIMIT ") + limit;
    return text;
}

// Where a read from `boundary` begins among the runs: the run that holds the boundary.
qsizetype startRun(const QList<OrderColumn> &columns, const QVariantList &boundary, bool forward)
{
    const OrderColumn &first = columns.first();
    const QList<Run> runs = runsOf(first, forward);
    qsizetype start = 0;
    if (!boundary.isEmpty() && first.nullable) {
        const Run boundaryRun = boundary.value(0).isNull() ? Run::Nulls : Run::Rest;
        while (start < runs.size() && runs.at(start) != boundaryRun)
            ++start;
    }
    return start;
}

} // namespace

Result<SqlRows> KeysetPager::readRuns(const QSqlDatabase &db, const QVariantList &boundary,
                                      bool forward, qsizetype firstRun, int limit) const
{
    const QList<OrderColumn> columns = m_statement.order().columns();
    const QList<Run> runs = runsOf(columns.first(), forward);
    const qsizetype start = startRun(columns, boundary, forward);
    const QByteArray name = m_statement.name() + (forward ? ".next" : ".previous");
    SqlRows rows;
    for (qsizetype r = start + firstRun; r < runs.size() && rows.size() < limit; ++r) {
        Seek seek;
        seek.values = m_statement.values();
        const RunRead read{runs.at(r), forward, r == start && !boundary.isEmpty()};
        const QString text = runSelect(sourceOf(db, m_statement), columns, read, boundary,
                                       QStringLiteral(":shop_limit"), seek);
        seek.values.append({QStringLiteral(":shop_limit"), limit - int(rows.size())});
        auto got = Sql::heldRows(db, name.constData(), text, seek.values, m_statement.planning());
        if (!got.ok())
            return fail(got);
        rows.append(std::move(got.value()));
    }
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

Result<SqlRows> KeysetPager::rowsFrom(const QSqlDatabase &db, const QVariantList &boundary,
                                      bool forward, int limit) const
{
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    return readRuns(db, boundary, forward, 0, limit);
}

Result<KeysetPager::Around> KeysetPager::rowsAround(const QSqlDatabase &db,
                                                    const QVariantList &boundary, int before,
                                                    int after) const
{
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    if (boundary.isEmpty())
        return fail(QStringLiteral("The list \"%1\" was asked for the rows around no row.")
                        .arg(QString::fromUtf8(m_statement.name())));
    // SQLite runs in the process: its two seeks cost less than sorting their rows together.
    if (Dialect::of(db).isSqlite()) {
        Around around;
        auto earlier = readRuns(db, boundary, false, 0, before);
        if (!earlier.ok())
            return fail(earlier);
        auto later = readRuns(db, boundary, true, 0, after);
        if (!later.ok())
            return fail(later);
        around.before = std::move(earlier.value());
        around.after = std::move(later.value());
        return around;
    }
    // On a server, one round trip: both sides in one statement, each the seek rowsFrom() makes
    // for the run that holds the boundary, the whole in the list's order with the side each row
    // came from. The two sizes are written into the text: PostgreSQL plans a bound LIMIT for a
    // tenth of the rows, so it would plan the statement afresh on every run instead of keeping
    // one plan. They are the caller's constants, not data, and each pair makes one prepared
    // statement.
    const QList<OrderColumn> columns = m_statement.order().columns();
    const QList<Run> back = runsOf(columns.first(), false);
    const QList<Run> on = runsOf(columns.first(), true);
    const qsizetype backStart = startRun(columns, boundary, false);
    const qsizetype onStart = startRun(columns, boundary, true);
    Seek seek;
    seek.values = m_statement.values();
    const QString earlier =
        runSelect(sourceOf(db, m_statement), columns, RunRead{back.at(backStart), false, true},
                  boundary, QString::number(before), seek);
    const QString later =
        runSelect(sourceOf(db, m_statement), columns, RunRead{on.at(onStart), true, true}, boundary,
                  QString::number(after), seek);
    const QString text =
        QStringLiteral("SELECT shop_u.* FROM (SELECT shop_a.*, 0 AS shop_side FROM (%1) shop_a "
                       "UNION ALL SELECT shop_b.*, 1 AS shop_side FROM (%2) shop_b) shop_u "
                       "ORDER BY shop_u.shop_side, %3")
            .arg(earlier, later, m_statement.orderClause(QStringLiteral("shop_u"), true, 0));
    const QByteArray name = m_statement.name() + ".around";
    auto read = Sql::heldRows(db, name.constData(), text, seek.values, m_statement.planning());
    if (!read.ok())
        return fail(read);
    Around around;
    for (SqlRow &row : read.value()) {
        const bool ahead = row.value(row.size() - 1).toInt() == 1;
        row.dropLast();
        (ahead ? around.after : around.before).append(std::move(row));
    }
    // A side that ran out of its run goes on into the next (the NULLs of a nullable first
    // column), from that run's start.
    if (around.before.size() < before && backStart + 1 < back.size()) {
        auto more = readRuns(db, boundary, false, 1, before - int(around.before.size()));
        if (!more.ok())
            return fail(more);
        around.before = more.value() + around.before;
    }
    if (around.after.size() < after && onStart + 1 < on.size()) {
        auto more = readRuns(db, boundary, true, 1, after - int(around.after.size()));
        if (!more.ok())
            return fail(more);
        around.after.append(more.value());
    }
    return around;
}

Result<KeysetPager::Following> KeysetPager::rowsFollowing(const QSqlDatabase &db,
                                                          const QVariantList &boundary, int before,
                                                          int after) const
{
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    if (boundary.isEmpty())
        return fail(QStringLiteral("The list \"%1\" was asked for the rows after no row.")
                        .arg(QString::fromUtf8(m_statement.name())));
    // The rows after are the seek rowsFrom() makes, in the order its index gives them; the rows
    // before are only counted, in a column of their own that the database works out once. With
    // no row after there is no count, but then the caller knows the row's place from the end.
    // The two sizes are written into the text, as in rowsAround().
    const QList<OrderColumn> columns = m_statement.order().columns();
    const QList<Run> back = runsOf(columns.first(), false);
    const QList<Run> on = runsOf(columns.first(), true);
    const qsizetype backStart = startRun(columns, boundary, false);
    const qsizetype onStart = startRun(columns, boundary, true);
    Seek seek;
    seek.values = m_statement.values();
    const QString earlier =
        runSelect(sourceOf(db, m_statement), columns, RunRead{back.at(backStart), false, true},
                  boundary, QString::number(before), seek);
    const QString count =
        QStringLiteral("(SELECT count(*) FROM (%1) shop_c) AS shop_before").arg(earlier);
    const QString text =
        runSelect(sourceOf(db, m_statement), columns, RunRead{on.at(onStart), true, true}, boundary,
                  QString::number(after), seek, count);
    const QByteArray name = m_statement.name() + ".following";
    auto read = Sql::heldRows(db, name.constData(), text, seek.values, m_statement.planning());
    if (!read.ok())
        return fail(read);
    Following following;
    following.rows = std::move(read.value());
    const bool counted = !following.rows.isEmpty();
    if (counted)
        following.before =
            following.rows.constFirst().value(following.rows.constFirst().size() - 1).toInt();
    for (SqlRow &row : following.rows)
        row.dropLast();
    // A side that ran out of its run goes on into the next (the NULLs of a nullable first
    // column), from that run's start; the rows before are then counted from rows read.
    if (following.rows.size() < after && onStart + 1 < on.size()) {
        auto more = readRuns(db, boundary, true, 1, after - int(following.rows.size()));
        if (!more.ok())
            return fail(more);
        following.rows.append(more.value());
    }
    const qsizetype firstRun = counted ? 1 : 0;
    if (following.rows.isEmpty() || following.before >= before ||
        backStart + firstRun >= back.size())
        return following;
    auto more = readRuns(db, boundary, false, firstRun, before - following.before);
    if (!more.ok())
        return fail(more);
    following.before += int(more.value().size());
    return following;
}

Result<std::optional<QVariantList>> KeysetPager::orderValuesAt(const QSqlDatabase &db,
                                                               const QVariantList &boundary,
                                                               bool forward,
                                                               qlonglong distance) const
{
    if (distance <= 0)
        return std::optional<QVariantList>(boundary);
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    // Only the order's columns are read, and the rows passed over are skipped by the engine
    // (OFFSET) in one statement per run: a jump far into a long list costs what the database
    // takes to count its way there, not a round trip per chunk of rows.
    const QList<OrderColumn> columns = m_statement.order().columns();
    QStringList names;
    for (const OrderColumn &c : columns)
        names << QStringLiteral("shop_k.") + c.column;
    const QString keys = QStringLiteral("SELECT %1 FROM (%2) shop_k")
                             .arg(names.join(QStringLiteral(", ")), m_statement.body());
    const QList<Run> runs = runsOf(columns.first(), forward);
    const qsizetype start = startRun(columns, boundary, forward);
    const QByteArray name = m_statement.name() + (forward ? ".at" : ".atBack");
    qlonglong left = distance;
    for (qsizetype r = start; r < runs.size(); ++r) {
        const RunRead read{runs.at(r), forward, r == start && !boundary.isEmpty()};
        Seek seek;
        seek.values = m_statement.values();
        const QString text = runSelect(RunSource{keys, {}}, columns, read, boundary,
                                       QStringLiteral("1 OFFSET :shop_skip"), seek);
        seek.values.append({QStringLiteral(":shop_skip"), left - 1});
        auto row = Sql::rows(db, name.constData(), text, seek.values, m_statement.planning());
        if (!row.ok())
            return fail(row);
        if (!row.value().isEmpty())
            return std::optional<QVariantList>(row.value().constFirst());
        if (r + 1 >= runs.size())
            break;
        // The run ends before the row: the rest of the way goes on in the next run.
        Seek counting;
        counting.values = m_statement.values();
        const QString run = runSelect(RunSource{keys, {}}, columns, read, boundary,
                                      QString::number(left), counting);
        const QByteArray countName = name + ".run";
        auto counted = Sql::scalar(db, countName.constData(),
                                   QStringLiteral("SELECT COUNT(*) FROM (%1) shop_r").arg(run),
                                   counting.values, m_statement.planning());
        if (!counted.ok())
            return fail(counted);
        left -= counted.value().toLongLong();
    }
    return std::optional<QVariantList>();
}

Result<qlonglong> KeysetPager::rowsBefore(const QSqlDatabase &db,
                                          const QVariantList &boundary) const
{
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    const QList<OrderColumn> columns = m_statement.order().columns();
    QList<bool> descending;
    QList<bool> nullable;
    for (const OrderColumn &c : columns) {
        descending << !c.descending;
        nullable << c.nullable;
    }
    Seek seek;
    seek.values = m_statement.values();
    const QString condition = seekCondition(qualified(columns, QStringLiteral("shop_b")),
                                            descending, nullable, boundary, 0, seek);
    const QString text = QStringLiteral("SELECT COUNT(*) FROM (%1) shop_b WHERE %2")
                             .arg(m_statement.body(), condition);
    const QByteArray name = m_statement.name() + ".before";
    auto counted = Sql::scalar(db, name.constData(), text, seek.values, m_statement.planning());
    if (!counted.ok())
        return fail(counted);
    return counted.value().toLongLong();
}

Result<std::optional<QVariantList>>
KeysetPager::firstWhere(const QSqlDatabase &db, const QString &condition, const SqlValues &values,
                        const QString &rangeColumn, const QVariantList &after) const
{
    if (Status checked = m_statement.checkOrder(); !checked.ok())
        return fail(checked);
    ListOrder order = m_statement.order();
    for (OrderColumn &c : order.sort) {
        if (c.column.compare(rangeColumn, Qt::CaseInsensitive) == 0)
            c.nullable = false;
    }
    const Statement narrowed(
        m_statement.name() + ".first",
        QStringLiteral("SELECT shop_f.* FROM (%1) shop_f WHERE %2")
            .arg(m_statement.body(),
                 QString(condition).replace(QStringLiteral("shop_l."), QStringLiteral("shop_f."))),
        m_statement.values() + values, order);
    if (!after.isEmpty()) {
        auto rows = KeysetPager(narrowed).rowsFrom(db, after, true, 1);
        if (!rows.ok())
            return fail(rows);
        if (rows.value().isEmpty())
            return std::optional<QVariantList>();
        return std::optional<QVariantList>(rows.value().constFirst().values());
    }
    // The first match is one sorted read of the narrowed rows: the range's index gives them.
    const QString text =
        QStringLiteral("SELECT shop_l.* FROM (%1) shop_l ORDER BY %2 LIMIT 1")
            .arg(narrowed.body(), narrowed.orderClause(QStringLiteral("shop_l"), true, 0));
    auto rows =
        Sql::rows(db, narrowed.name().constData(), text, narrowed.values(), narrowed.planning());
    if (!rows.ok())
        return fail(rows);
    if (rows.value().isEmpty())
        return std::optional<QVariantList>();
    return std::optional<QVariantList>(rows.value().first());
}
