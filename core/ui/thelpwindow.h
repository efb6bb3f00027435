#pragma once

// The program's own help window: an HTML document of the program folder in a QTextBrowser, so
// help opens on a machine without a desktop browser too. Links inside the document follow in the
// same window.

#include <QDialog>

class QTextBrowser;

class THelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit THelpWindow(const QString &file, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};
