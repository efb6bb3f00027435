#pragma once

// The editing of one record of a list, "the list's current row": insert starts a new record from
// defaults, edit takes the current row's values, post writes it through the editor's own prepared
// INSERT or UPDATE (each field bound by name as ":field", the key of an edited row as
// ":old_<key>"), cancel drops the changes. Subclasses refuse or complete a record in the hooks,
// which run before anything is written; the write runs in one transaction with afterWrite(), so
// a subclass's extra rows go with the record or not at all. No widgets: windows bind their
// controls to values() and call the verbs.

#include "core/db/sql.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class RecordEditor
{
public:
    enum class State
    {
        Browse,
        Inserting,
        Editing
    };

    struct Statements
    {
        QByteArray insertName;
        QString insertText; // placeholders ":field" for fields
        QString idColumn;   // identity column the INSERT yields; empty when it has none
        QByteArray updateName;
        QString updateText; // placeholders ":field" and ":old_<key>" for the key fields
        QStringList keyFields;
    };

    RecordEditor(const QSqlDatabase &db, Statements statements);
    virtual ~RecordEditor() = default;
    RecordEditor(const RecordEditor &) = delete;
    RecordEditor &operator=(const RecordEditor &) = delete;

    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }

    // Starts a new record from `defaults`.
    Status insert(const QVariantMap &defaults = {});
    // Starts editing `current` (the list's current row, by field); beforeEdit() may refuse.
    Status edit(const QVariantMap &current);
    // Writes the record; beforePost() may refuse (the record stays in editing). Gives the new
    // identity value of an insert (0 without idColumn) or the rows an update touched.
    Result<qlonglong> post();
    void cancel();

    QVariant value(const QString &field) const { return m_values.value(field); }
    // The field's value under every spelling the record holds it by, and under `field` itself.
    void setValue(const QString &field, const QVariant &value);
    const QVariantMap &values() const { return m_values; }
    // The row's values when editing began (empty for an insert).
    const QVariantMap &original() const { return m_original; }

protected:
    virtual Status beforeEdit() { return {}; }
    virtual Status beforePost() { return {}; }
    // Runs inside the writing transaction after the INSERT or UPDATE; a failure undoes both.
    virtual Status afterWrite(qlonglong /*idOrRows*/) { return {}; }
    // Writes the checked record: by default the statements and afterWrite() in one transaction.
    // An editor whose record goes through a repository of its own writes it here instead; it
    // gives what post() gives. A beforePost() that calls cancel() drops the record it refuses.
    virtual Result<qlonglong> write();
    QSqlDatabase db() const { return m_db; }

private:
    SqlValues boundValues(const QString &text) const;

    QSqlDatabase m_db;
    Statements m_statements;
    State m_state = State::Browse;
    QVariantMap m_values;
    QVariantMap m_original;
};
