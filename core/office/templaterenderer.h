#pragma once

// Printed sheets (receipts, slips, lists) are HTML templates shipped beside the program. A
// template marks its named memos as <!--memo:NAME-->...<!--/memo--> (names match without case),
// its data bands as <!--band:DATASET-->...<!--/band-->, repeated once per record of the bound
// dataset with the record's fields written [field], and may give the paper width in millimetres
// in <meta name="page-width-mm" content="58">. "[DATE]" and "[TIME]" are the renderer's own
// variables. Values put in through the renderer are HTML-escaped and never expanded again.
// Not thread-safe; the printing calls run on the user-interface thread.

#include "core/result.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QPrinter;
class QTextDocument;

class TemplateRenderer
{
public:
    TemplateRenderer() = default;
    explicit TemplateRenderer(QString html) : m_source(std::move(html)) {}

    // Replaces the template with the file's content (UTF-8). A missing or unreadable file leaves
    // the template empty and fails.
    Status load(const QString &path);
    void setHtml(const QString &html) { m_source = html; }
    // The template as loaded, with the memo changes made so far; bands and variables unexpanded.
    const QString &source() const { return m_source; }
    bool isEmpty() const { return m_source.trimmed().isEmpty(); }

    bool hasMemo(const QString &name) const;
    // The inner HTML of the first memo of that name; empty when there is none.
    QString memoText(const QString &name) const;
    // Sets the inner HTML of every memo of that name; false when the template has none.
    bool setMemoText(const QString &name, const QString &html);
    // Replaces every occurrence of placeholder inside every memo of that name with the escaped
    // value; false when the template has no such memo.
    bool replaceInMemo(const QString &name, const QString &placeholder, const QString &value);

    // Binds the records of a dataset (name matched without case) to the bands over it. Field
    // names match without case; a field a record lacks is left as written.
    void setDataset(const QString &name, const QList<QVariantMap> &records);
    void setDataset(const QString &name, const QStringList &fields, const QList<QStringList> &rows);
    // A band whose dataset is not bound is dropped, unless kept (the editor's preview shows it
    // once with its fields as written).
    void setKeepUnboundBands(bool keep) { m_keepUnboundBands = keep; }

    // [DATE] is written with dateFormat (the user's short date format unless set), [TIME] with
    // "HH:mm:ss"; both from the current time unless a moment is fixed.
    void setDateFormat(const QString &format) { m_dateFormat = format; }
    void setMoment(const QDateTime &moment) { m_moment = moment; }

    // 0 when the template gives no width.
    double pageWidthMm() const;

    // The final HTML: bands repeated and filled, variables expanded.
    QString html() const;
    // The final HTML as a document for a preview on screen, fixed to the page width.
    void fillDocument(QTextDocument &document) const;
    // Paints the sheet on the printer. With a page width the page is that wide and as tall as the
    // content (a receipt roll); without one the printer's page size is kept and the content runs
    // over as many pages as it needs, each numbered, a table's head (<thead>) repeated on each.
    Status print(QPrinter &printer) const;

    static QString escaped(const QString &value);

private:
    struct Range
    {
        qsizetype openStart;
        qsizetype innerStart;
        qsizetype innerEnd;
        qsizetype closeEnd;
        QString name;
    };
    QList<Range> memoRanges(const QString &name) const;
    QString expand(const QString &text, const QVariantMap *record) const;

    QString m_source;
    QMap<QString, QList<QVariantMap>> m_datasets; // keyed by the lower-case name
    bool m_keepUnboundBands = false;
    QString m_dateFormat;
    QDateTime m_moment;
};

// For the template editor: the file's text, and an atomic save.
Result<QString> readTemplateFile(const QString &path);
Status saveTemplateFile(const QString &path, const QString &text);
