/*
 * Supplies the shop's banner picture. `shop` uses the program folder's MainLogo.jpg when that file
 * exists and loads, and otherwise falls back to `delivered`. `delivered` paints the application
 * title in white on a dark-to-light teal gradient, `Banner::height` pixels tall. `strip` puts that
 * picture in a fixed-height label that stretches it to the window's width.
 */
#include "core/ui/banner.h"

#include "core/programfolder.h"
#include "core/ui/tmainform.h"

#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace Banner {

QPixmap delivered(int width)
{
    QPixmap banner(width, height);
    QPainter painter(&banner);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, QColor(0x00, 0x55, 0x55));
    gradient.setColorAt(1, QColor(0x00, 0xA0, 0xA0));
    painter.fillRect(banner.rect(), gradient);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(banner.rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     TMainForm::applicationTitle());
    return banner;
}

QPixmap shop(int width)
{
    const QString path = programFile(QStringLiteral("MainLogo.jpg"));
    QPixmap logo;
    // A file that is present but cannot be read as a picture also falls back to the delivered one.
    if (QFileInfo::exists(path) && logo.load(path))
        return logo;
    return delivered(width);
}

QLabel *strip(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Image1"));
    label->setFixedHeight(height);
    label->setMinimumWidth(1);
    // Scaled contents plus an Ignored horizontal policy mean the label never asks for the
    // picture's width. The 800-pixel picture is stretched or squeezed to whatever width the layout
    // gives.
    label->setScaledContents(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setPixmap(shop(800));
    return label;
}

} // namespace Banner
