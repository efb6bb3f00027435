#pragma once

// "Backup": writes the database to a new backup file in the backup folder, and puts a chosen
// backup in place of the database after a confirmation and the administrator's password. The
// work is DatabaseBackup's; the window asks, shows progress lines and reports.

#include "core/maintenance/backup.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDM;
class Ui;

class TFrm_BkDbs : public QDialog
{
    Q_OBJECT

public:
    TFrm_BkDbs(TDM &dm, Ui &ui, QString loginUser, QWidget *parent = nullptr);

    QPushButton *backupButton() const { return m_backupButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    QLabel *statusText() const { return m_statusText; }
    QPlainTextEdit *memo() const { return m_memo; }
    DatabaseBackup &backup() { return m_backup; }

    static QString separator() { return QStringLiteral("-------------------"); }

private:
    void buildUi();
    void backupClicked();
    void restoreClicked();
    void addLine(const QString &line);

    TDM &m_dm;
    Ui &m_ui;
    QString m_loginUser;
    DatabaseBackup m_backup;
    QPushButton *m_backupButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QLabel *m_statusText = nullptr;
    QPlainTextEdit *m_memo = nullptr;
};
