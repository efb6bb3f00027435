#pragma once

// A window without a system frame: its caption bar and frame are pictures drawn by the program,
// with its own caption buttons, dragging by the caption picture, resize edges, a 300 x 200 minimum
// and the window's menu shown as tool buttons. The border style and border icons a derived window
// would have had with a system frame are given to the constructor and decide the buttons.
//
// A derived window places its controls on panelBkGnd(), gives the panel its size (resize(), or
// a layout whose size hint is taken when the panel was never resized), optionally hands over a
// menu with setMainMenu(), and then calls finishCreate() at the end of its constructor; the window
// becomes the panel plus 10 pixels of frame at each side, 50 of caption bar above and 10 below.
// finishCreate() runs at the first show when the derived window did not call it. A window that
// wants an ordinary system frame instead calls usePlainFrame(): the picture parts stay hidden and
// the panel fills the window.

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QLabel;
class QMenuBar;
class QMouseEvent;
class TMenuBar;

class TvrkNeoForm : public QDialog
{
    Q_OBJECT

public:
    enum class BorderStyle
    {
        None,
        Single,
        Sizeable,
        Dialog,
        ToolWindow,
        SizeToolWin
    };
    Q_ENUM(BorderStyle)
    enum class BorderIcon
    {
        SystemMenu = 0x1,
        Minimize = 0x2,
        Maximize = 0x4
    };
    Q_DECLARE_FLAGS(BorderIcons, BorderIcon)
    Q_FLAG(BorderIcons)
    // Where a point of the window lies for resizing by the edges; None is the ordinary inside.
    enum class HitZone
    {
        None,
        TopLeft,
        TopRight,
        BottomRight,
        BottomLeft,
        Left,
        Top,
        Bottom,
        Right
    };
    Q_ENUM(HitZone)

    explicit TvrkNeoForm(BorderStyle borderStyle = BorderStyle::Sizeable,
                         BorderIcons borderIcons = BorderIcons(BorderIcon::SystemMenu) |
                                                   BorderIcon::Minimize | BorderIcon::Maximize,
                         QWidget *parent = nullptr);

    // Decides the caption buttons from the construction-time border style and these icons.
    void SetBorderIcons(BorderIcons icons);
    BorderIcons borderIcons() const { return m_borderIcons; }
    BorderStyle borderStyle() const { return m_borderStyle; }

    void SetCanResize(bool canResize) { m_canResize = canResize; }
    bool GetcanResize() const { return m_canResize; }

    // clientPos in this window's coordinates. None while resizing is off or the window is
    // minimized or maximized.
    HitZone hitTest(QPoint clientPos) const;

protected:
    QWidget *panelBkGnd() const { return m_panelBkGnd; }
    TMenuBar *menuBar() const { return m_menuBar; }
    // Shown as tool buttons on the caption bar, never as the window's own menu. Not owned.
    void setMainMenu(QMenuBar *menu);
    void finishCreate();
    void usePlainFrame();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    // The visible pictures and the caption-bar controls that take part in mouse handling.
    QList<QWidget *> pictureParts() const;
    QLabel *addPicture(const char *name, const QPixmap &pixmap, bool hidden = false);
    QLabel *addCaptionButton(const char *name, const QPixmap &pixmap, const QString &hint);
    void makeIconPicture();
    void layoutParts();
    void applyStretch(QSize size);
    void showActivePictures(bool active);
    void updateCursor(QWidget *source, HitZone zone);
    bool beginResize(HitZone zone, QPoint globalPos);
    void resizeTo(QPoint globalPos);
    bool handleMouse(QWidget *source, QMouseEvent *event);
    bool handleMouseRelease(QWidget *source, QMouseEvent *event, QPoint clientPos);
    bool handleDoubleClick(QWidget *source, bool dragSource);
    bool handleButtonClick(QWidget *source);
    void minimizeClicked();

    BorderStyle m_borderStyle;
    BorderIcons m_borderIcons;
    QMenuBar *m_mainMenu = nullptr;

    QLabel *m_imageTop = nullptr;
    QLabel *m_imageLeftTop = nullptr;
    QLabel *m_imageRightTop = nullptr;
    QLabel *m_imageLeft = nullptr;
    QLabel *m_imageRight = nullptr;
    QLabel *m_imageBottom = nullptr;
    QLabel *m_imageLeftBottom = nullptr;
    QLabel *m_imageRightBottom = nullptr;
    QLabel *m_imageActiveTop = nullptr;
    QLabel *m_imageActiveLeftTop = nullptr;
    QLabel *m_imageActiveRightTop = nullptr;
    QLabel *m_imageActiveMenubar = nullptr;
    QLabel *m_imageDeactiveTop = nullptr;
    QLabel *m_imageDeactiveLeftTop = nullptr;
    QLabel *m_imageDeactiveRightTop = nullptr;
    QLabel *m_imageDeactiveMenubar = nullptr;
    QLabel *m_labelCaption = nullptr;
    QLabel *m_imageIcon = nullptr;
    QLabel *m_imageMin = nullptr;
    QLabel *m_imageMax = nullptr;
    QLabel *m_imageNormal = nullptr;
    QLabel *m_imageClose = nullptr;
    QFrame *m_coolBar = nullptr;
    TMenuBar *m_menuBar = nullptr;
    QFrame *m_panelBkGnd = nullptr;

    bool m_canResize = false;
    bool m_showClose = false;
    bool m_showMax = false;
    bool m_showMin = false;
    bool m_showIcon = false;
    bool m_layoutReady = false; // off until the window has its size from the panel
    bool m_created = false;
    bool m_plainFrame = false;

    bool m_dragging = false;
    QPoint m_dragWindowPos;
    QPoint m_dragMousePos;

    HitZone m_resizeZone = HitZone::None;
    QRect m_resizeStartGeometry;
    QPoint m_resizeMousePos;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TvrkNeoForm::BorderIcons)
