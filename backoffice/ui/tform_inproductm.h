#pragma once

// The list of the stock documents of one kind, in the order they were made, with a period filter;
// it opens the document editor for a new or the current document and deletes a document whole.

#include "core/office/tlistwindow.h"

class TDM;

class TForm_InProductM : public TListWindow
{
    Q_OBJECT

public:
    TForm_InProductM(TDM &dm, Ui &ui, const QString &loginUser, int docType,
                     QWidget *parent = nullptr);

    const int DocType;

    // Opens the list of the kind; false when it could not be read (shown).
    bool openWindow();

    void newDocument();
    void modifyDocument();
    void deleteDocument();
    void filter();
    // The list for a period (what the date-range dialog gives), from and to both included.
    bool filterPeriod(const QDate &from, const QDate &to);

private:
    qlonglong currentId() const;
    void reopen(qlonglong current);

    TDM &m_dm;
};
