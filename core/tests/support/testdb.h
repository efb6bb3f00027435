#pragma once

// A fresh database for one test on one engine: a SQLite file in a temporary program folder, or a
// new PostgreSQL database in the throwaway cluster that scripts/test starts (its address comes in
// SHOPDESK_PG_HOST / SHOPDESK_PG_PORT / SHOPDESK_PG_USER). The data module is connected to it.
//
//   void tst::case_data() { TestDatabase::addEngineRows(); }
//   void tst::case() { QFETCH(QString, engine); TestDatabase db(engine); REQUIRE_DB(db); ... }

#include "core/tdm.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TestDatabase
{
public:
    explicit TestDatabase(const QString &engine);
    ~TestDatabase();

    static QStringList engines() { return {QStringLiteral("sqlite"), QStringLiteral("postgres")}; }
    // Adds the "engine" column and one row per engine.
    static void addEngineRows();
    // PostgreSQL in a database whose default collation is a language's (ICU "en-US"), as a shop's
    // server usually runs; the throwaway cluster itself runs in "C".
    static QString languageLocaleEngine() { return QStringLiteral("postgres-icu"); }
    // addEngineRows() and a row for languageLocaleEngine(), for code that orders or ranges texts.
    static void addLocaleEngineRows();
    // Whether a missing PostgreSQL is a failure (under CI) rather than a skip.
    static bool postgresRequired();

    bool ready() const { return m_error.isEmpty(); }
    bool skipped() const { return m_skipped; }
    const QString &error() const { return m_error; }

    TDM &dm() { return *m_dm; }
    QSqlDatabase db() const { return m_dm->MainConn(); }
    QString engine() const { return m_engine; }
    // The program folder of the test, where ini files and logs go.
    QString folder() const;
    // The "db.ini" values that reach this database, for tests of the start-up.
    QString dataSource() const { return m_dataSource; }
    QString databaseName() const { return m_databaseName; }
    QString local() const
    {
        return m_engine == QLatin1String("sqlite") ? QStringLiteral("1") : QStringLiteral("0");
    }
    QString userName() const { return m_userName; }

    // Writes a file of the program folder (an ini file, say) whole.
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    // A "db.ini" that reaches this database, with `extra` lines after its keys.
    bool writeDbIni(const QByteArray &extra = {}) const;

    // Connection details of the cluster, when scripts/test started one.
    static bool postgresAvailable();
    static QString postgresHost();
    static int postgresPort();
    static QString postgresUser();

private:
    QString m_engine;
    QString m_error;
    bool m_skipped = false;
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    QString m_dataSource;
    QString m_databaseName;
    QString m_userName;
};

#define REQUIRE_DB(database)                                                                       \
    do {                                                                                           \
        if ((database).skipped())                                                                  \
            QSKIP(qPrintable((database).error()));                                                 \
        if (!(database).ready())                                                                   \
            QFAIL(qPrintable((database).error()));                                                 \
    } while (false)
