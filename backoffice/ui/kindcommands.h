#pragma once

// New, rename and delete of categories on a tree, as the categories window and the goods
// window's tree run them: the same id rule and statements, each place with its own depth and
// messages. The tree changes only after the database did.

#include "backoffice/categories.h"

#include <QSqlDatabase>

class QTreeWidget;
class QTreeWidgetItem;
class Ui;

class KindCommands
{
public:
    KindCommands(Ui &ui, const QSqlDatabase &db, QTreeWidget *tree, Categories::Place place);

    static QString nameDialogTitle() { return QStringLiteral("Name"); }
    static QString nameLabel() { return QStringLiteral("Category Name"); }

    // Each acts on the selected node and does nothing without one; true when it changed a row.
    bool newKind();
    bool renameKind();
    bool deleteKind();

private:
    QTreeWidgetItem *selected() const;
    int levelOf(const QTreeWidgetItem *node) const;

    Ui &m_ui;
    QSqlDatabase m_db;
    QTreeWidget *m_tree;
    Categories::Place m_place;
};
