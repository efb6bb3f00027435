#pragma once

// The printed stock document: "jinhuo.html" of the program folder filled with the document's head
// and lines as the editor's grid shows them, masked columns and their sums included, its title
// memo "Memo1" holding the kind's print label, "Memo4" empty, "Memo18" "Notice:" and "Memo19"
// "Total:" followed by the sum of the Total column.

#include "backoffice/stockdocuments.h"
#include "core/office/templaterenderer.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;
class Ui;

class DocumentPrint
{
public:
    // `columns` are the lines' columns as the editor shows them to its user (masked or not).
    DocumentPrint(const QSqlDatabase &db, DocumentHeader header, GridColumns columns);

    Result<TemplateRenderer> prepare() const;
    Status printToPdf(const QString &fileName) const;
    // The print preview, run modally through the Ui.
    Status preview(Ui &ui, QWidget *parent) const;

private:
    QSqlDatabase m_db;
    DocumentHeader m_header;
    GridColumns m_columns;
};
