/*
 * Holds one record through a browse, insert or edit cycle. insert or edit starts it, setValue
 * changes its values, and post writes them through the insert or update statement in one
 * transaction before returning to browse; cancel restores the row as it was. m_original is the row
 * as editing began, bound by the ":old_" placeholders, and m_values holds the current values.
 * beforeEdit, beforePost and afterWrite are called at fixed points along the way.
 */
#include "core/grid/recordeditor.h"

#include "core/db/transaction.h"

#include <QRegularExpression>

RecordEditor::RecordEditor(const QSqlDatabase &db, Statements statements)
    : m_db(db), m_statements(std::move(statements))
{}

Status RecordEditor::insert(const QVariantMap &defaults)
{
    if (isEditing())
        return fail(QStringLiteral("The record being edited must be saved or cancelled first."));
    // With no original row, ":old_" placeholders bind null and a cancel leaves no values.
    m_original.clear();
    m_values = defaults;
    m_state = State::Inserting;
    return {};
}

Status RecordEditor::edit(const QVariantMap &current)
{
    if (isEditing())
        return fail(QStringLiteral("The record being edited must be saved or cancelled first."));
    if (current.isEmpty())
        return fail(QStringLiteral("There is no record to edit."));
    m_original = current;
    m_values = current;
    m_state = State::Editing;
    // The hook runs after the state is set, so it sees the record; on refusal cancel returns to
    // browse with the values as given.
    if (auto allowed = beforeEdit(); !allowed.ok()) {
        cancel();
        return allowed;
    }
    return {};
}

void RecordEditor::setValue(const QString &field, const QVariant &value)
{
    // A list's row gives a field under each of its spellings (declared and lower case): all of
    // them take the new value, so a statement binds it whichever spelling it writes.
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            it.value() = value;
    }
    // Also adds the caller's spelling if no key matched it exactly: with keys "Name" and "name",
    // setValue("NAME", x) sets both and adds "NAME".
    m_values.insert(field, value);
}

void RecordEditor::cancel()
{
    m_state = State::Browse;
    m_values = m_original;
}

// Binds each ":name" of the text: ":old_<key>" from the row as editing began, the others from
// the record (a field the record lacks is bound as null). A "::type" cast is no placeholder.
SqlValues RecordEditor::boundValues(const QString &text) const
{
    // The lookbehind skips the second colon of "::text", and the first is followed by a colon
    // rather than a letter, so neither matches.
    static const QRegularExpression placeholder(QStringLiteral("(?<!:):([A-Za-z_][A-Za-z0-9_]*)"));
    SqlValues values;
    QStringList seen;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        // A name written twice is bound only once.
        if (seen.contains(name))
            continue;
        seen << name;
        // A row read from PostgreSQL names its fields in lower case.
        const auto valueOf = [](const QVariantMap &from, const QString &field) {
            auto found = from.constFind(field);
            // The exact key wins; the lower-case spelling is the fallback.
            return found != from.constEnd() ? found.value() : from.value(field.toLower());
        };
        QVariant value;
        if (name.startsWith(QLatin1String("old_")))
            value = valueOf(m_original, name.mid(4));
        else
            value = valueOf(m_values, name);
        values.append({u':' + name, value});
    }
    return values;
}

Result<qlonglong> RecordEditor::post()
{
    if (!isEditing())
        return fail(QStringLiteral("There is no record being edited."));
    if (auto allowed = beforePost(); !allowed.ok())
        return fail(allowed);
    // beforePost may have cancelled the record, so the state is checked again.
    if (!isEditing())
        return fail(QStringLiteral("The record was dropped."));
    auto written = write();
    // On failure the state is unchanged, so the record stays in editing and can be posted again or
    // cancelled.
    if (!written.ok())
        return written;
    const qlonglong result = written.value();
    // Only an insert with an idColumn gets an id; otherwise the result stays 0.
    if (m_state == State::Inserting && !m_statements.idColumn.isEmpty())
        m_values.insert(m_statements.idColumn, result);
    // The written values become the original, so a later cancel keeps them.
    m_original = m_values;
    m_state = State::Browse;
    return result;
}

Result<qlonglong> RecordEditor::write()
{
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun.ok())
        return fail(begun);
    qlonglong result = 0;
    if (m_state == State::Inserting) {
        const SqlValues values = boundValues(m_statements.insertText);
        if (!m_statements.idColumn.isEmpty()) {
            auto id = Sql::insert(m_db, m_statements.insertName.constData(),
                                  m_statements.insertText, m_statements.idColumn, values);
            if (!id.ok())
                return fail(id);
            result = id.value();
        } else {
            auto ran = Sql::run(m_db, m_statements.insertName.constData(), m_statements.insertText,
                                values);
            if (!ran.ok())
                return fail(ran);
        }
    } else {
        auto ran = Sql::run(m_db, m_statements.updateName.constData(), m_statements.updateText,
                            boundValues(m_statements.updateText));
        if (!ran.ok())
            return fail(ran);
        result = ran.value();
    }
    // afterWrite runs inside the same transaction, and its failure returns before the commit.
    if (auto after = afterWrite(result); !after.ok())
        return fail(after);
    if (auto committed = transaction.commit(); !committed.ok())
        return fail(committed);
    return result;
}
