#pragma once

// The options dialog "Settings": the counter's devices, the backup folder and terminal mark, the
// scale labels and the taxes of "Option.ini", on four pages. It shows the values in effect
// (OptionValues::inEffect) and saves them whole through OptionValues::save, which checks every
// page first; a bad value is named, its field gets the focus and the dialog stays open.
// The openers ask for Right::Options first (the main window's menu table, the sale screen's
// "Set Tax").

#include "core/optionvalues.h"

#include <QDialog>
#include <QHash>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class Ui;

class TForm_AllOption : public QDialog
{
    Q_OBJECT

public:
    enum class Page
    {
        HardSettings,
        BackupPath,
        ElectronicScale,
        Taxes
    };

    explicit TForm_AllOption(Ui &ui, QWidget *parent = nullptr);

    void showPage(Page page);
    Page currentPage() const;

    static QString windowsDriverTip()
    {
        return QStringLiteral("Tips: do not recommend the use of \"Windows Printer Driver,\" "
                              "unless there are garbled printing can be used");
    }
    static QString taxHelpText();
    static const QStringList &displayTypes(); // "NONE", "lONGBAO:IC-851A", "BOSH:BS-D808"
    static const QStringList &scaleTypes();

    // What the controls hold, as save() would write it.
    OptionValues values() const;
    // SpeedButton1 "&Save": true when saved (the dialog is then accepted).
    bool save();
    // The ".." button: the chosen folder goes into the backup path.
    void chooseBackupFolder();
    // The "Help" menu item.
    void showReceiptHelp();

    QTabWidget *pages() const { return m_pages; }
    QCheckBox *discountAvailableBox() const { return m_frontRBox; } // CheckBox1
    QCheckBox *noPrintBox() const { return m_printBox; }            // CheckBox2
    QCheckBox *memberDiscountBox() const { return m_huiZKBox; }     // HuizkCheck
    QLineEdit *memberFactorEdit() const { return m_huiZKEdit; }     // HuiZKEdit
    QComboBox *decimalsBox() const { return m_decimalsBox; }        // cboXiaoShuWei
    QLineEdit *drawerEdit() const { return m_drawerEdit; }          // Edit1
    QLineEdit *cutterEdit() const { return m_cutterEdit; }          // Edit2
    QPushButton *drawerDefaultButton() const { return m_drawerDefaultButton; }
    QPushButton *cutterDefaultButton() const { return m_cutterDefaultButton; }
    QComboBox *printerBox() const { return m_printerBox; }         // PrintPort
    QComboBox *displayTypeBox() const { return m_displayTypeBox; } // GuXianComboBox
    QComboBox *displayPortBox() const { return m_displayPortBox; } // GuXianPort
    QLineEdit *backupPathEdit() const { return m_backupPathEdit; } // backpath
    QPushButton *backupPathButton() const { return m_backupPathButton; }
    QComboBox *posIdBox() const { return m_posIdBox; }         // cboPosId
    QComboBox *scaleTypeBox() const { return m_scaleTypeBox; } // cboMetiage
    // Biaoshi, Pd1, pd2, Pr1, pr2, pr3, pr4, by1, by2, by3, by4
    QLineEdit *positionEdit(std::size_t i) const { return m_positionEdits.at(i); }
    QWidget *secondValuePanel() const { return m_panel8; }                       // Panel8
    QWidget *secondDecimalsPanel() const { return m_panel9; }                    // Panel9
    QLineEdit *taxNameEdit(std::size_t i) const { return m_taxNameEdits.at(i); } // edtTax1..3
    QLineEdit *taxRateEdit(std::size_t i) const { return m_taxRateEdits.at(i); } // edtRate1..3
    QRadioButton *exclusiveButton() const { return m_exclusiveButton; }          // rbTaxType1
    QRadioButton *inclusiveButton() const { return m_inclusiveButton; }          // rbTaxType2
    QLineEdit *taxNumberEdit() const { return m_taxNumberEdit; }                 // edtTaxNumber
    QPushButton *taxHelpButton() const { return m_taxHelpButton; }               // "?"
    QPushButton *saveButton() const { return m_saveButton; }                     // SpeedButton1
    QPushButton *cancelButton() const { return m_cancelButton; }                 // SpeedButton2
    QMenuBar *menu() const { return m_menu; }

private:
    void buildUi();
    QWidget *buildHardPage();
    QWidget *buildBackupPage();
    QWidget *buildScalePage();
    QWidget *buildTaxPage();
    void load(const OptionValues &v);
    void showScalePanels();
    void printerChosen(const QString &name);
    void focusField(const QString &key);

    Ui &m_ui;
    QTabWidget *m_pages = nullptr;
    QCheckBox *m_frontRBox = nullptr;
    QCheckBox *m_printBox = nullptr;
    QCheckBox *m_huiZKBox = nullptr;
    QLineEdit *m_huiZKEdit = nullptr;
    QComboBox *m_decimalsBox = nullptr;
    QLineEdit *m_drawerEdit = nullptr;
    QLineEdit *m_cutterEdit = nullptr;
    QPushButton *m_drawerDefaultButton = nullptr;
    QPushButton *m_cutterDefaultButton = nullptr;
    QComboBox *m_printerBox = nullptr;
    QComboBox *m_displayTypeBox = nullptr;
    QComboBox *m_displayPortBox = nullptr;
    QLineEdit *m_backupPathEdit = nullptr;
    QPushButton *m_backupPathButton = nullptr;
    QComboBox *m_posIdBox = nullptr;
    QComboBox *m_scaleTypeBox = nullptr;
    std::array<QLineEdit *, 11> m_positionEdits{};
    QWidget *m_panel8 = nullptr;
    QWidget *m_panel9 = nullptr;
    std::array<QLineEdit *, 3> m_taxNameEdits{};
    std::array<QLineEdit *, 3> m_taxRateEdits{};
    QCheckBox *m_compoundBox = nullptr;
    QCheckBox *m_tax3ableBox = nullptr;
    QRadioButton *m_exclusiveButton = nullptr;
    QRadioButton *m_inclusiveButton = nullptr;
    QLineEdit *m_taxNumberEdit = nullptr;
    QPushButton *m_taxHelpButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QMenuBar *m_menu = nullptr;
    // The ini key of each field, for the focus after a refused save.
    QHash<QString, QWidget *> m_fieldOfKey;
};

// The receipt help window of the options dialog, "Small Ticket help".
class TForm_OptionHelp : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_OptionHelp(QWidget *parent = nullptr);
    static const QStringList &lines();
    QString memoText() const;
    QPlainTextEdit *memo() const { return m_memo; }

private:
    QPlainTextEdit *m_memo = nullptr;
};
