#pragma once

// The preview of a large label print: one page at a time, painted when it is shown, so a print
// of any number of pages opens at once and holds one page in memory. Print and PDF paint the
// pages one after another onto the printer or the file.

#include <QDialog>

class LabelPainter;
class QLabel;
class QPushButton;
class QSpinBox;
class Ui;

class TLabelPreview : public QDialog
{
    Q_OBJECT

public:
    TLabelPreview(Ui &ui, const LabelPainter &painter, QWidget *parent = nullptr);

    qint64 currentPage() const { return m_current; }
    void showPage(qint64 index);
    void setZoom(int zoom);
    void print();
    void savePdf();

    QLabel *pageView() const { return m_pageView; }
    QSpinBox *pageBox() const { return m_pageBox; }
    QPushButton *pdfButton() const { return m_pdfButton; }

private:
    void buildUi();

    Ui &m_ui;
    const LabelPainter &m_painter;
    qint64 m_current = 0;
    int m_zoom = 3;
    QLabel *m_pageView = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_pdfButton = nullptr;
};
