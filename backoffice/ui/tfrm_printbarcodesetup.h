#pragma once

// The label layout settings: one field per key of "AppOpt.ini", shown as the file holds it
// (empty where a key is missing) and written back as typed by "&OK"; the label window checks
// the values when it loads them.

#include "core/ui/tfrm_base.h"

#include <QList>

struct OptionKey;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFrm_PrintBarcodeSetup : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TFrm_PrintBarcodeSetup(Ui &ui, QWidget *parent = nullptr);

    QString fieldText(const OptionKey &key) const;
    void setFieldText(const OptionKey &key, const QString &text);
    QComboBox *sizeBox() const { return m_sizeBox; }
    QComboBox *typeBox() const { return m_typeBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *defaultButton() const { return m_defaultButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    static QString savedText() { return QStringLiteral("保存成功!"); }
    static QString defaultQuestion() { return QStringLiteral("你要恢复默认值吗？"); }

    void save();
    void restoreDefaults();

private:
    struct Field
    {
        const OptionKey *key;
        QLineEdit *edit;
    };

    void buildUi();
    QLineEdit *addField(const OptionKey &key, const char *objectName, QComboBox *box = nullptr);
    const Field *fieldOf(const OptionKey &key) const;

    QList<Field> m_fields;
    QComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
