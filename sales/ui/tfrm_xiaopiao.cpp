/*
 * Builds the receipt's printer settings window and keeps it in step with the saved printer
 * settings. The constructor builds the two lists and four buttons. loadSettings then reads
 * PrinterSettings once and selects the saved printer and template. From then on, each choice the
 * user makes is written back at once through savePrintPort or savePagerStr. "Design Report" and
 * "Preview" run the onDesign and onPreview callbacks when they are set, and Design falls back to
 * this window's own ReceiptPrinter. Every Status that comes back passes through report, which
 * stays silent on success and on Cancelled.
 */
#include "sales/ui/tfrm_xiaopiao.h"

#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"
#include "sales/receipt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_xiaopiao::TFrm_xiaopiao(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_ui(ui), m_printer(ui)
{
    setObjectName(QStringLiteral("Frm_xiaopiao"));
    setWindowTitle(QStringLiteral("Windows print Setting"));
    buildUi();
    // loadSettings fills the lists that buildUi has just made, so it must come second.
    loadSettings();
}

void TFrm_xiaopiao::buildUi()
{
    m_printerBox = new QComboBox(this);
    m_printerBox->setObjectName(QStringLiteral("cboPrinter"));
    m_printerBox->setMinimumWidth(220);
    // Only the list can be used: a typed name would not be a template that exists.
    m_templateBox = new QComboBox(this);
    m_templateBox->setObjectName(QStringLiteral("cboPager"));
    m_templateBox->setEditable(false);

    // With autoDefault off, a button does not become the dialog's default when it gets the focus,
    // so Enter does not press it.
    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_designButton = button("btnDesign", "Design Report");
    m_previewButton = button("btnPreview", "Preview");
    m_restoreButton = button("btnRestore", "To restore authorship");
    m_exitButton = button("btnExit", "Exit");
    auto *notice = new QLabel(QStringLiteral("Notice\uFF1AHere to Set Report  format"), this);
    notice->setObjectName(QStringLiteral("lblNotice"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Printer Driver"), this), 0, 0);
    grid->addWidget(m_printerBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Paper width"), this), 1, 0);
    grid->addWidget(m_templateBox, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_designButton);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(grid);
    layout->addWidget(notice);
    layout->addLayout(buttons);

    // activated is emitted only for a choice the user makes, not for the setCurrentIndex calls in
    // loadSettings, so loading never writes the settings back through these slots.
    connect(m_printerBox, &QComboBox::activated, this, &TFrm_xiaopiao::printerChosen);
    connect(m_templateBox, &QComboBox::activated, this, &TFrm_xiaopiao::templateIndexChosen);
    // Without onDesign, the editor opens on the selected template with an empty receipt.
    connect(m_designButton, &QPushButton::clicked, this, [this] {
        if (onDesign)
            report(onDesign());
        else
            report(m_printer.PrintReceipt(ReceiptPrinter::Design, {}, templateName(), this));
    });
    // Without onPreview the button does nothing.
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        if (onPreview)
            report(onPreview());
    });
    connect(m_restoreButton, &QPushButton::clicked, this, &TFrm_xiaopiao::restore);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrm_xiaopiao::loadSettings()
{
    const PrinterSettings settings = PrinterSettings::load();

    m_printerBox->addItems(QPrinterInfo::availablePrinterNames());
    // A printer the settings name but CUPS no longer lists is still shown as the one set.
    if (!settings.PrintPort.isEmpty() && m_printerBox->findText(settings.PrintPort) < 0)
        m_printerBox->insertItem(0, settings.PrintPort);
    // With an empty PrintPort, findText gives -1 and no printer is selected. A saved name the
    // system did not list was just put at index 0 and is found there.
    m_printerBox->setCurrentIndex(m_printerBox->findText(settings.PrintPort));

    m_templateBox->addItems(ReceiptTemplates());
    const QString chosen = ReceiptTemplateName(settings.PagerStr);
    // When the saved value gives no template name, the first template in the list is taken and
    // saved at once. With an empty list, currentText is empty and that empty name is what gets
    // saved.
    if (chosen.isEmpty()) {
        m_templateBox->setCurrentIndex(0);
        report(PrinterSettings::savePagerStr(m_templateBox->currentText()));
        return;
    }
    // MatchFixedString compares without regard to case. A saved name missing from the list is
    // appended and selected, so it is still shown as the current one.
    int index = m_templateBox->findText(chosen, Qt::MatchFixedString);
    if (index < 0) {
        m_templateBox->addItem(chosen);
        index = m_templateBox->count() - 1;
    }
    m_templateBox->setCurrentIndex(index);
}

QString TFrm_xiaopiao::templateName() const
{
    return m_templateBox->currentText();
}

void TFrm_xiaopiao::printerChosen(int index)
{
    report(PrinterSettings::savePrintPort(m_printerBox->itemText(index)));
}

void TFrm_xiaopiao::templateIndexChosen(int index)
{
    // The name is saved first, then templateChosen hands it to any listener.
    const QString name = m_templateBox->itemText(index);
    report(PrinterSettings::savePagerStr(name));
    emit templateChosen(name);
}

void TFrm_xiaopiao::restore()
{
    // Only an explicit Yes goes on.
    if (m_ui.ask(QStringLiteral("Are you sure want to restore authorship"),
                 QStringLiteral("Warning"), Ui::Buttons::YesNo,
                 Ui::Icon::Warning) != Ui::Answer::Yes)
        return;
    // The template restored is the one currently selected in the list.
    const Status restored = RestoreTemplate(templateName());
    if (!restored) {
        m_ui.message(QStringLiteral("The template was not restored. %1").arg(restored.error()),
                     QStringLiteral("Error"), Ui::Icon::Critical);
        return;
    }
    m_ui.message(QStringLiteral("Restore is ok"));
}

void TFrm_xiaopiao::report(const Status &status)
{
    // Success shows nothing, and neither does a Cancelled failure, which comes from the user's own
    // choice.
    if (!status && status.kind() != ErrorKind::Cancelled)
        m_ui.message(status.error(), QStringLiteral("Error"), Ui::Icon::Critical);
}

void TFrm_xiaopiao::showEvent(QShowEvent *event)
{
    // This runs only on the first show. The size is fixed at the larger of the size hint and the
    // current size in each direction, then the window is centred on its owner. Later shows keep
    // both.
    if (!m_placed) {
        m_placed = true;
        setFixedSize(sizeHint().expandedTo(size()));
        centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}
