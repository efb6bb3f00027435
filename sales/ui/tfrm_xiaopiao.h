#pragma once

// The printer settings of the receipt: which printer ("PrintPort") and which template
// ("PagerStr"), with the template's editor, a preview of the current bill and the restore of a
// template from its shipped backup. Choices are written to "Option.ini" at once.

#include "sales/ui/receiptprinter.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class Ui;

class TFrm_xiaopiao : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_xiaopiao(Ui &ui, QWidget *parent = nullptr);

    // The chosen template, for the sale screen's ReceiptTemplate.
    QString templateName() const;

    // "Preview": set by the sale screen, which fills the receipt from its lines. "Design Report":
    // the editor on templateName() unless the sale screen takes it over. A failure they return is
    // shown here, over this window, unless it is Cancelled.
    std::function<Status()> onPreview;
    std::function<Status()> onDesign;

    QComboBox *printerBox() const { return m_printerBox; }
    QComboBox *templateBox() const { return m_templateBox; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *exitButton() const { return m_exitButton; }

signals:
    void templateChosen(const QString &templateName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void loadSettings();
    void printerChosen(int index);
    void templateIndexChosen(int index);
    void restore();
    void report(const Status &status);

    Ui &m_ui;
    ReceiptPrinter m_printer;
    QComboBox *m_printerBox = nullptr;
    QComboBox *m_templateBox = nullptr;
    QPushButton *m_designButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    bool m_placed = false;
};
