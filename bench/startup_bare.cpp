// The bare side of bench_startup: a plain Qt widgets program that shows one dialog of the login
// window's widgets (two labels and boxes, two buttons, a line of text) and waits.

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("BareLogin"));
    auto *grid = new QGridLayout(&dialog);
    auto *user = new QLineEdit(QStringLiteral("1"), &dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("UserId"), &dialog), 0, 0);
    grid->addWidget(user, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), &dialog), 1, 0);
    grid->addWidget(password, 1, 1, 1, 2);
    grid->addWidget(new QPushButton(QStringLiteral("Login"), &dialog), 2, 1);
    grid->addWidget(new QPushButton(QStringLiteral("Cancel"), &dialog), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Support Access database and SQL server"), &dialog),
                    3, 0, 1, 3, Qt::AlignCenter);
    password->setFocus();
    return dialog.exec();
}
