/*
 * A dialog that edits a template's source text in a fixed-width editor beside a rendered preview
 * and writes the text back to its file. The constructor builds the widgets, loads the file (an
 * empty text when the read gives nothing) and clears the modified flag, so only later typing
 * counts as a change. Each text change re-renders the whole source into the preview through
 * TemplateRenderer. Save writes the file and clears the flag. Close goes through reject(), which
 * asks whether to save a modified text first.
 */
#include "core/office/ttemplateeditor.h"

#include "core/office/templaterenderer.h"
#include "core/ui/ui.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Millimetres per inch, used to turn the template's page width into screen pixels.
constexpr double kMmPerInch = 25.4;

} // namespace

TTemplateEditor::TTemplateEditor(Ui &ui, const QString &path, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_path(path)
{
    setObjectName(QStringLiteral("TemplateEditor"));
    setWindowTitle(QStringLiteral("Template editor - %1").arg(QFileInfo(path).fileName()));
    buildUi();
    // A template that is not there yet is written by the first save.
    const auto text = readTemplateFile(path);
    m_sourceEdit->setPlainText(text ? *text : QString());
    // Cleared after loading so isModified() reflects only edits made in the dialog, and closing an
    // untouched template asks nothing.
    m_sourceEdit->document()->setModified(false);
    // Renders the loaded text so the preview matches the source when the dialog opens.
    updatePreview();
}

void TTemplateEditor::buildUi()
{
    m_sourceEdit = new QPlainTextEdit(this);
    m_sourceEdit->setObjectName(QStringLiteral("SourceEdit"));
    m_sourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_sourceEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    // Links in the rendered template are not followed, so clicking one cannot replace the
    // preview's document.
    m_preview->setOpenLinks(false);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_sourceEdit);
    splitter->addWidget(m_preview);
    // The source gets three shares of any extra width for every two that go to the preview.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    m_saveButton = new QPushButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    // Neither button becomes the default on focus, so Return does not save or close the dialog
    // through them.
    m_saveButton->setAutoDefault(false);
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(980, 620);

    // Every keystroke re-renders the whole template.
    connect(m_sourceEdit, &QPlainTextEdit::textChanged, this, &TTemplateEditor::updatePreview);
    // The lambda drops save()'s result, which the clicked signal has no use for.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_closeButton, &QPushButton::clicked, this, &TTemplateEditor::reject);
}

bool TTemplateEditor::isModified() const
{
    return m_sourceEdit->document()->isModified();
}

void TTemplateEditor::updatePreview()
{
    TemplateRenderer renderer(m_sourceEdit->toPlainText());
    // Bands with no data bound to them stay in the preview instead of being left out.
    renderer.setKeepUnboundBands(true);
    // Read before fillDocument refills the document and restored at the end, so the view keeps its
    // place while the user types.
    const int scroll = m_preview->verticalScrollBar() ? m_preview->verticalScrollBar()->value() : 0;
    renderer.fillDocument(*m_preview->document());
    // The preview is as wide as the paper the template is meant for.
    const double widthMm = renderer.pageWidthMm();
    // For example, 80 mm at 96 dpi wraps at qRound(80 / 25.4 * 96) = 302 pixels. A width of 0 or
    // less means the template names no paper, so the text wraps at the widget's own width.
    if (widthMm > 0) {
        const QScreen *screen =
            m_preview->screen() ? m_preview->screen() : QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
        m_preview->setLineWrapMode(QTextEdit::FixedPixelWidth);
        m_preview->setLineWrapColumnOrWidth(qRound(widthMm / kMmPerInch * dpi));
    } else {
        m_preview->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    m_preview->verticalScrollBar()->setValue(scroll);
}

bool TTemplateEditor::save()
{
    const Status saved = saveTemplateFile(m_path, m_sourceEdit->toPlainText());
    // On failure the message is shown and the modified flag stays set, so a later close still
    // asks.
    if (!saved) {
        m_ui.message(saved.error(), {}, Ui::Icon::Critical);
        return false;
    }
    m_sourceEdit->document()->setModified(false);
    return true;
}

void TTemplateEditor::reject()
{
    if (isModified()) {
        switch (m_ui.ask(QStringLiteral("The template has changed. Save it before closing?"),
                         windowTitle(), Ui::Buttons::YesNoCancel)) {
        case Ui::Answer::Yes:
            // A failed save keeps the dialog open with the edits in place.
            if (!save())
                return;
            break;
        case Ui::Answer::No:
            break;
        // Cancel, or any other answer, keeps the dialog open.
        default:
            return;
        }
    }
    QDialog::reject();
}
