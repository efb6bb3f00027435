#include "core/helpers.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/sqlscrollable.h"
#include "core/inifile.h"
#include "core/programfolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQueryModel>

#include <algorithm>

namespace {

// Each reads the highest number backwards down the index that holds it, whatever the history's
// size; the "C" columns on PostgreSQL keep that order the code point order SQLite uses.
constexpr SqlStatement kMaxPanSn{"the highest stocktaking number",
                                 R"(SELECT Pan_SN FROM PAN_MAIN WHERE Pan_SN IS NOT NULL
    ORDER BY Pan_SN DESC LIMIT 1)"};
constexpr SqlStatement kMaxInProductSn{"the highest document number",
                                       R"(SELECT Pan_sn FROM InProduct WHERE Jinhuo = :type
    AND Pan_sn IS NOT NULL ORDER BY Pan_sn DESC LIMIT 1)"};
// The terminal's numbers of the day: the prefix and five more characters, as a range on
// (saledate, SaleSeries). The sale's lines share its number, so the first row down the range is
// the highest number. Numbers of a longer prefix that begins with this one (terminal "1" and
// terminal "10") lie in the range too but are of another length: only when the highest is one of
// them is the range read again for numbers of the right length. Asked for every sale, a length
// test in the first statement would cost PostgreSQL a third of a one-line sale.
constexpr SqlStatement kMaxSaleSeries{"the highest sale number of today",
                                      R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = :today AND SaleSeries >= :lowest AND SaleSeries <= :highest
    ORDER BY SaleSeries DESC LIMIT 1)"};
constexpr SqlStatement kMaxSaleSeriesOfSize{"the highest sale number of today",
                                            R"(SELECT SaleSeries FROM sale_table
    WHERE saledate = :today AND SaleSeries >= :lowest AND SaleSeries <= :highest
    AND length(SaleSeries) = :size ORDER BY SaleSeries DESC LIMIT 1)"};
// The table and its key column go in as %1 and %2, once CountRows found them plain names.
constexpr SqlStatement kRowCount{"a row count", R"(SELECT count(*) AS RC FROM %1 WHERE %2 = :key)"};
constexpr SqlStatement kKindChildren{"the categories",
                                     R"(SELECT selfid, Parentid, NameInfo FROM ProKind
    WHERE Parentid = :PID ORDER BY selfid)"};

// A sale number is its prefix and a counter of this many digits.
constexpr int kSaleCounterSize = 5;

const char *const kDocPrefixes[] = {"PO", "FH", "SS", "SI", "PR", "WS", "WR", "RS", "DS"};

// The counter after the highest stored number: digits from `from` (0-based), `width` wide.
Result<QString> nextNumber(const QVariant &maximum, const QString &prefix, int from, int width)
{
    if (maximum.isNull() || maximum.toString().isEmpty())
        return prefix + QString(width - 1, u'0') + u'1';
    const QString stored = maximum.toString();
    const QString digits = stored.mid(from, width);
    // Only digits: toInt() would also take blanks or a sign, and the number after such a counter
    // need not sort above it.
    const bool counted =
        !digits.isEmpty() &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!counted)
        return fail(QStringLiteral("The stored number %1 does not end in a counter.").arg(stored));
    const QString next = QString::number(digits.toInt() + 1);
    if (next.size() > width)
        return fail(QStringLiteral("The numbers of %1 have reached %2; no further number can be "
                                   "given.")
                        .arg(prefix, stored));
    return prefix + next.rightJustified(width, u'0');
}

} // namespace

int DocTypeOfPrefix(const QString &prefix)
{
    for (int i = 0; i < 9; ++i) {
        if (prefix == QLatin1String(kDocPrefixes[i]))
            return i + 1;
    }
    return 0;
}

Status LockNumbering(const QSqlDatabase &db, const QString &series)
{
    const QString lock = Dialect::of(db).numberingLock();
    if (lock.isEmpty())
        return {};
    if (auto locked =
            Sql::scalar(db, "the numbering lock", lock, {{QStringLiteral(":key"), series}});
        !locked)
        return fail(locked);
    return {};
}

Result<QString> NextPanSn(const QSqlDatabase &db, const QString &prefix)
{
    if (auto locked = LockNumbering(db, QStringLiteral("PAN_MAIN")); !locked)
        return fail(locked);
    auto maximum = Sql::scalar(db, kMaxPanSn);
    if (!maximum)
        return fail(maximum);
    return nextNumber(maximum.value(), prefix, 2, 4);
}

Result<QString> NextInProductSn(const QSqlDatabase &db, const QString &prefix)
{
    const int type = DocTypeOfPrefix(prefix);
    if (type == 0)
        return fail(QStringLiteral("%1 is not the prefix of a stock document type.").arg(prefix));
    if (auto locked = LockNumbering(db, QStringLiteral("InProduct ") + prefix); !locked)
        return fail(locked);
    auto maximum = Sql::scalar(db, kMaxInProductSn, {{":type", type}});
    if (!maximum)
        return fail(maximum);
    return nextNumber(maximum.value(), prefix, 2, 4);
}

Result<QString> NextSaleSeries(const QSqlDatabase &db, const QString &prefix, const QDate &today)
{
    if (auto locked = LockNumbering(db, QStringLiteral("sale_table ") + prefix); !locked)
        return fail(locked);
    // Made once: every sale asks, and the same text finds its prepared statement at once.
    static const QString statement = kMaxSaleSeries.statement();
    static const QString ofSize = kMaxSaleSeriesOfSize.statement();
    const int size = int(prefix.size()) + kSaleCounterSize;
    SqlValues range{{QStringLiteral(":today"), sqlDate(today)},
                    {QStringLiteral(":lowest"), prefix + QString(kSaleCounterSize, u'0')},
                    {QStringLiteral(":highest"), prefix + QString(kSaleCounterSize, u'9')}};
    auto maximum = Sql::scalar(db, kMaxSaleSeries.name, statement, range);
    if (maximum && !maximum.value().isNull() && maximum.value().toString().size() != size) {
        range.append({QStringLiteral(":size"), size});
        maximum = Sql::scalar(db, kMaxSaleSeriesOfSize.name, ofSize, range);
    }
    if (!maximum)
        return fail(maximum);
    // The range holds only numbers that begin with the prefix; a stray row says the order of the
    // column is not the code point order, and would give a number already taken.
    if (!maximum.value().isNull() && !maximum.value().toString().startsWith(prefix))
        return fail(QStringLiteral("The sale numbers of %1 are not in code order in the "
                                   "database.")
                        .arg(prefix));
    return nextNumber(maximum.value(), prefix, int(prefix.size()), kSaleCounterSize);
}

Result<QString> SaleSeriesAfter(const QString &series, const QString &prefix)
{
    if (!series.startsWith(prefix))
        return fail(
            QStringLiteral("The sale number %1 does not begin with %2.").arg(series, prefix));
    if (series.size() != prefix.size() + kSaleCounterSize)
        return fail(
            QStringLiteral("The sale number %1 is not %2 and a counter.").arg(series, prefix));
    return nextNumber(series, prefix, int(prefix.size()), kSaleCounterSize);
}

QString ReadIniStr(const QString &fileName, const QString &section, const QString &key)
{
    return IniFile::inProgramFolder(fileName).readString(section, key);
}

Status WriteIniStr(const QString &fileName, const QString &section, const QString &key,
                   const QString &value)
{
    IniFile ini = IniFile::inProgramFolder(fileName);
    return ini.writeString(section, key, value);
}

Status AppendLog(const QString &fileName, const QString &line)
{
    QFile file(programFile(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(QStringLiteral("Cannot write the log file %1: %2")
                        .arg(file.fileName(), file.errorString()));
    const QByteArray bytes = (line + QLatin1String("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("Cannot write the log file %1: %2")
                        .arg(file.fileName(), file.errorString()));
    return {};
}

Result<QList<TDataRec>> KindChildren(const QSqlDatabase &db, const QString &parentId)
{
    auto query = Sql::exec(db, kKindChildren, {{":PID", parentId}});
    if (!query)
        return fail(query);
    QList<TDataRec> rows;
    while (query.value().next()) {
        rows.append({query.value().value(0).toString(), query.value().value(1).toString(),
                     query.value().value(2).toString()});
    }
    return rows;
}

namespace {

// The helpers' values bind in order to the statement's placeholders by position.
SqlValues positional(const QVariantList &values)
{
    SqlValues bound;
    bound.reserve(values.size());
    for (const QVariant &value : values)
        bound.append({QString(), value});
    return bound;
}

} // namespace

Status RunSQL(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return Status::from(Sql::run(db, "a statement", statement, positional(values)));
}

bool OpenSQLQuery(const QSqlDatabase &db, QSqlQuery &query, const QString &statement,
                  const QVariantList &values)
{
    auto opened = Sql::exec(db, "a statement", statement, positional(values));
    if (!opened) {
        query = QSqlQuery(db);
        return false;
    }
    query = std::move(opened.value());
    return true;
}

bool OpenSQLDataSet(const QSqlDatabase &db, QSqlQueryModel &model, const QString &statement,
                    const QVariantList &values)
{
    auto opened = Sql::scrollable(db, "a statement", statement, positional(values));
    if (!opened) {
        model.clear();
        return false;
    }
    model.setQuery(std::move(opened.value()));
    return !model.lastError().isValid();
}

int CountRows(const QSqlDatabase &db, const QString &tableName, const QString &keyColumn,
              const QString &keyValue)
{
    // Names cannot be bound, so only plain names are let into the statement.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(tableName).hasMatch() || !plainName.match(keyColumn).hasMatch())
        return -1;
    auto count = Sql::scalar(db, kRowCount.name, kRowCount.statement().arg(tableName, keyColumn),
                             {{":key", keyValue}});
    if (!count)
        return -1;
    return count.value().toInt();
}
