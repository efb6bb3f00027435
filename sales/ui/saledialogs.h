#pragma once

// The small modal dialogs of the sale screen. Each is made for one use: the caller sets its box,
// runs it through the Ui seam and reads the public result fields afterwards. Number boxes take
// digits and "." only; Enter or the first button confirms, F12 or the second cancels.

#include "core/ui/fkeytable.h"
#include "core/ui/tfrm_base.h"
#include "sales/ui/numberedit.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class HeldListModel;
class QTableView;
class ShopGrid;
class TDM;

// The keys of a counter dialog that confirms with Enter and cancels with F12: `ok` and `cancel`
// are the captions of their buttons, and the commands of `before` come first, in the order of the
// focus chain. Escape does nothing, so a key meant for the sale screen cannot close the dialog.
QList<FKeyCommand> counterConfirmKeys(const QString &ok, const std::function<void()> &confirm,
                                      const QString &cancel, const std::function<void()> &reject,
                                      QList<FKeyCommand> before = {});

// The frame shared by the one-box dialogs: a label, the box, "<<Pad", a confirm and a cancel
// button. Any way of closing other than confirm counts as cancel.
class PosInputDialog : public TFrm_Base
{
    Q_OBJECT

public:
    QPushButton *padButton() const { return m_padButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    virtual void confirm() = 0;
    void reject() override;

protected:
    PosInputDialog(Ui &ui, QWidget *parent);
    // Lays out label, box, optional trailing label and "<<Pad" above the two buttons.
    void buildUi(const QString &label, QLineEdit *box, const QString &trailing,
                 const QString &okCaption, const QString &cancelCaption);
    virtual void cancelled() {}
    void showEvent(QShowEvent *event) override;

    QLineEdit *m_box = nullptr;

private:
    QPushButton *m_padButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// A number box dialog: confirm closes once the trimmed text reads as a number.
class PosNumberDialog : public PosInputDialog
{
    Q_OBJECT

public:
    bool Cancelled = false;

    NumberEdit *numberEdit() const { return m_numberEdit; }
    void confirm() override;

protected:
    PosNumberDialog(Ui &ui, QWidget *parent, const char *boxName, const QString &text,
                    bool zeroRefused);
    void cancelled() override { Cancelled = true; }

    NumberEdit *m_numberEdit = nullptr;

private:
    bool m_zeroRefused;
};

class TfrmPosInputQty : public PosNumberDialog
{
    Q_OBJECT

public:
    explicit TfrmPosInputQty(Ui &ui, QWidget *parent = nullptr);
    NumberEdit *qtyEdit() const { return m_numberEdit; }
};

class TFrmPosPriceInput : public PosNumberDialog
{
    Q_OBJECT

public:
    explicit TFrmPosPriceInput(Ui &ui, QWidget *parent = nullptr);
    NumberEdit *priceEdit() const { return m_numberEdit; }
};

// The discount percent of the current line (Mode 1), of the whole bill (2) or locked (3).
class TFrm_PosZhekouInput : public PosNumberDialog
{
    Q_OBJECT

public:
    explicit TFrm_PosZhekouInput(Ui &ui, QWidget *parent = nullptr);
    NumberEdit *zhekouEdit() const { return m_numberEdit; }

    int Mode = 0;
    void setMode(int mode);
    void confirm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCaption();
};

// Looks a member card up by the number exactly as typed. ModalOk is "OK" once one was found.
class TfrmPOSinputVIP : public PosInputDialog
{
    Q_OBJECT

public:
    TfrmPOSinputVIP(TDM &dm, Ui &ui, QWidget *parent = nullptr);
    QLineEdit *vipEdit() const { return m_box; }

    QString ModalOk;
    QString MemberNo;
    int MemberAuid = 0;

    void confirm() override;

private:
    TDM &m_dm;
};

// Picks the salesperson of the bill from the users, or takes a typed name. SalespersonName stays
// empty when cancelled.
class Tfrm_jinshouren : public QDialog
{
    Q_OBJECT

public:
    // What the combo box holds: jinshouren is text(20).
    static constexpr int MaxName = 20;

    Tfrm_jinshouren(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    QString SalespersonName;

    QComboBox *comboBox() const { return m_comboBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void loadNames();

    TDM &m_dm;
    Ui &m_ui;
    bool m_shown = false;
    QComboBox *m_comboBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// Asks for the number of the sale line to remove and has deleteLine remove it; deleteLine gets a
// number counted from 1 and answers false when the bill has fewer lines. Closes after every
// confirm with a number, whatever the outcome.
class TForm_Sale_delete : public QDialog
{
    Q_OBJECT

public:
    TForm_Sale_delete(Ui &ui, std::function<bool(int)> deleteLine, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *padButton() const { return m_padButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();

    Ui &m_ui;
    std::function<bool(int)> m_deleteLine;
    bool m_placed = false;
    QLineEdit *m_lineEdit = nullptr;
    QPushButton *m_padButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// The fixed table of the sale screen's commands.
class TFrmPosHelp : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TFrmPosHelp(Ui &ui, QWidget *parent = nullptr);

    QTableView *grid() const;
    ShopGrid *shopGrid() const { return m_grid; }
    HeldListModel *model() const { return m_model; }
    QPushButton *exitButton() const { return m_exitButton; }

private:
    void buildUi();

    HeldListModel *m_model = nullptr;
    ShopGrid *m_grid = nullptr;
    QPushButton *m_exitButton = nullptr;
};
