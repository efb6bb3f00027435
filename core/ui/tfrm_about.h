#pragma once

// The About box: the program's title, version and build.

#include <QDialog>

class TFrm_about : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_about(QWidget *parent = nullptr);

    // The version the build was made with.
    static QString FileVersionText();
};
