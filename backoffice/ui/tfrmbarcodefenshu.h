#pragma once

// The copies dialog before labels are built: the number of copies and the optional lines of a
// label, remembered in "Option.ini". "Print" is its only way out.

#include "backoffice/labels/labellayout.h"
#include "core/ui/tfrm_base.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFrmBarcodeFenshu : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TFrmBarcodeFenshu(Ui &ui, QWidget *parent = nullptr);

    QLineEdit *copiesEdit() const { return m_copiesEdit; }
    QCheckBox *priceBox() const { return m_priceBox; }
    QCheckBox *memberPriceBox() const { return m_memberPriceBox; }
    QCheckBox *titleBox() const { return m_titleBox; }
    QCheckBox *specBox() const { return m_specBox; }
    QPushButton *printButton() const { return m_printButton; }

    QString copiesText() const;
    // The four check boxes; copies stays at 1 (the caller converts the text).
    LabelOptions lines() const;

    void print();

public slots:
    void reject() override;

private:
    void buildUi();

    QLineEdit *m_copiesEdit = nullptr;
    QCheckBox *m_priceBox = nullptr;
    QCheckBox *m_memberPriceBox = nullptr;
    QCheckBox *m_titleBox = nullptr;
    QCheckBox *m_specBox = nullptr;
    QPushButton *m_printButton = nullptr;
};
