#pragma once

// The categories window: the category tree with new, rename and delete, three levels deep.

#include <QDialog>
#include <QSqlDatabase>

#include <memory>

class KindCommands;
class QPushButton;
class QTreeWidget;
class Ui;

class TFrm_ProdKing : public QDialog
{
    Q_OBJECT

public:
    TFrm_ProdKing(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TFrm_ProdKing() override;

    static QString helpText();

    bool openWindow();
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *button(const QString &caption) const;

private:
    Ui &m_ui;
    QSqlDatabase m_db;
    QTreeWidget *m_tree = nullptr;
    std::unique_ptr<KindCommands> m_kinds;
    QList<QPushButton *> m_buttons;
};
