/*
 * Builds the frame of a frameless QDialog out of labels holding pictures painted at start-up:
 * caption pieces in an active and an inactive set, side and bottom strips, corners, and four
 * caption buttons drawn as glyphs. buildUi creates every piece once. finishCreate runs at the
 * first show unless usePlainFrame ran before it; it sizes the window around m_panelBkGnd, applies
 * the border icons and moves the menu into the tool-button bar. Afterwards, resizes and state
 * changes call layoutParts to reposition the pieces, and activation swaps the caption pictures.
 * Mouse input on the pieces reaches handleMouse through the event filter, which resizes at the
 * edges, drags by the caption and acts on button releases.
 */
#include "core/ui/tvrkneoform.h"

#include "core/ui/tmenubar.h"

#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace {

// Frame geometry of the template: the caption bar is 50 high, the sides 12 and 13 wide, the
// bottom 12 high; the pictures are drawn large enough that they only stretch from 800 x 600 up.
constexpr int CaptionHeight = 50;
// The caption end pieces are 85 and 100 wide. The right piece's outer line is drawn at
// RightTopWidth - 4 = 96, and layoutParts places that piece at w - 97, so its last three columns
// lie outside the window.
constexpr int LeftTopWidth = 85;
constexpr int RightTopWidth = 100;
constexpr int LeftWidth = 12;
constexpr int RightWidth = 13;
constexpr int BottomHeight = 12;
constexpr int PictureWidth = 800;
constexpr int PictureHeight = 600;
// ButtonWidth is also the step between caption buttons in layoutParts. The drawn face is
// ButtonWidth - 1 square from y 1.5, which fits inside the 19-pixel height.
constexpr int ButtonWidth = 17;
constexpr int ButtonHeight = 19;
constexpr int MenuBarLeft = 12;
constexpr int MenuBarTop = 27;
constexpr int MenuBarHeight = 22;
// The width, in pixels, of the band along each edge that hitTest treats as a resize handle.
constexpr int BandWidth = 5;
// Also the floor that resizeTo clamps to when the window is resized by hand.
constexpr QSize MinimumWindowSize(300, 200);

// The caption gradient runs light at the top, middle at 45% and dark at the bottom. The edge
// colour outlines the outer border.
struct CaptionColours
{
    QColor light;
    QColor middle;
    QColor dark;
    QColor edge;
};

// The active and inactive sets are painted into separate hidden labels, and showActivePictures
// copies one set or the other onto the visible pieces.
const CaptionColours ActiveCaption{QColor(0x6a, 0x9c, 0xdc), QColor(0x2f, 0x63, 0xb0),
                                   QColor(0x1b, 0x41, 0x82), QColor(0x10, 0x2a, 0x57)};
const CaptionColours InactiveCaption{QColor(0xc4, 0xc4, 0xc4), QColor(0x9a, 0x9a, 0x9a),
                                     QColor(0x80, 0x80, 0x80), QColor(0x5c, 0x5c, 0x5c)};
const QColor FrameColour(0x3a, 0x56, 0x80);
const QColor FrameEdge(0x10, 0x2a, 0x57);
const QColor PanelColour(0xcf, 0xcf, 0xcf);

enum class CaptionPiece
{
    Left,
    Middle,
    Right
};

// Paints one caption piece. The gradient fills the whole pixmap, so its uninitialised contents
// never show. Row 0 gets the edge colour and row 1 a lighter highlight.
QPixmap captionPicture(QSize size, const CaptionColours &colours, CaptionPiece piece)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0.0, colours.light);
    gradient.setColorAt(0.45, colours.middle);
    gradient.setColorAt(1.0, colours.dark);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(colours.light.lighter(130));
    painter.drawLine(0, 1, size.width() - 1, 1);
    painter.setPen(colours.edge);
    painter.drawLine(0, 0, size.width() - 1, 0);
    // The end pieces carry the outer edge and a softer glow towards the window's corners.
    if (piece == CaptionPiece::Left) {
        painter.drawLine(0, 0, 0, size.height() - 1);
        QLinearGradient glow(0, 0, size.width(), 0);
        glow.setColorAt(0.0, QColor(255, 255, 255, 70));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        // The glow covers the upper half from row 2 down and fades from the left edge inwards.
        painter.fillRect(QRect(1, 2, size.width() - 1, size.height() / 2), glow);
    } else if (piece == CaptionPiece::Right) {
        // Only the part that remains inside the window (it starts 97 pixels from the right).
        const int edge = RightTopWidth - 4;
        painter.drawLine(edge, 0, edge, size.height() - 1);
        QLinearGradient glow(0, 0, edge, 0);
        glow.setColorAt(0.0, QColor(255, 255, 255, 0));
        glow.setColorAt(1.0, QColor(255, 255, 255, 50));
        painter.fillRect(QRect(0, 2, edge, size.height() / 2), glow);
    }
    return pixmap;
}

// Always PictureWidth wide. The cool bar uses it as a texture brush, so a wider bar repeats it
// sideways.
QPixmap menuBarPicture(const CaptionColours &colours)
{
    QPixmap pixmap(PictureWidth, MenuBarHeight);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, MenuBarHeight);
    gradient.setColorAt(0.0, colours.light.lighter(150));
    gradient.setColorAt(1.0, colours.light.lighter(115));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(colours.edge);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

// Orientation of the gradient follows the piece: across the sides, down the bottom. The gradient
// is painted on one line and copied along the piece: painting the tall sides whole would start
// Qt's pool of painting threads, which nothing else before the first window needs.
QPixmap framePicture(QSize size, Qt::Orientation across, bool outerAtStart)
{
    // length runs along the gradient: the width for the side strips and the height for the bottom
    // strip. For example, the left strip (12 wide, outerAtStart true) is darkest at x 0, lightest
    // at x 6 and plain at x 12, and x 0 is overdrawn with FrameEdge.
    const int length = across == Qt::Horizontal ? size.width() : size.height();
    QImage line(across == Qt::Horizontal ? QSize(length, 1) : QSize(1, length),
                QImage::Format_RGB32);
    {
        QPainter painter(&line);
        QLinearGradient gradient = across == Qt::Horizontal ? QLinearGradient(0, 0, length, 0)
                                                            : QLinearGradient(0, 0, 0, length);
        gradient.setColorAt(outerAtStart ? 0.0 : 1.0, FrameColour.darker(140));
        gradient.setColorAt(0.5, FrameColour.lighter(120));
        gradient.setColorAt(outerAtStart ? 1.0 : 0.0, FrameColour);
        painter.fillRect(line.rect(), gradient);
        painter.setPen(FrameEdge);
        if (across == Qt::Horizontal)
            painter.drawPoint(outerAtStart ? 0 : length - 1, 0);
        else
            painter.drawPoint(0, outerAtStart ? 0 : length - 1);
    }
    // Horizontal gradients copy the one-row line into every row. Vertical gradients fill row y
    // with pixel y of the one-column line.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        if (across == Qt::Horizontal) {
            std::copy_n(reinterpret_cast<const QRgb *>(line.constScanLine(0)), size.width(), row);
        } else {
            const QRgb colour = reinterpret_cast<const QRgb *>(line.constScanLine(y))[0];
            std::fill_n(row, size.width(), colour);
        }
    }
    return QPixmap::fromImage(picture);
}

// Shaded like the bottom strip, so the corner joins it seamlessly. The outer column is redrawn as
// the edge line on the left or the right.
QPixmap cornerPicture(QSize size, bool left)
{
    QPixmap pixmap = framePicture(size, Qt::Vertical, false);
    QPainter painter(&pixmap);
    painter.setPen(FrameEdge);
    const int x = left ? 0 : size.width() - 1;
    painter.drawLine(x, 0, x, size.height() - 1);
    return pixmap;
}

enum class Glyph
{
    Minimize,
    Maximize,
    Restore,
    Close
};

// The background stays transparent, so only the rounded face shows over the caption. The face
// starts at half-pixel offsets, so its one-pixel outline lands on whole pixels.
QPixmap buttonPicture(Glyph glyph)
{
    QPixmap pixmap(ButtonWidth, ButtonHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 1.5, ButtonWidth - 1, ButtonWidth - 1);
    const QColor base = glyph == Glyph::Close ? QColor(0xc8, 0x3c, 0x2c) : QColor(0x3d, 0x70, 0xc0);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, base.lighter(150));
    gradient.setColorAt(1.0, base.darker(120));
    painter.setBrush(gradient);
    painter.setPen(QPen(base.darker(180), 1));
    painter.drawRoundedRect(face, 3, 3);

    // Antialiasing stays on only for Close's diagonals. The other glyphs are straight lines at .5
    // offsets and stay sharp without it.
    painter.setRenderHint(QPainter::Antialiasing, glyph == Glyph::Close);
    painter.setPen(QPen(Qt::white, 1.6));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Minimize:
        painter.drawLine(QPointF(5, 12.5), QPointF(12, 12.5));
        break;
    case Glyph::Maximize:
        painter.drawRect(QRectF(4.5, 5.5, 8, 7));
        painter.drawLine(QPointF(4.5, 6.5), QPointF(12.5, 6.5));
        break;
    case Glyph::Restore:
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(QRectF(6.5, 4.5, 6, 5));
        painter.setBrush(base);
        painter.drawRect(QRectF(4.5, 7.5, 6, 5));
        break;
    case Glyph::Close:
        painter.drawLine(QPointF(5.5, 6.5), QPointF(11.5, 12.5));
        painter.drawLine(QPointF(11.5, 6.5), QPointF(5.5, 12.5));
        break;
    }
    return pixmap;
}

// Feeds startSystemResize and resizeTo. None gives no edges, so resizeTo would leave the geometry
// unchanged.
Qt::Edges edgesOf(TvrkNeoForm::HitZone zone)
{
    using Zone = TvrkNeoForm::HitZone;
    switch (zone) {
    case Zone::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case Zone::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case Zone::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Zone::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case Zone::Left:
        return Qt::LeftEdge;
    case Zone::Top:
        return Qt::TopEdge;
    case Zone::Bottom:
        return Qt::BottomEdge;
    case Zone::Right:
        return Qt::RightEdge;
    case Zone::None:
        break;
    }
    return {};
}

// Diagonal zones get the diagonal cursors paired by direction, so TopLeft and BottomRight share
// one. None falls back to the arrow.
Qt::CursorShape cursorOf(TvrkNeoForm::HitZone zone)
{
    using Zone = TvrkNeoForm::HitZone;
    switch (zone) {
    case Zone::TopLeft:
    case Zone::BottomRight:
        return Qt::SizeFDiagCursor;
    case Zone::TopRight:
    case Zone::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Zone::Left:
    case Zone::Right:
        return Qt::SizeHorCursor;
    case Zone::Top:
    case Zone::Bottom:
        return Qt::SizeVerCursor;
    case Zone::None:
        break;
    }
    return Qt::ArrowCursor;
}

// A texture brush in the Window role, drawn tiled because the widget fills its own background.
void setPictureBrush(QWidget *widget, const QPixmap &pixmap)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(pixmap));
    widget->setPalette(palette);
}

} // namespace

// Frameless, so that the picture labels are the only frame. The 12-pixel font lists families in
// order of preference.
TvrkNeoForm::TvrkNeoForm(BorderStyle borderStyle, BorderIcons borderIcons, QWidget *parent)
    : QDialog(parent), m_borderStyle(borderStyle), m_borderIcons(borderIcons)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(MinimumWindowSize);

    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    setFont(font);

    // The pieces and the panel exist once construction ends, so callers can fill m_panelBkGnd
    // before the first show.
    buildUi();
}

void TvrkNeoForm::buildUi()
{
    // Creation order is stacking order: frame, caption bar, then what sits on the caption bar.
    m_imageActiveTop = addPicture(
        "ImageActiveTop",
        captionPicture({PictureWidth, CaptionHeight}, ActiveCaption, CaptionPiece::Middle), true);
    // Each hidden Active/Deactive label only stores a pixmap for showActivePictures. Only
    // m_imageTop, m_imageLeftTop and m_imageRightTop are shown.
    m_imageActiveLeftTop = addPicture(
        "ImageActiveLeftTop",
        captionPicture({LeftTopWidth, CaptionHeight}, ActiveCaption, CaptionPiece::Left), true);
    m_imageActiveRightTop = addPicture(
        "ImageActiveRightTop",
        captionPicture({RightTopWidth, CaptionHeight}, ActiveCaption, CaptionPiece::Right), true);
    m_imageActiveMenubar = addPicture("ImageActiveMenubar", menuBarPicture(ActiveCaption), true);
    m_imageDeactiveTop = addPicture(
        "ImageDeactiveTop",
        captionPicture({PictureWidth, CaptionHeight}, InactiveCaption, CaptionPiece::Middle), true);
    m_imageDeactiveLeftTop = addPicture(
        "ImageDeactiveLeftTop",
        captionPicture({LeftTopWidth, CaptionHeight}, InactiveCaption, CaptionPiece::Left), true);
    m_imageDeactiveRightTop = addPicture(
        "ImageDeactiveRightTop",
        captionPicture({RightTopWidth, CaptionHeight}, InactiveCaption, CaptionPiece::Right), true);
    m_imageDeactiveMenubar =
        addPicture("ImageDeactiveMenubar", menuBarPicture(InactiveCaption), true);

    // The side strips are 600 high and the bottom strip 800 wide. applyStretch scales them only
    // once the window reaches those sizes; below that, the labels clip them.
    m_imageLeft =
        addPicture("ImageLeft", framePicture({LeftWidth, PictureHeight}, Qt::Horizontal, true));
    m_imageRight =
        addPicture("ImageRight", framePicture({RightWidth, PictureHeight}, Qt::Horizontal, false));
    m_imageBottom =
        addPicture("ImageBottom", framePicture({PictureWidth, BottomHeight}, Qt::Vertical, false));
    m_imageLeftBottom =
        addPicture("ImageLeftBottom", cornerPicture({LeftWidth, BottomHeight}, true));
    m_imageRightBottom =
        addPicture("ImageRightBottom", cornerPicture({RightWidth, BottomHeight}, false));
    // The visible caption starts with copies of the active set. Being created after the frame
    // strips, these pieces lie above them.
    m_imageTop = addPicture("ImageTop", m_imageActiveTop->pixmap());
    m_imageLeftTop = addPicture("ImageLeftTop", m_imageActiveLeftTop->pixmap());
    m_imageRightTop = addPicture("ImageRightTop", m_imageActiveRightTop->pixmap());

    // The bar holding the menu buttons sits at (12, 27) under the caption text. layoutParts later
    // narrows it so that it ends where the right caption piece begins.
    m_coolBar = new QFrame(this);
    m_coolBar->setObjectName(QStringLiteral("CoolBar"));
    m_coolBar->setFrameShape(QFrame::NoFrame);
    m_coolBar->setAutoFillBackground(true);
    setPictureBrush(m_coolBar, m_imageActiveMenubar->pixmap());
    m_coolBar->setGeometry(MenuBarLeft, MenuBarTop, PictureWidth, MenuBarHeight);
    auto *coolBarLayout = new QHBoxLayout(m_coolBar);
    coolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_menuBar = new TMenuBar(m_coolBar);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    coolBarLayout->addWidget(m_menuBar);

    // The label is transparent, so the caption picture shows through. showEvent sets its text from
    // windowTitle at each show.
    m_labelCaption = new QLabel(this);
    m_labelCaption->setObjectName(QStringLiteral("LabelCaption"));
    m_labelCaption->setAlignment(Qt::AlignCenter);
    m_labelCaption->setAutoFillBackground(false);
    m_labelCaption->setAttribute(Qt::WA_TranslucentBackground);
    QPalette captionPalette = m_labelCaption->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    m_labelCaption->setPalette(captionPalette);
    m_labelCaption->setGeometry(0, 8, PictureWidth, 16);

    // It stays empty until makeIconPicture runs in finishCreate.
    m_imageIcon = new QLabel(this);
    m_imageIcon->setObjectName(QStringLiteral("ImageIcon"));
    m_imageIcon->setToolTip(QStringLiteral("????"));
    m_imageIcon->setGeometry(8, 6, 18, 18);

    m_imageMin =
        addCaptionButton("ImageMin", buttonPicture(Glyph::Minimize), QStringLiteral("最小化"));
    m_imageMax =
        addCaptionButton("ImageMax", buttonPicture(Glyph::Maximize), QStringLiteral("最大化"));
    // The restore button shares the maximise button's place, and only one of the two is visible at
    // a time (see layoutParts).
    m_imageNormal =
        addCaptionButton("ImageNormal", buttonPicture(Glyph::Restore), QStringLiteral("?原"));
    m_imageNormal->hide();
    m_imageClose =
        addCaptionButton("ImageClose", buttonPicture(Glyph::Close), QStringLiteral("??"));

    // The client area. Content goes into this frame, 10 pixels in from the left and below the
    // 50-pixel caption.
    m_panelBkGnd = new QFrame(this);
    m_panelBkGnd->setObjectName(QStringLiteral("PanelBkGnd"));
    m_panelBkGnd->setAutoFillBackground(true);
    QPalette panelPalette = m_panelBkGnd->palette();
    panelPalette.setColor(QPalette::Window, PanelColour);
    m_panelBkGnd->setPalette(panelPalette);
    m_panelBkGnd->move(10, CaptionHeight);

    // Mouse tracking lets moves without a button reach the filter, so the resize cursor can follow
    // the edges.
    for (QWidget *piece : pictureParts()) {
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
    }
}

// Only the visible pieces that take mouse input and that usePlainFrame hides. The hidden picture
// stores, the cool bar and the panel are left out.
QList<QWidget *> TvrkNeoForm::pictureParts() const
{
    return {m_imageTop,    m_imageLeftTop,    m_imageRightTop,    m_imageLeft,    m_imageRight,
            m_imageBottom, m_imageLeftBottom, m_imageRightBottom, m_labelCaption, m_imageIcon,
            m_imageMin,    m_imageMax,        m_imageNormal,      m_imageClose};
}

// The label takes the pixmap's size, so callers can read a piece's width or height from it, as
// layoutParts does.
QLabel *TvrkNeoForm::addPicture(const char *name, const QPixmap &pixmap, bool hidden)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
    label->resize(pixmap.size());
    if (hidden)
        label->hide();
    return label;
}

// Only the y position is final here; layoutParts sets x from the window width.
QLabel *TvrkNeoForm::addCaptionButton(const char *name, const QPixmap &pixmap, const QString &hint)
{
    QLabel *button = addPicture(name, pixmap);
    button->setToolTip(hint);
    button->move(0, 6);
    return button;
}

// Uses the application icon, or else the style's title-bar menu icon. It is drawn at 16 x 16 onto
// a transparent 18 x 18 picture, leaving two spare pixels right and below.
void TvrkNeoForm::makeIconPicture()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    const QPixmap iconPixmap = icon.pixmap(QSize(16, 16));
    QPixmap picture(iconPixmap.width() + 2, iconPixmap.height() + 2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, iconPixmap);
    painter.end();
    m_imageIcon->setPixmap(picture);
    m_imageIcon->resize(picture.size());
}

// Only stored. finishCreate uses it, so it must be set before the first show.
void TvrkNeoForm::setMainMenu(QMenuBar *menu)
{
    m_mainMenu = menu;
}

// Runs once, from the first show. After usePlainFrame it never runs, since that sets m_created.
void TvrkNeoForm::finishCreate()
{
    if (m_created)
        return;
    m_created = true;

    makeIconPicture();

    // The panel takes its layout's preferred size unless it has already been resized explicitly.
    QLayout *panelLayout = m_panelBkGnd->layout();
    if (panelLayout && !m_panelBkGnd->testAttribute(Qt::WA_Resized))
        m_panelBkGnd->resize(panelLayout->sizeHint());
    if (!m_layoutReady) {
        // Adds 10 pixels each side and 50 for the caption plus 10 for the bottom. For example, a
        // 400 x 300 panel gives a 420 x 360 window, which layoutParts turns back into the same
        // panel.
        resize(m_panelBkGnd->width() + 20, m_panelBkGnd->height() + 60);
        m_layoutReady = true;
    }

    // Sets the panel colour again, replacing any colour given to the panel since construction.
    QPalette panelPalette = m_panelBkGnd->palette();
    panelPalette.setColor(QPalette::Window, PanelColour);
    m_panelBkGnd->setPalette(panelPalette);

    // m_layoutReady is already true here, so SetBorderIcons also lays the pieces out.
    SetBorderIcons(m_borderIcons);
    m_canResize =
        m_borderStyle == BorderStyle::Sizeable || m_borderStyle == BorderStyle::SizeToolWin;

    // The menu's items appear as the buttons of m_menuBar. The QMenuBar itself stays hidden but
    // keeps owning its actions.
    if (m_mainMenu) {
        m_coolBar->show();
        m_menuBar->setMenu(m_mainMenu);
        m_mainMenu->hide();
    } else {
        m_coolBar->hide();
    }
    applyStretch(size());
    layoutParts();
}

// Returns to the window system's frame. The picture pieces are hidden and the window is sized to
// the panel. resizeEvent then keeps the panel filling the window, and m_layoutReady false keeps
// layoutParts from running.
void TvrkNeoForm::usePlainFrame()
{
    m_created = true;
    m_plainFrame = true;
    m_layoutReady = false;
    m_canResize = false;
    setWindowFlag(Qt::FramelessWindowHint, false);
    for (QWidget *piece : pictureParts())
        piece->hide();
    m_coolBar->hide();
    QLayout *panelLayout = m_panelBkGnd->layout();
    if (panelLayout && !m_panelBkGnd->testAttribute(Qt::WA_Resized))
        m_panelBkGnd->resize(panelLayout->sizeHint());
    resize(m_panelBkGnd->size());
    m_panelBkGnd->setGeometry(rect());
}

// Combines the border style with the icon flags. For example, Sizeable with SystemMenu and
// Minimize shows close, minimise and the icon but hides maximise and restore. A framed style other
// than Single or Sizeable shows only close, and without SystemMenu nothing shows.
void TvrkNeoForm::SetBorderIcons(BorderIcons icons)
{
    m_borderIcons = icons;
    const bool framed = m_borderStyle != BorderStyle::None;
    const bool fullCaption =
        m_borderStyle == BorderStyle::Single || m_borderStyle == BorderStyle::Sizeable;
    m_showClose = framed;
    m_showMin = fullCaption;
    m_showMax = fullCaption;
    m_showIcon = fullCaption;
    if (!icons.testFlag(BorderIcon::SystemMenu)) {
        m_showClose = false;
        m_showMin = false;
        m_showMax = false;
        m_showIcon = false;
    }
    if (!icons.testFlag(BorderIcon::Minimize))
        m_showMin = false;
    if (!icons.testFlag(BorderIcon::Maximize))
        m_showMax = false;

    const auto apply = [](QWidget *widget, bool on) {
        widget->setVisible(on);
        widget->setEnabled(on);
    };
    apply(m_imageClose, m_showClose);
    apply(m_imageMin, m_showMin);
    apply(m_imageMax, m_showMax);
    apply(m_imageIcon, m_showIcon);
    // When maximise is allowed, layoutParts decides between it and restore from the window state.
    if (!m_showMax)
        apply(m_imageNormal, false);
    if (m_layoutReady)
        layoutParts();
}

// clientPos is in this window's coordinates. For a 420-wide window, x 0 to 4 is the left band and
// x 416 to 419 the right one. Corners are checked first, so the top-left corner wins over both
// Left and Top.
TvrkNeoForm::HitZone TvrkNeoForm::hitTest(QPoint clientPos) const
{
    if (!m_canResize || isMinimized() || isMaximized())
        return HitZone::None;
    const QSize frame = frameGeometry().size();
    const int x = clientPos.x();
    const int y = clientPos.y();
    const bool left = x >= 0 && x < BandWidth;
    const bool top = y >= 0 && y < BandWidth;
    const bool right = x > frame.width() - BandWidth;
    const bool bottom = y > frame.height() - BandWidth;
    if (left && top)
        return HitZone::TopLeft;
    if (right && top)
        return HitZone::TopRight;
    if (right && bottom)
        return HitZone::BottomRight;
    if (left && bottom)
        return HitZone::BottomLeft;
    if (left)
        return HitZone::Left;
    // The interior and the caption area away from the edges fall through to no zone.
    if (!top && !bottom && !right)
        return HitZone::None;
    if (top)
        return HitZone::Top;
    if (bottom)
        return HitZone::Bottom;
    return HitZone::Right;
}

// The left and right strips run the full height from y 0; the caption pieces, created later, cover
// their tops. The right strip is placed at w - 10 though it is 13 wide.
void TvrkNeoForm::layoutParts()
{
    const int w = width();
    const int h = height();
    const int wf = frameGeometry().width();

    m_labelCaption->setGeometry(0, 8, wf, m_labelCaption->height());
    m_imageTop->setGeometry(0, 0, w, m_imageTop->height());
    m_imageLeftTop->move(0, 0);
    m_imageRightTop->move(w - 97, 0);

    // The bottom strip starts at 10, two pixels inside the left corner's width.
    m_imageBottom->setGeometry(m_imageLeftBottom->width() - 2, h - 12, w, m_imageBottom->height());
    m_imageLeft->setGeometry(0, 0, m_imageLeft->width(), h);
    m_imageRight->setGeometry(w - 10, 0, m_imageRight->width(), h);
    m_imageLeftBottom->move(0, h - 12);
    m_imageRightBottom->move(w - 10, h - 12);

    // These are the same margins finishCreate added: 10 at each side, 50 above and 10 below.
    m_panelBkGnd->setGeometry(10, CaptionHeight, w - 20, h - 60);

    // n and m count the button slots from the right. With close shown, maximise sits at wf - 39
    // and minimise at wf - 56. Without close, maximise takes close's place at wf - 22.
    const int n = m_showClose ? 2 : 1;
    const int m = m_showMax ? n + 1 : n;
    m_imageClose->move(wf - 22, 6);
    m_imageMax->move(wf - n * ButtonWidth - 5, 6);
    m_imageNormal->move(m_imageMax->pos());
    m_imageMin->move(wf - m * ButtonWidth - 5, 6);

    // For a 420-wide window the bar runs from x 12 to the right caption piece at 323, so it is 311
    // wide.
    m_coolBar->setGeometry(m_coolBar->x(), m_coolBar->y(), m_imageRightTop->x() - m_coolBar->x(),
                           m_coolBar->height());

    if (m_showMax) {
        const bool maximized = isMaximized();
        m_imageNormal->setVisible(maximized);
        m_imageNormal->setEnabled(maximized);
        m_imageMax->setVisible(!maximized);
        m_imageMax->setEnabled(!maximized);
    }
}

// Below 800 wide, the top and bottom pictures show unscaled and clipped. From 800 up they are
// scaled to their label, and the same applies to the sides at 600 high.
void TvrkNeoForm::applyStretch(QSize size)
{
    const bool wide = size.width() >= PictureWidth;
    const bool tall = size.height() >= PictureHeight;
    m_imageTop->setScaledContents(wide);
    m_imageBottom->setScaledContents(wide);
    m_imageLeft->setScaledContents(tall);
    m_imageRight->setScaledContents(tall);
}

// Copies pixmaps from the hidden stores rather than painting again. The cool bar's brush is
// swapped with them.
void TvrkNeoForm::showActivePictures(bool active)
{
    m_imageLeftTop->setPixmap(active ? m_imageActiveLeftTop->pixmap()
                                     : m_imageDeactiveLeftTop->pixmap());
    m_imageTop->setPixmap(active ? m_imageActiveTop->pixmap() : m_imageDeactiveTop->pixmap());
    m_imageRightTop->setPixmap(active ? m_imageActiveRightTop->pixmap()
                                      : m_imageDeactiveRightTop->pixmap());
    setPictureBrush(m_coolBar,
                    active ? m_imageActiveMenubar->pixmap() : m_imageDeactiveMenubar->pixmap());
}

// The caption text is read from windowTitle here, at each show.
void TvrkNeoForm::showEvent(QShowEvent *event)
{
    if (!m_created)
        finishCreate();
    m_labelCaption->setText(windowTitle());
    QDialog::showEvent(event);
}

void TvrkNeoForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Under the system frame only the panel follows the size.
    if (m_plainFrame) {
        m_panelBkGnd->setGeometry(rect());
        return;
    }
    applyStretch(size());
    if (m_layoutReady)
        layoutParts();
}

void TvrkNeoForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation swaps the caption colours. A maximise or restore re-places the buttons and swaps
    // maximise with restore.
    if (event->type() == QEvent::ActivationChange)
        showActivePictures(isActiveWindow());
    else if (event->type() == QEvent::WindowStateChange && m_layoutReady)
        layoutParts();
}

// Mouse events on any picture piece go to handleMouse; what it returns decides whether the piece
// sees them.
bool TvrkNeoForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (auto *source = qobject_cast<QWidget *>(watched))
            return handleMouse(source, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Leave:
        // While a hand resize is under way, the resize cursor is kept even when the mouse leaves
        // the piece.
        if (auto *source = qobject_cast<QWidget *>(watched);
            source && m_resizeZone == HitZone::None)
            source->unsetCursor();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TvrkNeoForm::handleMouse(QWidget *source, QMouseEvent *event)
{
    const QPoint globalPos = event->globalPosition().toPoint();
    // Mapping to the dialog's coordinates lets hitTest work the same whichever piece got the
    // event.
    const QPoint clientPos = source->mapTo(this, event->position().toPoint());
    // The title lies over the caption picture, so it drags the window as well.
    const bool dragSource = source == m_imageTop || source == m_labelCaption;

    switch (event->type()) {
    case QEvent::MouseMove:
        // A hand resize or a drag takes every move until the release. Otherwise a move without
        // buttons only updates the cursor.
        if (m_resizeZone != HitZone::None) {
            resizeTo(globalPos);
            return true;
        }
        if (m_dragging) {
            // The window keeps its offset from the mouse as taken at the press.
            move(globalPos + m_dragWindowPos - m_dragMousePos);
            return true;
        }
        if (event->buttons() == Qt::NoButton)
            updateCursor(source, hitTest(clientPos));
        return false;

    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            const HitZone zone = hitTest(clientPos);
            // beginResize always returns true, so a left press in a resize zone never starts a
            // drag.
            if (zone != HitZone::None && beginResize(zone, globalPos))
                return true;
        }
        // Any button on the caption is consumed, but only the left one starts a drag.
        if (dragSource) {
            m_dragWindowPos = pos();
            m_dragMousePos = globalPos;
            if (event->button() == Qt::LeftButton)
                m_dragging = true;
            return true;
        }
        return false;

    case QEvent::MouseButtonRelease:
        return handleMouseRelease(source, event, clientPos);

    case QEvent::MouseButtonDblClick:
        return handleDoubleClick(source, dragSource);

    default:
        return false;
    }
}

// Ends a hand resize or a drag first. A button acts only when the left button is released inside
// the same piece.
bool TvrkNeoForm::handleMouseRelease(QWidget *source, QMouseEvent *event, QPoint clientPos)
{
    if (m_resizeZone != HitZone::None) {
        m_resizeZone = HitZone::None;
        updateCursor(source, hitTest(clientPos));
        return true;
    }
    if (m_dragging) {
        m_dragging = false;
        return true;
    }
    if (event->button() == Qt::LeftButton && source->rect().contains(event->position().toPoint()))
        return handleButtonClick(source);
    return false;
}

// A double click on the caption text maximises or restores, depending on which of the two buttons
// is visible. On the icon it closes the window. On the caption picture it is consumed and does
// nothing.
bool TvrkNeoForm::handleDoubleClick(QWidget *source, bool dragSource)
{
    if (source == m_labelCaption) {
        if (m_imageMax->isVisibleTo(this))
            showMaximized();
        else if (m_imageNormal->isVisibleTo(this))
            showNormal();
        return true;
    }
    if (source == m_imageIcon) {
        close();
        return true;
    }
    return dragSource;
}

// Hidden buttons are also disabled by SetBorderIcons and layoutParts, so they do nothing.
bool TvrkNeoForm::handleButtonClick(QWidget *source)
{
    if (!source->isEnabled())
        return false;
    if (source == m_imageClose)
        close();
    else if (source == m_imageMin)
        minimizeClicked();
    else if (source == m_imageMax)
        showMaximized();
    else if (source == m_imageNormal)
        showNormal();
    else
        return false;
    return true;
}

void TvrkNeoForm::minimizeClicked()
{
    // A window without an owner is the program's main window: the whole program goes down.
    if (parentWidget()) {
        showMinimized();
        return;
    }
    // Every visible top-level window or dialog of the application is minimised, this one included.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            window->showMinimized();
    }
}

void TvrkNeoForm::updateCursor(QWidget *source, HitZone zone)
{
    if (zone == HitZone::None)
        source->unsetCursor();
    else
        source->setCursor(cursorOf(zone));
}

bool TvrkNeoForm::beginResize(HitZone zone, QPoint globalPos)
{
    // startSystemResize returns false where the window system offers no such resize.
    if (QWindow *window = windowHandle(); window && window->startSystemResize(edgesOf(zone)))
        return true;
    // Without help from the window system the edges follow the mouse by hand.
    m_resizeZone = zone;
    m_resizeStartGeometry = geometry();
    m_resizeMousePos = globalPos;
    return true;
}

// Each move applies the whole distance from the press point to the geometry taken at the press,
// clamped so that the minimum size holds. For example, a window spanning x 100 to 519 with a 300
// minimum, dragged by the left edge 200 to the right, stops at left 220, so it is 300 wide.
void TvrkNeoForm::resizeTo(QPoint globalPos)
{
    const Qt::Edges edges = edgesOf(m_resizeZone);
    const QPoint delta = globalPos - m_resizeMousePos;
    const QSize least = minimumSize();
    QRect target = m_resizeStartGeometry;
    if (edges & Qt::LeftEdge)
        target.setLeft(qMin(target.left() + delta.x(), target.right() - least.width() + 1));
    if (edges & Qt::RightEdge)
        target.setRight(qMax(target.right() + delta.x(), target.left() + least.width() - 1));
    if (edges & Qt::TopEdge)
        target.setTop(qMin(target.top() + delta.y(), target.bottom() - least.height() + 1));
    if (edges & Qt::BottomEdge)
        target.setBottom(qMax(target.bottom() + delta.y(), target.top() + least.height() - 1));
    setGeometry(target);
}
