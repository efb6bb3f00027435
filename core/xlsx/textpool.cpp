/*
 * Each text is appended as UTF-8 and its end offset recorded; reading decodes the bytes between
 * the previous end and its own, and rows pad short lists with empty texts.
 */
#include "core/xlsx/textpool.h"

void TextPool::append(QStringView text)
{
    m_data.append(text.toUtf8());
    m_ends.append(m_data.size());
}

QString TextPool::at(qsizetype index) const
{
    // An index out of range gives an empty QString.
    if (index < 0 || index >= m_ends.size())
        return {};
    const qint64 from = index == 0 ? 0 : m_ends.at(index - 1);
    return QString::fromUtf8(m_data.constData() + from, qsizetype(m_ends.at(index) - from));
}

void TextRows::append(const QStringList &row)
{
    for (int c = 0; c < m_width; ++c)
        m_pool.append(c < row.size() ? QStringView(row.at(c)) : QStringView());
}

QStringList TextRows::row(qsizetype index) const
{
    QStringList texts;
    texts.reserve(m_width);
    for (int c = 0; c < m_width; ++c)
        texts << text(index, c);
    return texts;
}
