#pragma once

// The template editor: the HTML source of a printed sheet beside a live preview of it, saved
// back to the template file. Stands in for a report designer; the preview shows the bands once
// with their fields as written and the renderer's variables expanded.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class Ui;

class TTemplateEditor : public QDialog
{
    Q_OBJECT

public:
    // A missing file opens an empty source; saving creates it.
    TTemplateEditor(Ui &ui, const QString &path, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    QPlainTextEdit *sourceEdit() const { return m_sourceEdit; }
    QTextBrowser *preview() const { return m_preview; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    bool isModified() const;

    // Writes the source to the file at once (a failed save leaves the old file whole).
    bool save();

public slots:
    void reject() override;

private:
    void buildUi();
    void updatePreview();

    Ui &m_ui;
    QString m_path;
    QPlainTextEdit *m_sourceEdit = nullptr;
    QTextBrowser *m_preview = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
