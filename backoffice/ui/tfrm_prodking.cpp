/*
 * Shows the category tree with buttons and function keys that pass new, rename and delete to
 * KindCommands, which works on the same tree widget. The constructor builds the widgets and
 * commands; openWindow then fills the tree from the database and must run before the tree holds
 * anything. button finds a created command button by its caption.
 */
#include "backoffice/ui/tfrm_prodking.h"

#include "backoffice/ui/kindcommands.h"
#include "core/ui/fkeytable.h"
#include "core/ui/keynavigation.h"
#include "core/ui/kindtree.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrm_ProdKing::TFrm_ProdKing(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db)
{
    setListWindowFlags(*this);
    setObjectName(QStringLiteral("Frm_ProdKing"));
    setWindowTitle(QStringLiteral("Categories"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);
    // The tree is created before KindCommands because KindCommands is handed its pointer; every
    // F-key lambda below acts through m_kinds.
    m_kinds = std::make_unique<KindCommands>(ui, db, m_tree, Categories::Place::CategoriesWindow);
    auto *keys = new DialogKeys(*this,
                                {{Qt::Key_F2, QStringLiteral("F2-New"), 0, false,
                                  [this] {
                                      m_kinds->newKind();
                                  }},
                                 {Qt::Key_F3, QStringLiteral("F3-Modify"), 0, false,
                                  [this] {
                                      m_kinds->renameKind();
                                  }},
                                 {Qt::Key_F4, QStringLiteral("F4-Delete"), 0, false,
                                  [this] {
                                      m_kinds->deleteKind();
                                  }},
                                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
                                  [this] {
                                      reject();
                                  }},
                                 {0, QStringLiteral("Help"), 0, false,
                                  [this] {
                                      m_ui.message(helpText());
                                  }}},
                                KeyMatch::Exact);
    // One button is made per command, in the listed order, and kept in m_buttons so that button()
    // can find it by caption.
    for (const FKeyCommand &command : keys->commands()) {
        QPushButton *button = keys->button(command.caption);
        makeTabCommand(*button);
        buttons->addWidget(button);
        m_buttons << button;
    }
    buttons->addStretch();
    // The width is at least 420 or the layout's hint, whichever is larger; the height is always
    // 520.
    resize(qMax(sizeHint().width(), 420), 520);
}

TFrm_ProdKing::~TFrm_ProdKing() = default;

QString TFrm_ProdKing::helpText()
{
    return QStringLiteral(
        "Categories use: the first category and then select the new button point\n"
        "new to add a category below the selected one.\n"
        "Select the top \"Categories\" and press new to add main categories;\n"
        "select a category and press new to add its subcategories;\n"
        "select a subcategory and press new to add sub-subcategories.\n"
        "Categories go three levels deep.");
}

bool TFrm_ProdKing::openWindow()
{
    // The tree is emptied before it is filled from the database starting at "0"; on failure the
    // error is shown and false is returned.
    m_tree->clear();
    if (Status filled = FillKindTree(m_db, QStringLiteral("0"), m_tree); !filled) {
        m_ui.message(filled.error(), {}, Ui::Icon::Warning);
        return false;
    }
    // The root is selected so that F2 adds a main category before any click.
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0)) {
        m_tree->setCurrentItem(root);
        root->setExpanded(true);
    }
    m_tree->setFocus();
    return true;
}

// Matches the exact button text, including the key prefix such as "F2-New"; any other caption
// gives nullptr.
QPushButton *TFrm_ProdKing::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}
