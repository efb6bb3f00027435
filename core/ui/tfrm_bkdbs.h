#pragma once

// "Backup": writes the database to a new backup file in the backup folder, and puts a chosen
// backup in place of the database after a confirmation and the administrator's password. The
// work is DatabaseBackup's and runs on a thread of its own, so the window keeps repainting: while
// it runs, a progress bar moves, the buttons are disabled and the memo gets a line as each step
// ends; the window asks, shows progress lines and reports.

#include "core/maintenance/backup.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QThread;
class QPlainTextEdit;
class QPushButton;
class TDM;
class Ui;

class TFrm_BkDbs : public QDialog
{
    Q_OBJECT

public:
    TFrm_BkDbs(TDM &dm, Ui &ui, QString loginUser, QWidget *parent = nullptr);
    // Waits for work still running.
    ~TFrm_BkDbs() override;

    QPushButton *backupButton() const { return m_backupButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    QLabel *statusText() const { return m_statusText; }
    QPlainTextEdit *memo() const { return m_memo; }
    QProgressBar *progressBar() const { return m_progressBar; }
    // A backup or restore is running.
    bool isWorking() const { return m_worker != nullptr; }
    DatabaseBackup &backup() { return m_backup; }

    static QString separator() { return QStringLiteral("-------------------"); }

signals:
    // A backup or restore ended and its outcome was shown.
    void workFinished();

protected:
    // Not closed while work runs.
    void reject() override;

private:
    void buildUi();
    // Runs `work` on a worker thread, the window showing that it works; `done` runs on the
    // window's thread once it ended.
    void runWork(std::function<void()> work, std::function<void()> done);
    void setWorking(bool working);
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
    QProgressBar *m_progressBar = nullptr;
    QThread *m_worker = nullptr;
};
