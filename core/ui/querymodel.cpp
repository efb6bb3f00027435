#include "core/ui/querymodel.h"

#include "core/db/keysetpager.h"
#include "core/db/schema.h"
#include "core/db/sqltext.h"
#include "core/grid/prefixfind.h"
#include "core/ui/ui.h"

#include <QMetaObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

namespace {

// A result's field names: lower case, which every lookup uses, and for each the other spellings
// under which a reader finds it in a row.
struct FieldNames
{
    QStringList lower;
    QList<QStringList> spellings;
};

// Field names by statement text (bound values do not change them).
QHash<QString, FieldNames> &fieldNamesByText()
{
    static QHash<QString, FieldNames> names;
    return names;
}

// The names of a result as the driver gives them (PostgreSQL: lower case; SQLite: as the
// statement or the table writes them), each also under the spellings the statement text and
// the schema give it, so a row's field is found by its declared name on either engine.
FieldNames fieldNamesOf(const QSqlRecord &record, const QString &text)
{
    const QHash<QString, QStringList> written = Schema::identifierSpellings(text);
    const QHash<QString, QStringList> &declared = Schema::declaredSpellings();
    FieldNames names;
    for (int i = 0; i < record.count(); ++i) {
        const QString given = record.fieldName(i);
        const QString lower = given.toLower();
        QStringList spellings;
        for (const QStringList &from :
             {QStringList{given}, written.value(lower), declared.value(lower)}) {
            for (const QString &spelling : from) {
                if (spelling != lower && !spellings.contains(spelling))
                    spellings << spelling;
            }
        }
        names.lower << lower;
        names.spellings << spellings;
    }
    return names;
}

// A read this close to the window extends it; farther, the window moves there.
constexpr qlonglong nearRows = qlonglong(4) * QueryModel::pageSize;
constexpr qsizetype maxRows = qsizetype(QueryModel::maxPages) * QueryModel::pageSize;

} // namespace

QueryModel::QueryModel(const QSqlDatabase &db, GridColumns columns, QObject *parent)
    : ListModel(parent), m_db(db), m_columns(std::move(columns))
{
    placeColumns();
}

// The grid shows every column of the list (export-only ones are hidden by the view), so model
// column c is formatter column c.
void QueryModel::placeColumns()
{
    m_formatter = RowFormatter(m_columns, m_resultFields, RowFormatter::Columns::All);
}

Status QueryModel::setStatement(const Statement &statement)
{
    m_growPage = 0;
    m_base = statement;
    m_sortColumn = -1;
    m_shown = statement;
    return reread();
}

Status QueryModel::setGrowingStatement(const Statement &statement, int pageRows)
{
    m_growPage = std::max(1, pageRows);
    m_base = statement;
    m_sortColumn = -1;
    m_shown = statement;
    return reread();
}

Status QueryModel::setColumns(GridColumns columns)
{
    m_columns = std::move(columns);
    return reread();
}

Status QueryModel::refresh()
{
    return reread();
}

Status QueryModel::reread()
{
    beginResetModel();
    m_rows.clear();
    m_first = 0;
    m_exact = true;
    m_atStart = false;
    m_atEnd = false;
    m_pendingShift = 0;
    m_pendingExact = false;
    m_lastError.clear();
    m_pendingFailure.clear();
    m_readsHeld = false;
    m_failuresInARow = 0;
    m_total = 0;
    m_sums.clear();
    m_resultFields.clear();
    m_fieldSpellings.clear();
    placeColumns();
    Status status;
    if (!m_shown.isEmpty())
        status = m_shown.checkOrder();
    if (status.ok() && !m_shown.isEmpty() && isGrowing()) {
        status = readFieldNames();
        if (status.ok())
            status = readFirstPage();
    } else if (status.ok() && !m_shown.isEmpty()) {
        // The base statement: the order does not change a count or a sum.
        const QStringList fields = summedFields(m_columns);
        auto totals = statementTotals(m_db, m_base, fields);
        if (!totals.ok()) {
            status = Status::from(totals);
        } else {
            m_total = totals.value().rows;
            for (qsizetype i = 0; i < fields.size(); ++i)
                m_sums.insert(fields.at(i).toLower(), totals.value().sums.at(i));
            status = readFieldNames();
        }
    }
    if (!status.ok()) {
        m_total = 0;
        m_rows.clear();
        m_lastError = status.error();
    }
    // A view told of the reset may ask a growing list for more before it is over.
    m_fetching = true;
    endResetModel();
    m_fetching = false;
    emit totalsChanged();
    return status;
}

// A growing list starts on its first page, which is all it holds and counts.
Status QueryModel::readFirstPage()
{
    auto read = KeysetPager(m_shown).rowsFrom(m_db, {}, true, m_growPage);
    if (!read.ok())
        return fail(read);
    m_rows = std::move(read.value());
    m_atStart = true;
    m_atEnd = m_rows.size() < m_growPage;
    m_total = m_rows.size();
    return {};
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && isGrowing() && !m_atEnd && !m_fetching && !m_rows.isEmpty();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    auto read = KeysetPager(m_shown).rowsFrom(m_db, orderValues(m_rows.last()), true, m_growPage);
    if (!read.ok()) {
        // Asking again on every scroll would repeat the failure; the list keeps what it has.
        m_atEnd = true;
        m_lastError = read.error();
        emit pageFailed(read.error());
        return;
    }
    const SqlRows &got = read.value();
    m_atEnd = got.size() < m_growPage;
    if (got.isEmpty())
        return;
    m_fetching = true;
    beginInsertRows({}, int(m_total), int(m_total + got.size() - 1));
    m_rows.append(got);
    m_total = m_rows.size();
    endInsertRows();
    m_fetching = false;
    emit totalsChanged();
}

// The result's field names, which a page read does not give: a query for no rows has them, asked
// once per statement text.
Status QueryModel::readFieldNames()
{
    const QString text = m_shown.body();
    auto known = fieldNamesByText().constFind(text);
    if (known == fieldNamesByText().constEnd()) {
        auto query = Statement(m_shown.name(), text, m_shown.values())
                         .withCondition(QStringLiteral("1 = 0"))
                         .exec(m_db);
        if (!query.ok())
            return fail(query);
        known = fieldNamesByText().insert(text, fieldNamesOf(query.value().record(), text));
    }
    m_resultFields = known->lower;
    m_fieldSpellings = known->spellings;
    placeColumns();
    m_orderIndex.clear();
    for (const OrderColumn &c : m_shown.order().columns()) {
        const int at = int(m_resultFields.indexOf(c.column.toLower()));
        if (at < 0)
            return Status::failure(QStringLiteral("The list \"%1\" is ordered by \"%2\", which it "
                                                  "does not give.")
                                       .arg(QString::fromUtf8(m_shown.name()), c.column));
        m_orderIndex << at;
    }
    m_keyIndex.clear();
    for (const QString &k : m_shown.order().key)
        m_keyIndex << int(m_resultFields.indexOf(k.toLower()));
    return {};
}

QVariantList QueryModel::orderValues(const SqlRow &row) const
{
    QVariantList values;
    for (int at : m_orderIndex)
        values << row.value(at);
    return values;
}

qlonglong QueryModel::windowRowOf(const QVariantList &row) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        bool same = true;
        for (int at : m_keyIndex) {
            if (m_rows.at(i).value(at) != row.value(at)) {
                same = false;
                break;
            }
        }
        if (same)
            return m_first + i;
    }
    return -1;
}

void QueryModel::trim(bool keepEnd) const
{
    const qsizetype over = m_rows.size() - maxRows;
    if (over <= 0)
        return;
    if (keepEnd) {
        m_rows.remove(0, over);
        m_first += over;
        m_atStart = false;
    } else {
        m_rows.remove(m_rows.size() - over, over);
        m_atEnd = false;
    }
}

// Extends the window by `rows` rows after its end (or before its start) by a seek from the row at
// that edge. A short read has met the list's end: positions that were estimates become exact.
bool QueryModel::extend(bool forward, qlonglong rows) const
{
    const QVariantList boundary = orderValues(forward ? m_rows.last() : m_rows.first());
    const int want = int(std::max<qlonglong>(rows, pageSize));
    auto read = KeysetPager(m_shown).rowsFrom(m_db, boundary, forward, want);
    if (!read.ok()) {
        pageReadFailed(read.error());
        return false;
    }
    m_failuresInARow = 0;
    const SqlRows &got = read.value();
    if (forward) {
        m_rows.append(got);
        if (got.size() < want) {
            m_atEnd = true;
            if (!m_exact)
                queueShift(m_total - (m_first + m_rows.size()), true);
        } else if (!m_exact && m_first + m_rows.size() >= m_total) {
            // The estimate put the end too early: count where the window really starts.
            auto before = KeysetPager(m_shown).rowsBefore(m_db, orderValues(m_rows.first()));
            if (before.ok())
                queueShift(before.value() - m_first, true);
        }
        trim(true);
    } else {
        m_rows = got + m_rows;
        m_first -= got.size();
        if (got.size() < want) {
            m_atStart = true;
            if (!m_exact)
                queueShift(-m_first, true);
        } else if (!m_exact && m_first <= 0) {
            auto before = KeysetPager(m_shown).rowsBefore(m_db, orderValues(m_rows.first()));
            if (before.ok())
                queueShift(before.value() - m_first, true);
        }
        trim(false);
    }
    return true;
}

// Moves the window to a page around `row`, from the nearest place whose position is known: the
// list's start or end, or (positions being exact) the window's edges. Only the order's columns
// of the rows between are read.
bool QueryModel::jumpTo(qlonglong row) const
{
    const qlonglong start = std::max<qlonglong>(0, row - pageSize / 2);
    struct From
    {
        qlonglong cost;
        int kind; // 0 list start, 1 list end, 2 window end, 3 window start
    };
    QList<From> from{{start, 0}, {m_total - start + 1, 1}};
    if (m_exact && !m_rows.isEmpty()) {
        const qlonglong end = m_first + m_rows.size();
        if (start >= end)
            from.append({start - end, 2});
        else if (start < m_first)
            from.append({m_first - start + 1, 3});
    }
    const From best = *std::min_element(
        from.cbegin(), from.cend(), [](const From &a, const From &b) { return a.cost < b.cost; });
    QVariantList boundary;
    if (start > 0) {
        Result<std::optional<QVariantList>> at = std::optional<QVariantList>();
        switch (best.kind) {
        case 0:
            at = KeysetPager(m_shown).orderValuesAt(m_db, {}, true, start);
            break;
        case 1:
            at = KeysetPager(m_shown).orderValuesAt(m_db, {}, false, best.cost);
            break;
        case 2:
            at = best.cost == 0 ? Result<std::optional<QVariantList>>(
                                      std::optional<QVariantList>(orderValues(m_rows.last())))
                                : KeysetPager(m_shown).orderValuesAt(
                                      m_db, orderValues(m_rows.last()), true, best.cost);
            break;
        default:
            at = KeysetPager(m_shown).orderValuesAt(m_db, orderValues(m_rows.first()), false,
                                                    best.cost - 1);
            break;
        }
        if (!at.ok()) {
            pageReadFailed(at.error());
            return false;
        }
        if (!at.value())
            return false;
        boundary = *at.value();
    }
    auto read = KeysetPager(m_shown).rowsFrom(m_db, boundary, true, pageSize);
    if (!read.ok()) {
        pageReadFailed(read.error());
        return false;
    }
    m_failuresInARow = 0;
    m_rows = read.value();
    m_first = start;
    m_exact = true;
    m_pendingShift = 0;
    m_pendingExact = false;
    m_atStart = start == 0;
    m_atEnd = m_rows.size() < pageSize;
    return true;
}

bool QueryModel::readAround(qlonglong row) const
{
    if (m_rows.isEmpty())
        return jumpTo(row);
    const qlonglong end = m_first + m_rows.size();
    // Past an end the window has met there is no row: the count was older than the rows, or
    // the positions are estimates that a queued shift mends.
    if (row >= end) {
        if (m_atEnd)
            return false;
        if (row - end < nearRows)
            return extend(true, row - end + 1);
    } else if (row < m_first) {
        if (m_atStart)
            return false;
        if (m_first - row <= nearRows)
            return extend(false, m_first - row);
    }
    return jumpTo(row);
}

const QVariantList *QueryModel::rowAt(qlonglong row) const
{
    if (row < 0 || row >= m_total)
        return nullptr;
    const auto held = [&]() -> const QVariantList * {
        const qlonglong at = row - m_first;
        return at >= 0 && at < m_rows.size() ? &m_rows.at(at).values() : nullptr;
    };
    if (const QVariantList *found = held())
        return found;
    // The other cells of a view's reading would repeat the failed read, and its report.
    if (m_readsHeld)
        return nullptr;
    if (!readAround(row))
        return nullptr;
    return held();
}

void QueryModel::pageReadFailed(const QString &error) const
{
    m_lastError = error;
    m_pendingFailure = error;
    m_readsHeld = true;
    ++m_failuresInARow;
    if (m_failureQueued)
        return;
    m_failureQueued = true;
    // Reported once the view's reading is over: a message box opened inside a paint would paint
    // the grid again under it.
    QMetaObject::invokeMethod(
        const_cast<QueryModel *>(this), [this] { const_cast<QueryModel *>(this)->reportFailure(); },
        Qt::QueuedConnection);
}

void QueryModel::reportFailure()
{
    m_failureQueued = false;
    if (m_pendingFailure.isEmpty())
        return;
    const QString error = std::exchange(m_pendingFailure, QString());
    emit pageFailed(error);
    // A second failure in a row (the server still away): no more reads, and so no more
    // messages, until the list is opened or read again.
    if (m_failuresInARow > 1)
        return;
    m_readsHeld = false;
    // The rows shown empty are read again; a lost connection is reopened by that read.
    if (m_total > 0)
        emit dataChanged(index(0, 0), index(int(m_total - 1), columnCount() - 1));
}

void reportPageFailures(QueryModel &model, Ui &ui)
{
    QObject::connect(&model, &QueryModel::pageFailed, &model,
                     [&ui](const QString &error) { ui.message(error, {}, Ui::Icon::Warning); });
}

// The view is told of a move of every row in one layout change, after the read that found it.
void QueryModel::queueShift(qlonglong delta, bool exact) const
{
    m_pendingShift += delta;
    m_pendingExact = m_pendingExact || exact;
    if (m_shiftQueued)
        return;
    m_shiftQueued = true;
    QMetaObject::invokeMethod(
        const_cast<QueryModel *>(this), [this] { const_cast<QueryModel *>(this)->applyShift(); },
        Qt::QueuedConnection);
}

void QueryModel::applyShift()
{
    m_shiftQueued = false;
    const qlonglong delta = m_pendingShift;
    m_pendingShift = 0;
    if (delta == 0) {
        m_exact = m_exact || m_pendingExact;
        m_pendingExact = false;
        return;
    }
    emit layoutAboutToBeChanged();
    m_first += delta;
    m_exact = m_exact || m_pendingExact;
    m_pendingExact = false;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before) {
        const qlonglong moved = index.row() + delta;
        after << (moved >= 0 && moved < m_total ? this->index(int(moved), index.column())
                                                : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

namespace {

struct PlacedRows
{
    SqlRows before;
    SqlRows after;
    qlonglong beforeCount = 0;
    bool beforeKnown = true;
};

// The rows read with a placed row: at the top, those after it and the count of those before;
// else those on both sides.
Result<PlacedRows> readPlaced(const QSqlDatabase &db, const Statement &shown,
                              const QVariantList &boundary, bool atTop, int half, int ahead)
{
    PlacedRows placed;
    if (atTop) {
        auto following = KeysetPager(shown).rowsFollowing(db, boundary, half, ahead);
        if (!following.ok())
            return fail(following);
        placed.after = std::move(following.value().rows);
        placed.beforeCount = following.value().before;
        // With no row after it, the row's place comes from the end of the list.
        placed.beforeKnown = !placed.after.isEmpty();
        return placed;
    }
    auto around = KeysetPager(shown).rowsAround(db, boundary, half, ahead);
    if (!around.ok())
        return fail(around);
    placed.before = std::move(around.value().before);
    placed.after = std::move(around.value().after);
    placed.beforeCount = placed.before.size();
    return placed;
}

} // namespace

// Reads the rows after `row` (and, placed around it, a screen's worth before it) and makes it
// part of the window. Its position is exact when a side meets an end of the list, or the list is
// short enough to count; else an estimate.
Result<std::optional<qlonglong>> QueryModel::placeOn(const QVariantList &row, Placement placement)
{
    if (const qlonglong held = windowRowOf(row); held >= 0)
        return std::optional<qlonglong>(held);
    // One page in all. At the top, the rows before are only counted, up to a screen's worth: a
    // view asks for them when it scrolls back, and the count alone places a row near the start.
    const QVariantList boundary = orderValues(row);
    const int half = pageSize / 8;
    const bool atTop = placement == Placement::AtTop;
    const int ahead = atTop ? pageSize - 1 : pageSize - half - 1;
    auto read = readPlaced(m_db, m_shown, boundary, atTop, half, ahead);
    if (!read.ok())
        return fail(read);
    const SqlRows &before = read.value().before;
    const SqlRows &after = read.value().after;
    const qlonglong beforeCount = read.value().beforeCount;
    const bool beforeKnown = read.value().beforeKnown;
    const qlonglong afterCount = after.size();
    const bool atStart = beforeKnown && beforeCount < half;
    const bool atEnd = afterCount < ahead;
    qlonglong position = 0;
    bool exact = true;
    if (atStart) {
        position = beforeCount;
    } else if (atEnd) {
        position = m_total - 1 - afterCount;
    } else if (m_total <= qlonglong(2) * pageSize) {
        auto counted = KeysetPager(m_shown).rowsBefore(m_db, boundary);
        if (!counted.ok())
            return fail(counted);
        position = counted.value();
    } else {
        position = std::clamp<qlonglong>(m_total / 2, beforeCount, m_total - 1 - afterCount);
        exact = false;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    // Rows the view holds keep their place when they stay in the window under their key.
    QList<QVariantList> keys;
    for (const QModelIndex &index : persistent) {
        const qlonglong at = index.row() - m_first;
        keys << (at >= 0 && at < m_rows.size() ? m_rows.at(at).values() : QVariantList());
    }
    const bool wasExact = m_exact;
    m_rows = before;
    m_rows.append(row);
    m_rows.append(after);
    m_first = position - before.size();
    m_exact = exact;
    m_pendingShift = 0;
    m_pendingExact = false;
    m_atStart = atStart && m_first == 0;
    m_atEnd = atEnd;
    QModelIndexList moved;
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        const QModelIndex &index = persistent.at(i);
        qlonglong target = keys.at(i).isEmpty() ? -1 : windowRowOf(keys.at(i));
        if (target < 0 && wasExact && exact)
            target = index.row();
        moved << (target >= 0 && target < m_total ? this->index(int(target), index.column())
                                                  : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged();
    return std::optional<qlonglong>(position);
}

void QueryModel::setColumnMasked(const QString &field, bool masked)
{
    const int column = columnByField(m_columns, field);
    if (column < 0 || m_columns[column].masked == masked)
        return;
    m_columns[column].masked = masked;
    placeColumns();
    if (m_total > 0)
        emit dataChanged(index(0, column), index(int(m_total - 1), column));
    emit totalsChanged();
}

void QueryModel::setColumnTitle(const QString &field, const QString &title)
{
    const int column = columnByField(m_columns, field);
    if (column < 0 || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    placeColumns();
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString QueryModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &description = m_columns.at(column);
    return description.footerTextFor(sum(description.field));
}

std::optional<Money> QueryModel::sum(const QString &field) const
{
    const auto found = m_sums.constFind(field.toLower());
    if (found == m_sums.constEnd())
        return std::nullopt;
    return *found;
}

QVariant QueryModel::rawValue(int row, const QString &field) const
{
    const QVariantList *values = rowAt(row);
    if (!values)
        return {};
    const qsizetype position = m_resultFields.indexOf(field.toLower());
    if (position < 0)
        return {};
    return values->value(position);
}

QVariantMap QueryModel::rowValues(int row) const
{
    QVariantMap values;
    const QVariantList *cells = rowAt(row);
    if (!cells)
        return values;
    for (qsizetype i = 0; i < m_resultFields.size() && i < cells->size(); ++i) {
        values.insert(m_resultFields.at(i), cells->at(i));
        for (const QString &spelling : m_fieldSpellings.value(i))
            values.insert(spelling, cells->at(i));
    }
    // The description's own spelling of each field as well.
    for (const GridColumn &column : m_columns) {
        const qsizetype i = m_resultFields.indexOf(column.field.toLower());
        if (i >= 0 && i < cells->size())
            values.insert(column.field, cells->at(i));
    }
    return values;
}

Result<std::optional<qlonglong>> QueryModel::findFirst(const QString &field, const QString &prefix)
{
    if (!SqlText::isPlainName(field))
        return fail(QStringLiteral("The column \"%1\" cannot be searched.").arg(field));
    if (isGrowing())
        return fail(QStringLiteral("The list \"%1\" is not counted, so it finds no row.")
                        .arg(QString::fromUtf8(m_shown.name())));
    if (m_shown.isEmpty() || m_total == 0)
        return std::optional<qlonglong>();
    auto found = findFirstByPrefix(m_db, m_shown, field, prefix);
    if (!found.ok())
        return fail(found);
    if (!found.value())
        return std::optional<qlonglong>();
    return placeOn(*found.value(), Placement::AtTop);
}

Result<std::optional<qlonglong>> QueryModel::rowOfKey(const QVariantList &key)
{
    if (isGrowing())
        return fail(QStringLiteral("The list \"%1\" is not counted, so it finds no row.")
                        .arg(QString::fromUtf8(m_shown.name())));
    if (m_shown.isEmpty() || m_total == 0)
        return std::optional<qlonglong>();
    const QStringList &names = m_shown.order().key;
    if (key.size() != names.size())
        return fail(QStringLiteral("The list \"%1\" has %2 key columns, not %3.")
                        .arg(QString::fromUtf8(m_shown.name()))
                        .arg(names.size())
                        .arg(key.size()));
    QStringList conditions;
    SqlValues values;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = QStringLiteral(":shop_key%1").arg(i);
        conditions << QStringLiteral("shop_l.%1 = %2").arg(names.at(i), name);
        values.append({name, key.at(i)});
    }
    auto found =
        KeysetPager(m_shown).firstWhere(m_db, conditions.join(QStringLiteral(" AND ")), values);
    if (!found.ok())
        return fail(found);
    if (!found.value())
        return std::optional<qlonglong>();
    return placeOn(*found.value(), Placement::Around);
}

int QueryModel::heldRows() const
{
    return int(m_rows.size());
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_total);
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_base.isEmpty())
        return;
    auto ordered = m_base.orderedBy(m_columns.at(column).field, order == Qt::DescendingOrder);
    // A click on a header has no caller to hand a failure to: the window hears of it as of a
    // failed page read.
    if (!ordered.ok()) {
        m_lastError = ordered.error();
        emit pageFailed(ordered.error());
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    m_shown = ordered.value();
    if (Status read = reread(); !read.ok())
        emit pageFailed(read.error());
}
