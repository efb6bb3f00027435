/*
 * Reads each engine's schema script from compiled-in resources and derives from it the statement
 * list, the declared sizes of text columns and the spellings of identifiers; the last two are
 * parsed once and cached in function statics. apply runs every statement of a script in one
 * transaction and then stamps the current version of SchemaSteps. createSqliteFile wraps apply on
 * a connection named for that call alone and switches the new file to WAL. createWorkTables makes
 * the temporary tables of one connection and must run on each connection that uses them.
 */
#include "core/db/schema.h"

#include "core/db/schemasteps.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// TEMP tables belong to the connection that made them and disappear when it closes; IF NOT EXISTS
// lets createWorkTables run again on the same connection without an error.
constexpr SqlStatement kCreateTmp1{"the work tables", R"(CREATE TEMP TABLE IF NOT EXISTS tmp1 (
    barcode VARCHAR(60),
    number DOUBLE PRECISION))"};

constexpr SqlStatement kCreateTmp2{"the work tables", R"(CREATE TEMP TABLE IF NOT EXISTS tmp2 (
    barcode VARCHAR(60),
    Qty DOUBLE PRECISION))"};

constexpr SqlStatement kJournalMode{"the journal mode", "PRAGMA journal_mode=WAL"};

} // namespace

// The scripts are resources of a static library, which the linker keeps only when asked to.
static void initSchemaResources()
{
    // Called at the start of every script() read, so the resources are registered before the first
    // QFile open, whichever caller comes first.
    Q_INIT_RESOURCE(schema);
}

namespace Schema {

QString script(Engine engine)
{
    initSchemaResources();
    // Any engine other than Sqlite gets the PostgreSQL script.
    QFile file(engine == Engine::Sqlite ? QStringLiteral(":/db/schema_sqlite.sql")
                                        : QStringLiteral(":/db/schema_postgres.sql"));
    // An unreadable resource gives an empty string; statements() turns that into an empty list,
    // which apply() reports as a missing script.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int columnSize(const QString &table, const QString &column)
{
    // Read once from the embedded engine's script: both scripts declare the same sizes.
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> found;
        // Group 1 is the table name and group 2 the whole body between the first '(' and the final
        // ')'. statements() has already chopped the ';', so the ')' ends the text.
        // DotMatchesEverything lets the body span many lines.
        static const QRegularExpression create(QStringLiteral(R"(^CREATE TABLE (\w+)\s*\((.*)\)$)"),
                                               QRegularExpression::DotMatchesEverythingOption |
                                                   QRegularExpression::CaseInsensitiveOption);
        // Each body line is matched on its own: a leading column name, then VARCHAR or CHARACTER
        // VARYING with a digit count. Lines of other types are skipped; "    Userid VARCHAR(50),"
        // gives column Userid with size 50.
        static const QRegularExpression sized(
            QStringLiteral(R"(^\s*(\w+)\s+(?:VARCHAR|CHARACTER VARYING)\s*\((\d+)\))"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : statements(script(Engine::Sqlite))) {
            const QRegularExpressionMatch created = create.match(statement);
            if (!created.hasMatch())
                continue;
            for (const QString &line : created.captured(2).split(u'\n')) {
                const QRegularExpressionMatch c = sized.match(line);
                if (c.hasMatch())
                    found.insert(created.captured(1).toLower() + u'.' + c.captured(1).toLower(),
                                 c.captured(2).toInt());
            }
        }
        return found;
    }();
    // An unknown pair falls to the default of 0, which callers read as "any length".
    return sizes.value(table.toLower() + u'.' + column.toLower(), 0);
}

QString tooLongText(const QString &field, int size)
{
    return QStringLiteral("The text in \"%1\" is longer than %2 characters.").arg(field).arg(size);
}

QString lengthRefusal(const QString &table, const QString &column, const QString &text,
                      const QString &field)
{
    const int size = columnSize(table, column);
    // With a VARCHAR(50) column, a text of 51 gives the refusal and a text of 50 gives an empty
    // string. QString::size counts UTF-16 code units, so a character outside the BMP counts as
    // two.
    return size > 0 && text.size() > size ? tooLongText(field, size) : QString();
}

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    // Windows line endings are folded first, so the text of a statement carries no '\r'.
    const QStringList lines =
        QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Only whole-line comments are dropped; a '--' that follows code on the same line stays
        // inside the statement.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + u'\n';
        // A statement closes only when a line's trimmed text ends with ';'. The ';' is chopped
        // after trimming, so "SELECT 1;" yields "SELECT 1".
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            result << current;
            current.clear();
        }
    }
    // A final statement without ';' is kept rather than lost.
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

QHash<QString, QStringList> identifierSpellings(const QString &sql)
{
    // String literals (with their '' escapes), line comments and block comments become one space
    // each, so their words are not counted and the words around them do not join.
    static const QRegularExpression literalsAndComments(
        QStringLiteral(R"('(?:[^']|'')*'|--[^\n]*|/\*.*?\*/)"),
        QRegularExpression::DotMatchesEverythingOption);
    // The lookbehind stops a match from starting in the middle of a word. The first character must
    // be a letter or '_', so numbers such as 200 never match. Keywords are collected along with
    // names.
    static const QRegularExpression identifier(
        QStringLiteral(R"((?<![A-Za-z0-9_$])[A-Za-z_][A-Za-z0-9_$]*)"));
    const QString plain = QString(sql).replace(literalsAndComments, QStringLiteral(" "));
    QHash<QString, QStringList> spellings;
    for (auto words = identifier.globalMatch(plain); words.hasNext();) {
        const QString word = words.next().captured();
        // Example: "Tax1 ... tax1 ... Tax1" gives "tax1" mapped to ["Tax1", "tax1"].
        QStringList &known = spellings[word.toLower()];
        if (!known.contains(word))
            known << word;
    }
    return spellings;
}

const QHash<QString, QStringList> &declaredSpellings()
{
    // Both scripts spell every name alike; the embedded one is the reference.
    static const QHash<QString, QStringList> spellings =
        identifierSpellings(script(Engine::Sqlite));
    return spellings;
}

Status apply(const QSqlDatabase &db, Engine engine)
{
    const QStringList all = statements(script(engine));
    if (all.isEmpty())
        return fail(QStringLiteral("The schema script of this engine is missing."));
    // Nothing is committed unless every statement and the version stamp succeed; any early return
    // below skips the commit.
    Transaction transaction(db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    for (const QString &statement : all) {
        // The error carries, on a line of its own, the first 200 characters of the statement that
        // failed.
        if (auto done = Sql::run(db, "the schema script", statement); !done.ok())
            return fail(done.error() + QStringLiteral("\n") + statement.left(200));
    }
    // The scripts hold every upgrade step, so nobody edits a number in them when one is added.
    if (auto stamped = SchemaSteps::stampVersion(db, SchemaSteps::currentVersion()); !stamped)
        return stamped;
    return transaction.commit();
}

Status createSqliteFile(const QString &path)
{
    // Each call gets its own connection name, so a second file made in the same process does not
    // clash with a name Qt still holds.
    static int serial = 0;
    const QString connection = QStringLiteral("schema-create-%1").arg(++serial);
    Status result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            result = Status::failure(QStringLiteral("Cannot create the database %1: %2")
                                         .arg(path, db.lastError().text()));
        else
            result = apply(db, Engine::Sqlite);
        // The delivered file is in WAL mode from the start, so its readers never block the till.
        if (result.ok())
            result = Status::from(Sql::scalar(db, kJournalMode));
        Sql::forgetStatements(db);
        db.close();
    }
    // Runs after the block has closed, once the last QSqlDatabase handle on the connection is
    // gone, as Qt's removeDatabase requires.
    QSqlDatabase::removeDatabase(connection);
    return result;
}

Status createWorkTables(const QSqlDatabase &db)
{
    // The two tables are made in turn; the first failure stops the loop and is returned.
    for (const SqlStatement &statement : {kCreateTmp1, kCreateTmp2}) {
        if (auto done = Sql::run(db, statement); !done.ok())
            return fail(done);
    }
    // A default Status is the success result.
    return {};
}

} // namespace Schema
