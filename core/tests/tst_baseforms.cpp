/*
 * Exercises the program's frameless base window and the helpers around it: edge hit testing and
 * cursors, caption buttons, minimum size, layout of the border pictures, active and inactive
 * pictures, caption dragging, the main menu turned into tool buttons, the busy window and how it
 * gives way to modal boxes, the date filter dialog, and the yes/no confirmation. Most tests build
 * a NeoWindow, which sizes its panel and optionally installs a menu before finishCreate, then look
 * up its pieces by object name with part(). They drive the pieces with synthetic mouse events sent
 * straight to them and compare geometry or state. The busy-window tests share the global
 * Frm_ShowState and expect it to be null when they start, so an earlier test that leaves a busy
 * window up would break them. The box tests queue a timer before opening a box, and the box's own
 * event loop runs it.
 */
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tfrm_base.h"
#include "core/ui/tfrm_showstate.h"
#include "core/ui/tmenubar.h"
#include "core/ui/tvrkneoform.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Style = TvrkNeoForm::BorderStyle;
using Icon = TvrkNeoForm::BorderIcon;
using Icons = TvrkNeoForm::BorderIcons;
using Zone = TvrkNeoForm::HitZone;

namespace {

// Default caption icons for NeoWindow; with all three present, the Sizeable style shows close,
// maximize, minimize and the window icon.
const Icons AllIcons = Icons(Icon::SystemMenu) | Icon::Minimize | Icon::Maximize;

// A derived window as the program's windows build one: controls on the panel, then creation.
class NeoWindow : public TvrkNeoForm
{
public:
    // The panel is sized before finishCreate, and the tests expect the window to be derived from
    // it: a 380 x 240 panel gives a 400 x 300 window, 20 wider for the side borders and 60 taller
    // for caption and bottom.
    explicit NeoWindow(Style style = Style::Sizeable, Icons icons = AllIcons,
                       QSize panel = QSize(380, 240), bool withMenu = false)
        : TvrkNeoForm(style, icons)
    {
        panelBkGnd()->resize(panel);
        // The menu is handed over before finishCreate, so creation already sees it and shows the
        // CoolBar with one tool button per top-level menu.
        if (withMenu) {
            m_menu = new QMenuBar(this);
            m_menu->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
            m_menu->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
            setMainMenu(m_menu);
        }
        finishCreate();
    }

    // Null unless the window was built withMenu; after setMainMenu the bar itself is hidden and
    // its contents appear as tool buttons.
    QMenuBar *m_menu = nullptr;
};

// Searches the whole child tree by object name and aborts the entire run with qFatal when nothing
// of type T has that name, so a renamed piece stops every test instead of failing one row. QLabel
// is the default because the caption pieces are labels holding pictures.
template <typename T = QLabel> T *part(const QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// Mouse events go straight to the piece, with explicit screen positions, so nothing depends on
// where a cursor happens to be.
void sendMouse(QWidget *target, QEvent::Type type, QPoint localPos, QPoint globalPos,
               Qt::MouseButton button = Qt::LeftButton)
{
    // The buttons held down follow the event: none on release, the pressed button on press, and on
    // a move whatever was passed in, so a move with Qt::NoButton is a plain hover and a move with
    // LeftButton is a drag.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, localPos, globalPos, button,
                      type == QEvent::MouseMove ? held : Qt::MouseButtons(button) & held,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so callers can check the window's position, size or cursor
    // right after the call without spinning the event loop.
    QApplication::sendEvent(target, &event);
}

// One press, one move by delta and one release, with the global position shifted together with the
// local one, so drag handling has to work from a single move event; for example, pressing at (2,
// 150) with delta (30, 0) moves to (32, 150).
void dragPiece(QWidget *piece, QPoint localPos, QPoint delta)
{
    const QPoint start = piece->mapToGlobal(localPos);
    sendMouse(piece, QEvent::MouseButtonPress, localPos, start);
    sendMouse(piece, QEvent::MouseMove, localPos + delta, start + delta);
    sendMouse(piece, QEvent::MouseButtonRelease, localPos + delta, start + delta);
}

// Press and release at the piece's centre with no move in between, which counts as a click on
// caption buttons.
void click(QWidget *piece)
{
    const QPoint centre = piece->rect().center();
    sendMouse(piece, QEvent::MouseButtonPress, centre, piece->mapToGlobal(centre));
    sendMouse(piece, QEvent::MouseButtonRelease, centre, piece->mapToGlobal(centre));
}

// Uses the same sequence Qt produces for a real double click: press, release, double-click press,
// release, all at one spot, so handlers that act on MouseButtonDblClick fire once.
void doubleClick(QWidget *piece)
{
    const QPoint centre = piece->rect().center();
    const QPoint global = piece->mapToGlobal(centre);
    sendMouse(piece, QEvent::MouseButtonPress, centre, global);
    sendMouse(piece, QEvent::MouseButtonRelease, centre, global);
    sendMouse(piece, QEvent::MouseButtonDblClick, centre, global);
    sendMouse(piece, QEvent::MouseButtonRelease, centre, global);
}

class AnsweringUi : public Ui
{
public:
    Answer answer = Answer::No;
    QString askedText;
    QString askedTitle;
    std::optional<Buttons> askedButtons;

    void message(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon) override
    {
        askedText = text;
        askedTitle = title;
        askedButtons = buttons;
        return answer;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool openDocument(const QUrl &) override { return false; }
    void showHelp(const QString &) override {}
    int runModal(QDialog &) override { return QDialog::Rejected; }
};

// Gives a concrete TFrm_Base that can be built around a Ui, so AskConfirm can be called with
// AnsweringUi.
class HeldBills : public TFrm_Base
{
public:
    using TFrm_Base::TFrm_Base;
};

// One value per Ui entry point that opens a modal box; used as the data column of
// boxComesAfterTheBusyWindow.
enum class BoxKind
{
    Message,
    Question,
    Input,
    OpenFile,
    SaveFile,
    Folder,
    Modal
};

// What was up when the box in front of the user was looked at, once the box had opened.
struct SeenWithBox
{
    // Set only once the callback has found a modal dialog; it stays false if no box ever came up.
    bool box = false;
    // Whether the busy window was visible at the moment the box was up, not before or after.
    bool busyWindow = false;
};

// Looks at the screen once the modal window in front is up, then closes it; the caller opens the
// box right after.
void lookAtTheBoxThenClose(SeenWithBox &seen)
{
    // The zero-delay timer runs from whichever event loop is running next, which here is the modal
    // loop of the box opened right after this call. seen is captured by reference, so it has to
    // outlive that box.
    QTimer::singleShot(0, qApp, [&seen] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The box may not be active yet on the first run, so the check is queued again until a
        // modal dialog exists; re-queuing goes through the event loop, so the stack does not grow.
        if (!box) {
            lookAtTheBoxThenClose(seen);
            return;
        }
        seen.box = true;
        seen.busyWindow = Frm_ShowState && Frm_ShowState->isVisible();
        // Rejecting ends the box's modal loop, so the openBox call that opened it returns and the
        // test goes on.
        box->reject();
    });
}

// Calls the Ui entry point chosen by kind and throws away its result; modal is used only for
// BoxKind::Modal. Each call blocks until lookAtTheBoxThenClose rejects the box.
void openBox(Ui &ui, BoxKind kind, QDialog &modal)
{
    switch (kind) {
    case BoxKind::Message:
        ui.message(QStringLiteral("3 rows were added."));
        break;
    case BoxKind::Question:
        (void)ui.confirm(QStringLiteral("Go on?"), QStringLiteral("Are you sure?"));
        break;
    case BoxKind::Input:
        (void)ui.inputText(QStringLiteral("Find"), QStringLiteral("Input your barcode"));
        break;
    case BoxKind::OpenFile:
        (void)ui.openFileName(QStringLiteral("Open"), QStringLiteral("Excel (*.xlsx)"));
        break;
    case BoxKind::SaveFile:
        (void)ui.saveFileName(QStringLiteral("Export"), QStringLiteral("Excel (*.xlsx)"));
        break;
    case BoxKind::Folder:
        (void)ui.existingFolder(QStringLiteral("Backup"), QDir::tempPath());
        break;
    case BoxKind::Modal:
        (void)ui.runModal(modal);
        break;
    }
}

} // namespace

// Data-driven slots come in pairs: each name_data fills a table and QtTest runs name once per row.
class TstBaseForms : public QObject
{
    Q_OBJECT

private slots:
    void hitTestBands_data();
    void hitTestBands();
    void hoverOverEdgeShowsResizeCursor();
    void borderStyleDecidesButtons_data();
    void borderStyleDecidesButtons();
    void windowSizeComesFromPanel_data();
    void windowSizeComesFromPanel();
    void resizeStopsAtMinimum_data();
    void resizeStopsAtMinimum();
    void edgeDragResizes_data();
    void edgeDragResizes();
    void layoutFollowsSize_data();
    void layoutFollowsSize();
    void activationSwapsCaptionPictures();
    void captionCopiedOnShow();
    void captionButtonsChangeWindowState();
    void iconAndCloseButtonClose_data();
    void iconAndCloseButtonClose();
    void draggingByCaptionMovesWindow();
    void mainMenuBecomesToolButtons();
    void menuBarFollowsMenu();
    void busyWindowDoesNotNest();
    void boxComesAfterTheBusyWindow_data();
    void boxComesAfterTheBusyWindow();
    void busyWindowInsideAModalWindowGoesWithItsWork();
    void selectOptionCancelKeepsFields();
    void selectOptionOkTakesDatesAsGiven_data();
    void selectOptionOkTakesDatesAsGiven();
    void askConfirm_data();
    void askConfirm();
};

// The state column selects what hitTestBands does to the window before testing: nothing, clearing
// the resize flag, maximizing or minimizing.
void TstBaseForms::hitTestBands_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Zone>("expected");

    // The window is 400 x 300: left and top bands are 0..4, right and bottom start past W-5.
    QTest::newRow("left band half-way down") << "normal" << QPoint(2, 150) << Zone::Left;
    // A point that lies in two bands at once counts as the corner, not as either edge.
    QTest::newRow("top-left corner") << "normal" << QPoint(2, 2) << Zone::TopLeft;
    QTest::newRow("middle") << "normal" << QPoint(200, 150) << Zone::None;
    QTest::newRow("top-right corner") << "normal" << QPoint(397, 2) << Zone::TopRight;
    QTest::newRow("bottom-right corner") << "normal" << QPoint(397, 297) << Zone::BottomRight;
    QTest::newRow("bottom-left corner") << "normal" << QPoint(2, 297) << Zone::BottomLeft;
    QTest::newRow("top edge") << "normal" << QPoint(200, 2) << Zone::Top;
    QTest::newRow("bottom edge") << "normal" << QPoint(200, 297) << Zone::Bottom;
    QTest::newRow("right edge") << "normal" << QPoint(397, 150) << Zone::Right;
    QTest::newRow("last left column") << "normal" << QPoint(4, 150) << Zone::Left;
    QTest::newRow("just past left band") << "normal" << QPoint(5, 150) << Zone::None;
    QTest::newRow("last top row") << "normal" << QPoint(200, 4) << Zone::Top;
    // The right band covers x 396 to 399, four pixels against the five of the left band, so 395 is
    // still inside the window.
    QTest::newRow("W-5 is not right band") << "normal" << QPoint(395, 150) << Zone::None;
    QTest::newRow("W-4 is right band") << "normal" << QPoint(396, 150) << Zone::Right;
    QTest::newRow("H-5 is not bottom band") << "normal" << QPoint(200, 295) << Zone::None;
    QTest::newRow("H-4 is bottom band") << "normal" << QPoint(200, 296) << Zone::Bottom;
    QTest::newRow("resize flag clear") << "fixed" << QPoint(2, 150) << Zone::None;
    QTest::newRow("resize flag clear corner") << "fixed" << QPoint(2, 2) << Zone::None;
    QTest::newRow("maximized") << "maximized" << QPoint(2, 2) << Zone::None;
    QTest::newRow("minimized") << "minimized" << QPoint(2, 150) << Zone::None;
}

// Hit testing is checked directly on a window that is never shown, so only its own geometry and
// flags matter.
void TstBaseForms::hitTestBands()
{
    QFETCH(QString, state);
    QFETCH(QPoint, pos);
    QFETCH(Zone, expected);

    NeoWindow form;
    // The default 380 x 240 panel gives 400 x 300, which the band coordinates in the data assume.
    QCOMPARE(form.size(), QSize(400, 300));
    if (state == "fixed")
        form.SetCanResize(false);
    else if (state == "maximized")
        form.setWindowState(Qt::WindowMaximized);
    else if (state == "minimized")
        form.setWindowState(Qt::WindowMinimized);
    if (state == "maximized" || state == "minimized")
        form.resize(400, 300); // the bands would otherwise lie elsewhere
    // With resizing off, or while maximized or minimized, even points inside a band report
    // Zone::None.
    QCOMPARE(form.hitTest(pos), expected);
}

// Hovering with no button held has to set the cursor on the piece itself, following the zone under
// the pointer.
void TstBaseForms::hoverOverEdgeShowsResizeCursor()
{
    NeoWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *left = part(form, "ImageLeft");
    auto *top = part(form, "ImageTop");

    // Local (2, 150) on ImageLeft lies in the left band, so the horizontal resize cursor is
    // expected.
    sendMouse(left, QEvent::MouseMove, QPoint(2, 150), left->mapToGlobal(QPoint(2, 150)),
              Qt::NoButton);
    QCOMPARE(left->cursor().shape(), Qt::SizeHorCursor);
    // Eight pixels in is past the five-pixel band, so the cursor goes back to the arrow.
    sendMouse(left, QEvent::MouseMove, QPoint(8, 150), left->mapToGlobal(QPoint(8, 150)),
              Qt::NoButton);
    QCOMPARE(left->cursor().shape(), Qt::ArrowCursor);
    // At (2, 2) the top picture is inside both the top and the left band, so the cursor is the
    // top-left to bottom-right diagonal.
    sendMouse(top, QEvent::MouseMove, QPoint(2, 2), top->mapToGlobal(QPoint(2, 2)), Qt::NoButton);
    QCOMPARE(top->cursor().shape(), Qt::SizeFDiagCursor);
}

// maxX and minX are the x positions of the maximize and minimize pictures in a 400-wide window.
// Close sits at 378 (400 - 22), maximize normally at 361 and minimize at 344. A missing maximize
// hands its slot to minimize, and styles without buttons leave every picture at 378.
void TstBaseForms::borderStyleDecidesButtons_data()
{
    QTest::addColumn<Style>("style");
    QTest::addColumn<Icons>("icons");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<int>("maxX"); // window width 400
    QTest::addColumn<int>("minX");

    const Icons sys = Icon::SystemMenu;
    // Dialog and tool-window styles offer only the close button; only Sizeable and SizeToolWin are
    // resizable.
    QTest::newRow("dialog") << Style::Dialog << AllIcons << true << false << false << false << false
                            << 361 << 361;
    QTest::newRow("sizeable") << Style::Sizeable << AllIcons << true << true << true << true << true
                              << 361 << 344;
    QTest::newRow("single") << Style::Single << AllIcons << true << true << true << true << false
                            << 361 << 344;
    QTest::newRow("tool window") << Style::ToolWindow << AllIcons << true << false << false << false
                                 << false << 361 << 361;
    QTest::newRow("sizeable tool window")
        << Style::SizeToolWin << AllIcons << true << false << false << false << true << 361 << 361;
    QTest::newRow("no border") << Style::None << AllIcons << false << false << false << false
                               << false << 378 << 378;
    // Without SystemMenu no caption button is shown, even though Minimize and Maximize are
    // requested.
    QTest::newRow("no system menu") << Style::Sizeable << (Icons(Icon::Minimize) | Icon::Maximize)
                                    << false << false << false << false << true << 378 << 378;
    QTest::newRow("system menu only")
        << Style::Sizeable << sys << true << false << false << true << true << 361 << 361;
    // With maximize off, minimize moves into the maximize slot at 361.
    QTest::newRow("no maximize") << Style::Single << (sys | Icon::Minimize) << true << false << true
                                 << true << false << 361 << 361;
    // With minimize off, its hidden picture keeps the 344 slot while maximize stays at 361.
    QTest::newRow("no minimize") << Style::Sizeable << (sys | Icon::Maximize) << true << true
                                 << false << true << true << 361 << 344;
}

void TstBaseForms::borderStyleDecidesButtons()
{
    QFETCH(Style, style);
    QFETCH(Icons, icons);
    QFETCH(bool, close);
    QFETCH(bool, maximize);
    QFETCH(bool, minimize);
    QFETCH(bool, icon);
    QFETCH(bool, resizable);
    QFETCH(int, maxX);
    QFETCH(int, minX);

    NeoWindow form(style, icons);
    // isHidden looks only at an explicit hide, not at whether the parent is on screen, so this
    // works on a window that was never shown.
    const auto shown = [&](const char *name) {
        QWidget *button = part(form, name);
        return !button->isHidden() && button->isEnabled();
    };
    QCOMPARE(shown("ImageClose"), close);
    QCOMPARE(shown("ImageMax"), maximize);
    QCOMPARE(shown("ImageMin"), minimize);
    QCOMPARE(shown("ImageIcon"), icon);
    // ImageNormal, the restore picture, is shown only while maximized, so it is hidden in every
    // row.
    QCOMPARE(shown("ImageNormal"), false);
    QCOMPARE(form.GetcanResize(), resizable);
    // The resize flag and the hit test agree: the left band counts only when the style allows
    // resizing.
    QCOMPARE(form.hitTest(QPoint(2, 150)) == Zone::Left, resizable);

    // The close picture has the same 17 x 19 box in every style.
    QCOMPARE(part(form, "ImageClose")->geometry(), QRect(378, 6, 17, 19));
    QCOMPARE(part(form, "ImageMax")->pos(), QPoint(maxX, 6));
    // Restore and maximize share one slot, since only one of them is shown at a time.
    QCOMPARE(part(form, "ImageNormal")->pos(), QPoint(maxX, 6));
    QCOMPARE(part(form, "ImageMin")->pos(), QPoint(minX, 6));
}

// Window size is the panel plus 20 x 60, and the panel sits at (10, 50). A panel below the 300 x
// 200 window minimum is stretched to fit: 100 x 50 becomes 280 x 140 inside a 300 x 200 window.
void TstBaseForms::windowSizeComesFromPanel_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("panelGeometry");

    QTest::newRow("ordinary") << QSize(380, 240) << QSize(400, 300) << QRect(10, 50, 380, 240);
    QTest::newRow("large") << QSize(700, 520) << QSize(720, 580) << QRect(10, 50, 700, 520);
    QTest::newRow("below minimum") << QSize(100, 50) << QSize(300, 200) << QRect(10, 50, 280, 140);
}

void TstBaseForms::windowSizeComesFromPanel()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, window);
    QFETCH(QRect, panelGeometry);

    NeoWindow form(Style::Sizeable, AllIcons, panel);
    QCOMPARE(form.size(), window);
    QCOMPARE(part<QWidget>(form, "PanelBkGnd")->geometry(), panelGeometry);
    QCOMPARE(part<QWidget>(form, "PanelBkGnd")->palette().color(QPalette::Window),
             QColor(0xcf, 0xcf, 0xcf));
}

// Width and height are clamped on their own: 299 x 500 becomes 300 x 500 and 0 x 0 becomes 300 x
// 200.
void TstBaseForms::resizeStopsAtMinimum_data()
{
    QTest::addColumn<QSize>("attempt");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("both too small") << QSize(100, 50) << QSize(300, 200);
    QTest::newRow("narrow") << QSize(299, 500) << QSize(300, 500);
    QTest::newRow("low") << QSize(640, 199) << QSize(640, 200);
    QTest::newRow("exactly the minimum") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("zero") << QSize(0, 0) << QSize(300, 200);
}

void TstBaseForms::resizeStopsAtMinimum()
{
    QFETCH(QSize, attempt);
    QFETCH(QSize, expected);

    NeoWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(attempt);
    // A resize of a shown window can be adjusted by the window system after the call, so the size
    // is polled until it settles.
    QTRY_COMPARE(form.size(), expected);
    // The panel follows the clamped size, not the requested one, keeping its 10-pixel side and
    // 50/10 top and bottom margins.
    QCOMPARE(part<QWidget>(form, "PanelBkGnd")->geometry(),
             QRect(10, 50, expected.width() - 20, expected.height() - 60));
}

// Each row presses on one border piece and drags once. Edges opposite the dragged one stay put:
// dragging the top-left corner in by 500 from 400 x 300 at (100, 100) clamps to 300 x 200, keeps
// the right edge at 500 and the bottom at 400, and so lands at (200, 200).
void TstBaseForms::edgeDragResizes_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QPoint>("formPos"); // where the press lands, in window coordinates
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected"); // relative to the start at (100, 100), 400 x 300

    QTest::newRow("bottom-right far in stops at 300x200")
        << QByteArray("ImageRightBottom") << QPoint(398, 298) << QPoint(-500, -500)
        << QRect(100, 100, 300, 200);
    QTest::newRow("top-left far in keeps the far edges")
        << QByteArray("ImageLeftTop") << QPoint(1, 1) << QPoint(500, 500)
        << QRect(200, 200, 300, 200);
    // A side edge ignores the other axis of the drag, so the 30-pixel vertical part leaves the
    // height at 300.
    QTest::newRow("right edge out") << QByteArray("ImageRight") << QPoint(398, 150)
                                    << QPoint(50, 30) << QRect(100, 100, 450, 300);
    QTest::newRow("left edge in") << QByteArray("ImageLeft") << QPoint(2, 150) << QPoint(30, 0)
                                  << QRect(130, 100, 370, 300);
    QTest::newRow("bottom edge out") << QByteArray("ImageBottom") << QPoint(200, 298)
                                     << QPoint(10, 40) << QRect(100, 100, 400, 340);
    // Dragging the top down by 250 would leave 50 high, so it stops at 200 with the bottom fixed
    // at 400, putting the top at y = 200.
    QTest::newRow("top edge past minimum")
        << QByteArray("ImageTop") << QPoint(200, 1) << QPoint(0, 250) << QRect(100, 200, 400, 200);
}

void TstBaseForms::edgeDragResizes()
{
    QFETCH(QByteArray, piece);
    QFETCH(QPoint, formPos);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);

    NeoWindow form;
    // Moving before show fixes the start at (100, 100), which the expected rectangles are relative
    // to.
    form.move(100, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *target = part<QWidget>(form, piece.constData());
    // The press point is given in window coordinates and converted into the piece's own, so rows
    // do not depend on where each piece is placed.
    dragPiece(target, target->mapFrom(&form, formPos), delta);
    QCOMPARE(form.geometry(), expected);
}

// Border pictures stretch across once the width reaches 800 and stretch down once the height
// reaches 600; each axis is decided on its own.
void TstBaseForms::layoutFollowsSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stretchAcross");
    QTest::addColumn<bool>("stretchDown");

    QTest::newRow("small") << QSize(500, 400) << false << false;
    QTest::newRow("just under both") << QSize(799, 599) << false << false;
    QTest::newRow("800 wide") << QSize(800, 599) << true << false;
    QTest::newRow("600 high") << QSize(799, 600) << false << true;
    QTest::newRow("large") << QSize(1024, 768) << true << true;
}

// Built with a menu so the CoolBar is visible and its right end can be checked. For a 500 x 400
// window, ImageRightTop starts at 403, the caption buttons at 478, 461 and 444, and the panel is
// 480 x 340 at (10, 50).
void TstBaseForms::layoutFollowsSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, stretchAcross);
    QFETCH(bool, stretchDown);

    NeoWindow form(Style::Sizeable, AllIcons, QSize(380, 240), true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    const int w = size.width();
    const int h = size.height();

    QCOMPARE(part(form, "ImageTop")->hasScaledContents(), stretchAcross);
    QCOMPARE(part(form, "ImageBottom")->hasScaledContents(), stretchAcross);
    QCOMPARE(part(form, "ImageLeft")->hasScaledContents(), stretchDown);
    QCOMPARE(part(form, "ImageRight")->hasScaledContents(), stretchDown);

    // The caption label spans the full width from x 0 and sits 8 pixels down, so centred text is
    // centred on the whole window.
    QCOMPARE(part(form, "LabelCaption")->geometry().topLeft(), QPoint(0, 8));
    QCOMPARE(part(form, "LabelCaption")->width(), w);
    QCOMPARE(part(form, "ImageTop")->geometry(), QRect(0, 0, w, 50));
    QCOMPARE(part(form, "ImageRightTop")->pos(), QPoint(w - 97, 0));
    // The bottom picture starts at x 10 but is w wide, so it reaches past the right edge under the
    // right border picture.
    QCOMPARE(part(form, "ImageBottom")->geometry(), QRect(10, h - 12, w, 12));
    QCOMPARE(part(form, "ImageLeft")->height(), h);
    QCOMPARE(part(form, "ImageRight")->geometry(), QRect(w - 10, 0, 13, h));
    QCOMPARE(part(form, "ImageLeftBottom")->pos(), QPoint(0, h - 12));
    QCOMPARE(part(form, "ImageRightBottom")->pos(), QPoint(w - 10, h - 12));
    QCOMPARE(part<QWidget>(form, "PanelBkGnd")->geometry(), QRect(10, 50, w - 20, h - 60));
    QCOMPARE(part(form, "ImageClose")->pos(), QPoint(w - 22, 6));
    QCOMPARE(part(form, "ImageMax")->pos(), QPoint(w - 39, 6));
    QCOMPARE(part(form, "ImageMin")->pos(), QPoint(w - 56, 6));
    QWidget *coolBar = part<QWidget>(form, "CoolBar");
    // The CoolBar ends right where the top-right caption picture begins, at w - 97.
    QCOMPARE(coolBar->geometry().right() + 1, w - 97);
}

// Each caption picture has hidden holder labels named with an ImageActive or ImageDeactive prefix;
// activation copies the matching holder's pixmap into the shown piece and uses the holder's
// Menubar picture as the CoolBar background texture.
void TstBaseForms::activationSwapsCaptionPictures()
{
    NeoWindow form(Style::Sizeable, AllIcons, QSize(380, 240), true);
    QWidget other;
    other.resize(200, 100);
    form.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    // Equal cacheKey values mean the shown pixmap and the holder's share the same data, so this
    // checks which set was copied, not just that the pictures look alike.
    const auto showsSet = [&](const char *prefix) {
        for (const char *piece : {"Top", "LeftTop", "RightTop"}) {
            const QByteArray holder = QByteArray(prefix) + piece;
            const QByteArray shown = QByteArray("Image") + piece;
            if (part(form, shown.constData())->pixmap().cacheKey() !=
                part(form, holder.constData())->pixmap().cacheKey())
                return false;
        }
        const QByteArray menuHolder = QByteArray(prefix) + "Menubar";
        return part<QWidget>(form, "CoolBar")
                   ->palette()
                   .brush(QPalette::Window)
                   .texture()
                   .cacheKey() == part(form, menuHolder.constData())->pixmap().cacheKey();
    };

    // Activation is handled asynchronously by the window system, so each state change is polled
    // before the pictures are compared.
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    QVERIFY(showsSet("ImageActive"));

    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QVERIFY(!form.isActiveWindow());
    QVERIFY(showsSet("ImageDeactive"));
    // The negative check shows that the active and inactive sets are distinct, so a positive match
    // really names the set in use.
    QVERIFY(!showsSet("ImageActive"));

    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    QVERIFY(showsSet("ImageActive"));
}

// setWindowTitle alone does not touch the caption label; the text is copied into it when the
// window is shown.
void TstBaseForms::captionCopiedOnShow()
{
    NeoWindow form;
    form.setWindowTitle(QStringLiteral("User Change"));
    QCOMPARE(part(form, "LabelCaption")->text(), QString());
    form.show();
    QCOMPARE(part(form, "LabelCaption")->text(), QStringLiteral("User Change"));
    QCOMPARE(part(form, "LabelCaption")->alignment(), Qt::AlignCenter);
}

// Window state changes can arrive from the window system after the click, hence QTRY. While
// maximized, the restore picture replaces maximize and the edge bands stop resizing.
void TstBaseForms::captionButtonsChangeWindowState()
{
    NeoWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel *maxButton = part(form, "ImageMax");
    QLabel *normalButton = part(form, "ImageNormal");

    click(maxButton);
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(maxButton->isHidden());
    QVERIFY(!normalButton->isHidden() && normalButton->isEnabled());
    QCOMPARE(form.hitTest(QPoint(2, 2)), Zone::None);

    click(normalButton);
    QTRY_VERIFY(!form.isMaximized());
    QVERIFY(!maxButton->isHidden() && maxButton->isEnabled());
    QVERIFY(normalButton->isHidden());

    // Double-clicking the caption label toggles maximize, the same as the caption buttons.
    doubleClick(part(form, "LabelCaption"));
    QTRY_VERIFY(form.isMaximized());
    doubleClick(part(form, "LabelCaption"));
    QTRY_VERIFY(!form.isMaximized());

    click(part(form, "ImageMin"));
    QTRY_VERIFY(form.isMinimized());
}

// Close acts on a single click, while the window icon closes only on a double click; a double
// click on the top picture neither closes nor maximizes.
void TstBaseForms::iconAndCloseButtonClose_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<bool>("doubleClicked");
    QTest::addColumn<bool>("closes");

    QTest::newRow("close button") << QByteArray("ImageClose") << false << true;
    QTest::newRow("icon double click") << QByteArray("ImageIcon") << true << true;
    QTest::newRow("icon single click") << QByteArray("ImageIcon") << false << false;
    QTest::newRow("caption picture double click") << QByteArray("ImageTop") << true << false;
}

void TstBaseForms::iconAndCloseButtonClose()
{
    QFETCH(QByteArray, piece);
    QFETCH(bool, doubleClicked);
    QFETCH(bool, closes);

    // The spy on QDialog::rejected shows that closing goes through reject, so code waiting on a
    // rejected result sees it.
    NeoWindow form;
    QSignalSpy rejected(&form, &QDialog::rejected);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect before = form.geometry();
    QWidget *target = part<QWidget>(form, piece.constData());
    if (doubleClicked)
        doubleClick(target);
    else
        click(target);
    // Checked immediately: the close happens while the synthetic click is being delivered.
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(rejected.count(), closes ? 1 : 0);
    // Geometry and state are compared for every row, so a double click on a picture must not
    // trigger the caption's maximize.
    QCOMPARE(form.geometry(), before);
    QVERIFY(!form.isMaximized());
}

void TstBaseForms::draggingByCaptionMovesWindow()
{
    NeoWindow form;
    form.move(100, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel *top = part(form, "ImageTop");
    // (200, 40) in the top picture is below its five-pixel resize band, so the press starts a
    // move, not a resize.
    const QPoint grip(200, 40);
    const QPoint start = top->mapToGlobal(grip);

    sendMouse(top, QEvent::MouseButtonPress, grip, start);
    sendMouse(top, QEvent::MouseMove, grip + QPoint(30, 20), start + QPoint(30, 20));
    // The first move by (30, 20) shifts the window from (100, 100) to (130, 120).
    QCOMPARE(form.pos(), QPoint(130, 120));
    sendMouse(top, QEvent::MouseMove, grip + QPoint(-60, 5), start + QPoint(-60, 5));
    // Positions are measured from the press point, not from the previous move: the offset (-60, 5)
    // from the start gives (40, 105), not (70, 125).
    QCOMPARE(form.pos(), QPoint(40, 105));
    sendMouse(top, QEvent::MouseButtonRelease, grip, start + QPoint(-60, 5));
    // After the release, a move with no button held no longer drags the window.
    sendMouse(top, QEvent::MouseMove, grip, start + QPoint(100, 100), Qt::NoButton);
    QCOMPARE(form.pos(), QPoint(40, 105));
    QCOMPARE(form.size(), QSize(400, 300));

    // The right button remembers the place but does not drag.
    sendMouse(top, QEvent::MouseButtonPress, grip, start, Qt::RightButton);
    // Moving with only the right button held leaves the window where it is.
    sendMouse(top, QEvent::MouseMove, grip, start + QPoint(50, 50), Qt::RightButton);
    QCOMPARE(form.pos(), QPoint(40, 105));
}

// setMainMenu hides the QMenuBar itself, shows the CoolBar and points the child TMenuBar named
// MenuBar at the menu, with one button for each of its two top-level menus.
void TstBaseForms::mainMenuBecomesToolButtons()
{
    NeoWindow withMenu(Style::Sizeable, AllIcons, QSize(380, 240), true);
    QVERIFY(!part<QWidget>(withMenu, "CoolBar")->isHidden());
    QVERIFY(withMenu.m_menu->isHidden());
    auto *bar = part<TMenuBar>(withMenu, "MenuBar");
    QCOMPARE(bar->menu(), withMenu.m_menu);
    QCOMPARE(bar->buttons().size(), 2);

    NeoWindow without;
    // Without a main menu the CoolBar stays hidden and the TMenuBar has no buttons.
    QVERIFY(part<QWidget>(without, "CoolBar")->isHidden());
    QCOMPARE(part<TMenuBar>(without, "MenuBar")->buttons().size(), 0);
}

void TstBaseForms::menuBarFollowsMenu()
{
    QMenuBar first;
    QMenu *file = first.addMenu(QStringLiteral("&File"));
    QMenu *edit = first.addMenu(QStringLiteral("&Edit"));
    QMenu *help = first.addMenu(QStringLiteral("&Help"));
    QMenuBar second;
    second.addMenu(QStringLiteral("&Tools"));
    second.addMenu(QStringLiteral("&Window"));

    // Each top-level menu becomes a tool button that uses the menu's own action, so its text loses
    // the & marker and pressing it opens the menu at once.
    TMenuBar bar;
    bar.setMenu(&first);
    QCOMPARE(bar.menu(), &first);
    const QList<QToolButton *> firstButtons = bar.buttons();
    QCOMPARE(firstButtons.size(), 3);
    const QList<QMenu *> menus{file, edit, help};
    const QStringList captions{QStringLiteral("File"), QStringLiteral("Edit"),
                               QStringLiteral("Help")};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(firstButtons[k]->defaultAction(), menus[k]->menuAction());
        QCOMPARE(firstButtons[k]->text(), captions[k]);
        QCOMPARE(firstButtons[k]->popupMode(), QToolButton::InstantPopup);
    }

    // Setting the same menu again keeps the very same button objects instead of rebuilding them.
    bar.setMenu(&first);
    QCOMPARE(bar.buttons(), firstButtons);

    // QPointer turns null when its object is deleted, showing that switching menus destroys the
    // old buttons rather than just dropping them from the list.
    QPointer<QToolButton> oldButton = firstButtons.first();
    bar.setMenu(&second);
    QVERIFY(oldButton.isNull());
    QCOMPARE(bar.buttons().size(), 2);
    QCOMPARE(bar.buttons()[1]->text(), QStringLiteral("Window"));

    bar.setMenu(nullptr);
    QCOMPARE(bar.menu(), nullptr);
    QVERIFY(bar.buttons().isEmpty());
    // Counts direct child tool buttons, so clearing the menu must delete the buttons, not only
    // empty the list.
    QCOMPARE(bar.findChildren<QToolButton *>(QStringLiteral(""), Qt::FindDirectChildrenOnly).size(),
             0);

    {
        // A menu bar that goes away while still set: the TMenuBar clears its buttons and its menu
        // pointer when the menu is destroyed.
        QMenuBar passing;
        passing.addMenu(QStringLiteral("&Gone"));
        bar.setMenu(&passing);
        QCOMPARE(bar.buttons().size(), 1);
    }
    QVERIFY(bar.buttons().isEmpty());
    QCOMPARE(bar.menu(), nullptr);
}

// ShowBusy does not nest: a second call reuses the window that is already up, and one HideBusy
// deletes it no matter how many ShowBusy calls came before. A further HideBusy with nothing shown
// leaves Frm_ShowState null.
void TstBaseForms::busyWindowDoesNotNest()
{
    QCOMPARE(Frm_ShowState, nullptr);
    ShowBusy();
    QVERIFY(Frm_ShowState);
    QPointer<TFrm_ShowState> first = Frm_ShowState;
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Running...please wait"));
    QVERIFY(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto *label = first->findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label);
    // The label text is compared exactly, trailing spaces included.
    QCOMPARE(label->text(), QStringLiteral("Running....                    "));
    QCOMPARE(label->width(), 223);

    ShowBusy();
    QCOMPARE(Frm_ShowState, first.data());

    HideBusy();
    QCOMPARE(Frm_ShowState, nullptr);
    QVERIFY(first.isNull());
    HideBusy();
    QCOMPARE(Frm_ShowState, nullptr);
}

void TstBaseForms::boxComesAfterTheBusyWindow_data()
{
    QTest::addColumn<BoxKind>("kind");
    QTest::newRow("message") << BoxKind::Message;
    QTest::newRow("question") << BoxKind::Question;
    QTest::newRow("input box") << BoxKind::Input;
    QTest::newRow("file to open") << BoxKind::OpenFile;
    QTest::newRow("file to save") << BoxKind::SaveFile;
    QTest::newRow("folder") << BoxKind::Folder;
    QTest::newRow("modal window") << BoxKind::Modal;
}

// A box that long work ends with (a result, a refusal, a lost connection) is not covered by the
// busy window, which stays on top of everything; the work it interrupted goes on without one, and
// new long work after it shows one again.
void TstBaseForms::boxComesAfterTheBusyWindow()
{
    // Uses the real WidgetUi so each entry point opens a genuine modal box.
    QFETCH(BoxKind, kind);
    WidgetUi ui;
    QDialog modal;
    modal.setWindowTitle(QStringLiteral("Print Barcode"));
    SeenWithBox seen;
    {
        // Creating a BusyGuard shows the busy window at once, as the next check confirms.
        BusyGuard busy;
        QVERIFY(Frm_ShowState && Frm_ShowState->isVisible());
        // Queued before openBox, because openBox blocks inside the box's loop until the callback
        // rejects it.
        lookAtTheBoxThenClose(seen);
        openBox(ui, kind, modal);
        QVERIFY(seen.box);
        QVERIFY(!seen.busyWindow);
        // After the box the guard still counts as active even though its window is gone, so ending
        // the outer work later must not fail on a missing window.
        QVERIFY(BusyGuard::active());
        QCOMPARE(Frm_ShowState, nullptr);
        {
            // New work after the box shows the busy window again, and leaving this inner scope
            // removes it even though the outer guard is still alive.
            BusyGuard more;
            QVERIFY(Frm_ShowState && Frm_ShowState->isVisible());
        }
        QCOMPARE(Frm_ShowState, nullptr);
    }
    QCOMPARE(Frm_ShowState, nullptr);
    QVERIFY(!BusyGuard::active());
}

// Work done inside a modal window that itself interrupted long work (a preview painting its
// pages) shows the busy window while it runs and leaves none over the modal window after it.
void TstBaseForms::busyWindowInsideAModalWindowGoesWithItsWork()
{
    // The outer guard is alive for the whole function, as if the preview had been opened in the
    // middle of long work.
    WidgetUi ui;
    QDialog preview;
    // The starting values are the opposite of what is expected, so both checks fail if the timer
    // never ran inside the modal loop.
    bool busyWhilePainting = false;
    bool busyAfterPainting = true;
    BusyGuard outer;
    // With the preview as context, the zero-delay timer runs inside runModal's event loop, while
    // the preview is up.
    QTimer::singleShot(0, &preview, [&] {
        {
            BusyGuard painting;
            busyWhilePainting = Frm_ShowState && Frm_ShowState->isVisible();
        }
        // Checked after the inner guard's scope has ended, with the outer guard still alive: no
        // busy window may remain over the preview.
        busyAfterPainting = Frm_ShowState != nullptr;
        preview.reject();
    });
    QCOMPARE(ui.runModal(preview), int(QDialog::Rejected));
    QVERIFY(busyWhilePainting);
    QVERIFY(!busyAfterPainting);
}

// The constructor's argument is the date format; both pickers start at today's date, and the first
// shows its text in that format.
void TstBaseForms::selectOptionCancelKeepsFields()
{
    TForm_selectOption dialog(QStringLiteral("M/d/yyyy"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter"));
    auto *from = part<DateBox>(dialog, "DateTimePicker1");
    auto *to = part<DateBox>(dialog, "DateTimePicker2");
    QCOMPARE(from->date(), QDate::currentDate());
    QCOMPARE(to->date(), QDate::currentDate());
    QCOMPARE(from->text(), QDate::currentDate().toString(QStringLiteral("M/d/yyyy")));

    dialog.show();
    // BitBtn2 cancels: the dialog is rejected and hidden, and ModalOk and both date texts stay
    // empty.
    part<QPushButton>(dialog, "BitBtn2")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ModalOk, QString());
    QCOMPARE(dialog.FromDateText, QString());
    QCOMPARE(dialog.ToDateText, QString());
}

void TstBaseForms::selectOptionOkTakesDatesAsGiven_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fromText");
    QTest::addColumn<QString>("toText");

    // The start lies after the end on purpose: the dialog takes the range as given.
    QTest::newRow("month first") << "M/d/yyyy"
                                 << "3/15/2024"
                                 << "3/1/2024";
    QTest::newRow("iso") << "yyyy-MM-dd"
                         << "2024-03-15"
                         << "2024-03-01";
    QTest::newRow("day first") << "dd.MM.yyyy"
                               << "15.03.2024"
                               << "01.03.2024";
}

// BitBtn1 accepts: ModalOk becomes OK and each date is written with the given format, M and d
// without leading zeros, MM and dd with them.
void TstBaseForms::selectOptionOkTakesDatesAsGiven()
{
    QFETCH(QString, format);
    QFETCH(QString, fromText);
    QFETCH(QString, toText);

    TForm_selectOption dialog(format);
    part<DateBox>(dialog, "DateTimePicker1")->setDate(QDate(2024, 3, 15));
    part<DateBox>(dialog, "DateTimePicker2")->setDate(QDate(2024, 3, 1));
    dialog.show();
    part<QPushButton>(dialog, "BitBtn1")->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ModalOk, QStringLiteral("OK"));
    QCOMPARE(dialog.FromDateText, fromText);
    QCOMPARE(dialog.ToDateText, toText);
}

// Only Yes confirms; Cancel counts the same as No.
void TstBaseForms::askConfirm_data()
{
    QTest::addColumn<Ui::Answer>("answer");
    QTest::addColumn<bool>("expected");

    QTest::newRow("yes") << Ui::Answer::Yes << true;
    QTest::newRow("no") << Ui::Answer::No << false;
    QTest::newRow("cancel is not yes") << Ui::Answer::Cancel << false;
}

// AskConfirm passes its text to Ui::ask with the fixed title and Yes/No buttons, and returns true
// only when the answer is Yes.
void TstBaseForms::askConfirm()
{
    QFETCH(Ui::Answer, answer);
    QFETCH(bool, expected);

    AnsweringUi ui;
    ui.answer = answer;
    HeldBills dialog(ui);
    QCOMPARE(dialog.AskConfirm(QStringLiteral("Delete this held bill?")), expected);
    QCOMPARE(ui.askedText, QStringLiteral("Delete this held bill?"));
    QCOMPARE(ui.askedTitle, QStringLiteral("Are you sure?"));
    QCOMPARE(ui.askedButtons, std::optional(Ui::Buttons::YesNo));
}

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TstBaseForms)
#include "tst_baseforms.moc"
