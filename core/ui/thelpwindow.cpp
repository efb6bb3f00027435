#include "core/ui/thelpwindow.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Shows a local HTML file in a QTextBrowser with a Close button. The path is made absolute and
// loaded as a local-file URL. When the document has a title of its own, that title replaces "Help"
// as the window title.
THelpWindow::THelpWindow(const QString &file, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Help"));
    resize(760, 600);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // With external opening off, the browser follows clicked links itself, inside this window.
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    if (!m_browser->documentTitle().isEmpty())
        setWindowTitle(m_browser->documentTitle());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
}
