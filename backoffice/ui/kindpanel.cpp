/*
 * Builds the category tree beside a list window's grid and refills it. Refilling clears the tree,
 * then FillKindTree loads it from the category with id 0 downwards.
 */
#include "backoffice/ui/kindpanel.h"

#include "core/office/tlistwindow.h"
#include "core/ui/kindtree.h"
#include "core/ui/shopgrid.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

QTreeWidget *addKindPanel(TListWindow &window, const QString &objectName,
                          std::function<void(const QString &kindId)> clicked)
{
    auto *tree = new QTreeWidget(&window);
    tree->setObjectName(objectName);
    tree->setHeaderHidden(true);
    tree->setMaximumWidth(220);
    QObject::connect(tree, &QTreeWidget::itemClicked, &window,
                     [clicked = std::move(clicked)](QTreeWidgetItem *node) {
                         // A click with no item hands on an empty id.
                         clicked(node ? KindData(node).selfid : QString());
                     });
    // The window's layout is used as a vertical box. The grid leaves it and comes back in a row
    // behind the tree, taking all of the row's spare width.
    auto *outer = qobject_cast<QVBoxLayout *>(window.layout());
    outer->removeWidget(window.grid());
    auto *row = new QHBoxLayout;
    row->addWidget(tree);
    row->addWidget(window.grid(), 1);
    outer->addLayout(row, 1);
    return tree;
}

Status refillKindPanel(const QSqlDatabase &db, QTreeWidget *tree)
{
    tree->clear();
    return FillKindTree(db, QStringLiteral("0"), tree);
}
