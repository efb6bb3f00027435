#pragma once

// The window of Fernwick: the choice between the embedded file and a server, the server's
// connection values, and OK, which checks the server database (creating it when missing) and
// writes "db.ini". Its work is done by tools/setup/fernwick.h.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Ui;

class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMain(Ui &ui, QWidget *parent = nullptr);

    QRadioButton *accessButton() const { return m_accessButton; }
    QRadioButton *serverButton() const { return m_serverButton; }
    QLineEdit *serverEdit() const { return m_serverEdit; }
    QLineEdit *databaseEdit() const { return m_databaseEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QLabel *creatingLabel() const { return m_creatingLabel; }

    // Fills the window from "db.ini"; done when it is first shown.
    void loadSettings();
    void accept();

private:
    void buildUi();
    void updateEnabled();

    Ui &m_ui;
    QString m_keyText;
    QRadioButton *m_accessButton = nullptr;
    QRadioButton *m_serverButton = nullptr;
    QLineEdit *m_serverEdit = nullptr;
    QLineEdit *m_databaseEdit = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_creatingLabel = nullptr;
};
