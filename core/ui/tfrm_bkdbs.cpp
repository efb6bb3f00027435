/*
 * Runs backup and restore as one job at a time on a QThread made by runWork. The job fills a
 * result that is shared with a completion handler. That handler runs on the window's thread,
 * deletes the thread, re-enables the buttons, reports the result and emits workFinished. Progress
 * lines from the worker reach the memo through invokeMethod calls queued to this window. While a
 * job runs, the buttons are disabled, reject is ignored, and the destructor keeps processing
 * events until the thread has ended.
 */
#include "core/ui/tfrm_bkdbs.h"

#include "core/optionkeys.h"
#include "core/ui/tfrmadmincheck.h"
#include "core/ui/ui.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

TFrm_BkDbs::TFrm_BkDbs(TDM &dm, Ui &ui, QString loginUser, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_loginUser(std::move(loginUser)), m_backup(dm)
{
    setObjectName(QStringLiteral("Frm_BkDbs"));
    setWindowTitle(QStringLiteral("Backup"));
    buildUi();
    // invokeMethod with this as context queues the call when it comes from the worker, so addLine
    // always runs on the window's thread.
    m_backup.setProgress([this](const QString &line) {
        QMetaObject::invokeMethod(this, [this, line] { addLine(line); });
    });
}

TFrm_BkDbs::~TFrm_BkDbs()
{
    // The work may still need this thread for the connection, so events run while it ends.
    while (m_worker && !m_worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // processEvents in the loop above may already have run the finished handler, which deletes the
    // thread and nulls m_worker; this test covers that case.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void TFrm_BkDbs::reject()
{
    // Esc and the close button do nothing while a job runs, so the window cannot be closed in the
    // middle of the work.
    if (!isWorking())
        QDialog::reject();
}

void TFrm_BkDbs::setWorking(bool working)
{
    // Exit is disabled too; together with reject this leaves no way to close the window during a
    // job.
    for (QPushButton *button : {m_backupButton, m_restoreButton, m_exitButton})
        button->setEnabled(!working);
    m_progressBar->setVisible(working);
}

void TFrm_BkDbs::runWork(std::function<void()> work, std::function<void()> done)
{
    setWorking(true);
    // The thread only wraps the work here; nothing runs until start() below.
    m_worker = QThread::create(std::move(work));
    // The handler is queued to the window's thread. wait() makes sure the thread has fully ended
    // before it is deleted, and the buttons come back before done() reports.
    connect(m_worker, &QThread::finished, this, [this, done = std::move(done)] {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
        setWorking(false);
        done();
        emit workFinished();
    });
    m_worker->start();
}

void TFrm_BkDbs::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    m_statusText = new QLabel(QStringLiteral("Backup and Restore"), this);
    m_statusText->setObjectName(QStringLiteral("StaticText1"));
    layout->addWidget(m_statusText);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo);
    // Stands where a file-copy animation would: it moves while the work runs.
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("Animate1"));
    // A range of 0 to 0 turns the bar into a moving busy indicator with no percentage.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();
    layout->addWidget(m_progressBar);

    const auto note = [this, layout](const QString &text, const char *name) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
    };
    note(QStringLiteral("Note: Recovery process will overwrite the current\ndata, please backup "
                        "data before recovery process."),
         "Label1");
    note(QStringLiteral("Waring: this step is unrecoverable, use it with care."), "Label2");

    m_backupButton = new QPushButton(QStringLiteral("&Backup"), this);
    m_backupButton->setObjectName(QStringLiteral("BitBtn1"));
    m_restoreButton = new QPushButton(QStringLiteral("&Restore"), this);
    m_restoreButton->setObjectName(QStringLiteral("BitBtn2"));
    m_exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_backupButton, m_restoreButton, m_exitButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_backupButton, &QPushButton::clicked, this, &TFrm_BkDbs::backupClicked);
    connect(m_restoreButton, &QPushButton::clicked, this, &TFrm_BkDbs::restoreClicked);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrm_BkDbs::addLine(const QString &line)
{
    m_memo->appendPlainText(line);
}

void TFrm_BkDbs::backupClicked()
{
    if (isWorking())
        return;
    if (m_ui.ask(QStringLiteral("Backup, are you sure?"), QStringLiteral("backup"),
                 Ui::Buttons::YesNo) != Ui::Answer::Yes)
        return;
    // The folder is read on the window's thread before the job starts; the worker only receives
    // the copied string.
    const QString folder = readOptionFolder(Opt::backpath);
    m_statusText->setText(QStringLiteral("Begin to backup..."));
    addLine(QStringLiteral("running..."));
    // The result starts as a failure, so if the job never assigns it, the handler reports this
    // text. Both lambdas share ownership, so the result lives until the later of them is released.
    auto written = std::make_shared<Result<QString>>(
        fail(QStringLiteral("The backup did not run to its end.")));
    // The date is taken on the worker at the moment the job starts.
    runWork([this, folder, written] { *written = m_backup.backup(folder, QDate::currentDate()); },
            [this, written] {
                if (written->ok()) {
                    addLine(QStringLiteral("Path:[") + written->value() + QLatin1Char(']'));
                    addLine(BackupTexts::backupOk());
                    m_ui.message(BackupTexts::backupOk(), QStringLiteral("Prompt"));
                } else {
                    m_statusText->setText(BackupTexts::backupMiss());
                    addLine(BackupTexts::backupMiss());
                    addLine(written->error());
                    m_ui.message(BackupTexts::backupMissBox() + QLatin1Char('\n') +
                                     written->error(),
                                 QStringLiteral("Prompt"), Ui::Icon::Warning);
                }
                addLine(separator());
            });
}

void TFrm_BkDbs::restoreClicked()
{
    if (isWorking())
        return;
    const QString ready = QStringLiteral("Ready to Restore....");
    m_statusText->setText(ready);
    addLine(ready);
    const QString folder = readOptionFolder(Opt::backpath);
    const QString file =
        m_ui.openFileName(QStringLiteral("Open"), QStringLiteral("bck (*.bck);;*.* (*)"), folder);
    // An empty name means the file dialog was cancelled; the memo then keeps the "Ready" line with
    // no separator.
    if (file.isEmpty())
        return;
    // Only an explicit OK counts; Cancel and closing the box both stop the restore.
    const bool confirmed = m_ui.ask(QStringLiteral("Data will be covered!,Whether to continue?"),
                                    QStringLiteral("Warning!"), Ui::Buttons::OkCancel,
                                    Ui::Icon::Warning) == Ui::Answer::Ok;
    if (!confirmed) {
        addLine(separator());
        return;
    }
    // The restore needs a second, administrator check shown as a modal dialog; only a ResultText
    // of "mrOk" lets it go on.
    TfrmAdminCheck admin(m_dm, m_ui, this);
    m_ui.runModal(admin);
    if (admin.ResultText != QLatin1String("mrOk")) {
        addLine(separator());
        return;
    }
    addLine(ready);
    // The dump of the previous server database goes to the backup folder, or beside the chosen
    // file when there is none.
    const QString keepFolder = QFileInfo(folder).isDir() ? folder : QFileInfo(file).absolutePath();
    // The restore result is shared the same way as the backup result, and it is read only after
    // the thread has finished.
    auto outcome = std::make_shared<RestoreOutcome>();
    runWork([this, file, keepFolder,
             outcome] { *outcome = m_backup.restore(file, m_loginUser, keepFolder); },
            [this, file, outcome] {
                if (outcome->ok) {
                    addLine(BackupTexts::restoreOk());
                    m_ui.message(BackupTexts::restoreOk(), QStringLiteral("Prompt"));
                } else {
                    // When a cause is given, it goes on the first line, with the note that names
                    // the file below it.
                    QString what = outcome->failureNote(file);
                    if (const QString cause = outcome->cause(); !cause.isEmpty())
                        what = cause + QLatin1Char('\n') + what;
                    m_statusText->setText(BackupTexts::restoreMiss());
                    addLine(BackupTexts::restoreMissMemo());
                    addLine(what);
                    m_ui.message(BackupTexts::restoreMissBox() + QLatin1Char('\n') + what,
                                 QStringLiteral("Prompt"), Ui::Icon::Warning);
                }
                addLine(separator());
            });
}
