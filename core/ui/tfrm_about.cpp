/*
 * Shows a fixed-size About box: a 96-pixel picture drawn in code, the title, the build's version
 * string, a build line and an OK button. The version comes from the SHOPDESK_VERSION macro through
 * the static FileVersionText.
 */
#include "core/ui/tfrm_about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPixmap aboutPicture()
{
    // The picture is a rounded square inset 4 pixels on a transparent background, filled with a
    // diagonal gradient, with the two letters centred in white bold.
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 96, 96);
    gradient.setColorAt(0, QColor(0x00, 0x99, 0x99));
    gradient.setColorAt(1, QColor(0x00, 0x55, 0x55));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(4, 4, 88, 88, 14, 14);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(QRect(4, 4, 88, 88), Qt::AlignCenter, QStringLiteral("TQ"));
    return picture;
}

} // namespace

QString TFrm_about::FileVersionText()
{
    // QStringLiteral needs a literal, so SHOPDESK_VERSION must expand to a string literal when the
    // file is compiled.
    return QStringLiteral(SHOPDESK_VERSION);
}

TFrm_about::TFrm_about(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_about"));
    setWindowTitle(QStringLiteral("About Me"));
    // The flags give a plain dialog frame with a system menu and a close button, and no min/max
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *row = new QHBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(aboutPicture());
    row->addWidget(picture, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Torvel Quillmark POS"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() * 2);
    title->setFont(big);
    auto *version = new QLabel(QStringLiteral("Version   ") + FileVersionText(), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    column->addWidget(title);
    column->addWidget(version);
    column->addWidget(new QLabel(QStringLiteral("Bulid : 20060930"), this));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    row->addLayout(column);
    // The size is fixed only after every widget is added, so the box fits its full contents and
    // cannot be resized.
    setFixedSize(sizeHint());
}
