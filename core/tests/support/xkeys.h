#pragma once

// Real key strokes through the X server for the tests under a window manager (scripts/wmrun), so
// the window manager and Qt's own delivery see them as a person's keys; xdotool's key names
// ("Return", "alt+s", "ctrl+alt+m").

#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace xkeys {

inline bool pressKeys(const QString &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

// The text as typed, without a Return.
inline bool typeText(const QString &text)
{
    return QProcess::execute(
               QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text}) == 0;
}

// Each text typed and confirmed with Return, as a clerk fills the fields.
inline bool typeLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!typeText(line) || !pressKeys(QStringLiteral("Return")))
            return false;
    }
    return true;
}

// What a scanner sends: each code of digits and its Return in one burst of key strokes.
inline bool scanCodes(const QStringList &codes)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1")};
    for (const QString &code : codes) {
        for (const QChar digit : code)
            args << QString(digit);
        args << QStringLiteral("Return");
    }
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A click of the left button at `at` in `widget`, through the X server, as a person's click.
inline bool clickAt(const QWidget &widget, QPoint at)
{
    const QPoint onScreen = widget.mapToGlobal(at);
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(onScreen.x()),
                              QString::number(onScreen.y()), QStringLiteral("click"),
                              QStringLiteral("1")}) == 0;
}

// Shows the window in front, active, as a person would find it; false when the window manager
// did not make it active in time.
inline bool showActive(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 5000))
        return false;
    // A window manager slowed down (a sanitized build) may hand the focus back to the window
    // below once more after the new one was first active: keys typed then would go there.
    QTest::qWait(150);
    return QTest::qWaitForWindowActive(&window, 5000);
}

// A screenshot of the whole screen, for looking at by hand, when SHOPDESK_SCREENSHOTS names a
// folder.
inline void screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("SHOPDESK_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 folder + u'/' + name + QStringLiteral(".png")});
}

// The windows the window manager manages, from the bottom of its stack to the top; empty when
// it could not be read.
inline QList<WId> stackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000))
        return {};
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x1200007, 0x1400003"
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype hash = out.indexOf(u'#');
    if (hash < 0)
        return {};
    QList<WId> ids;
    for (const QString &part : out.mid(hash + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const WId id = part.trimmed().toULongLong(&ok, 0);
        if (ok)
            ids << id;
    }
    return ids;
}

// True once the window manager stacks the window above every other window it manages.
inline bool liesOnTop(const QWidget &window)
{
    return QTest::qWaitFor(
        [&window] {
            const QList<WId> ids = stackingOrder();
            return !ids.isEmpty() && ids.last() == window.winId();
        },
        5000);
}

} // namespace xkeys

#define REQUIRE_WM()                                                                               \
    do {                                                                                           \
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||                             \
            qEnvironmentVariable("SHOPDESK_WM").isEmpty())                                         \
            QSKIP("Needs a window manager: run under scripts/wmrun.");                             \
    } while (false)
