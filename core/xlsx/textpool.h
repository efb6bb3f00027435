#pragma once

// Many short texts kept as one UTF-8 block and the offsets into it: a million rows of a sheet
// cost their characters and eight bytes a text, where a list of strings costs some eighty bytes
// a text before its characters. Texts are added at the end and read back by their number.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TextPool
{
public:
    void append(QStringView text);
    QString at(qsizetype index) const;
    qsizetype size() const { return m_ends.size(); }
    // Bytes held, for the limits a reader puts on what it keeps.
    qint64 bytes() const { return qint64(m_data.size()) + qint64(m_ends.size()) * 8; }
    void reserve(qsizetype texts) { m_ends.reserve(texts); }

private:
    QByteArray m_data;
    QList<qint64> m_ends;
};

// Rows of a fixed number of texts in one pool: the compact record an import keeps between
// checking a sheet and storing it.
class TextRows
{
public:
    explicit TextRows(int width) : m_width(width) {}
    void append(const QStringList &row);
    QStringList row(qsizetype index) const;
    QString text(qsizetype row, int column) const { return m_pool.at(row * m_width + column); }
    qsizetype size() const { return m_width > 0 ? m_pool.size() / m_width : 0; }

private:
    int m_width;
    TextPool m_pool;
};
