// Under a real window manager: the captions it shows are exactly the texts the windows set.
// QWidget::windowTitle() is not what the window manager shows, so the X window's own names are
// read back.

#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/ui/tloginform.h"
#include "core/ui/tmainform.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The window's WM_NAME and _NET_WM_NAME as xprop reads them, joined by " | ".
QString xNames(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_NAME"),
                 QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("<xprop did not finish>");
    QStringList names;
    static const QRegularExpression value(QStringLiteral("^\\w+\\([^)]*\\) = \"(.*)\"$"));
    for (const QString &line : QString::fromUtf8(xprop.readAllStandardOutput()).split(u'\n')) {
        const auto match = value.match(line.trimmed());
        names << (match.hasMatch() ? match.captured(1) : line.trimmed());
    }
    names.removeAll(QString());
    return names.join(QStringLiteral(" | "));
}

// What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS), once it
// has said so, or empty after five seconds.
QString allowedActions(const QWidget &window)
{
    for (int i = 0; i < 50; ++i) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()),
                     QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        if (xprop.waitForFinished(10000)) {
            QString out = QString::fromUtf8(xprop.readAllStandardOutput());
            if (out.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")))
                return out;
        }
        QTest::qWait(100);
    }
    return {};
}

// The names once they equal `wanted`, or as they are after five seconds.
QString settledNames(const QWidget &window, const QString &wanted)
{
    QString names = xNames(window);
    for (int i = 0; i < 50 && names != wanted; ++i) {
        QTest::qWait(100);
        names = xNames(window);
    }
    return names;
}

} // namespace

class TstCaptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            QSKIP("Needs an X display with a window manager (scripts/wmrun).");
        TMainForm::setUpApplication();
    }

    void captionsAreExact_data() { TestDatabase::addEngineRows(); }
    void captionsAreExact()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        ScriptedUi ui;
        QString loginNames;
        ui.modalHandlers << [&](QDialog &dialog) {
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog))
                loginNames = settledNames(dialog, QStringLiteral("LongIn | LongIn"));
            return typeLogin("1", "")(dialog);
        };
        TMainForm form(t.dm(), ui, {});
        QVERIFY(form.create());
        QCOMPARE(loginNames, QStringLiteral("LongIn | LongIn"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString caption = engine == QLatin1String("sqlite")
                                    ? QStringLiteral("Torvel Quillmark POS")
                                    : QStringLiteral("Torvel Quillmark POS -SQL SERVER");
        QCOMPARE(form.windowTitle(), caption);
        const QString wanted = caption + QStringLiteral(" | ") + caption;
        QCOMPARE(settledNames(form, wanted), wanted);
        // Minimize and close, but no maximize: openbox offers only what the window allows.
        const QString actions = allowedActions(form);
        QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("MAXIMIZE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")), qPrintable(actions));
        // openbox still draws the button of its title layout; asking the window manager to
        // maximize, as that button would, leaves the window as it is.
        form.showMaximized();
        QTest::qWait(500);
        QCOMPARE(form.size(), QSize(800, 570));
    }
};

QTEST_MAIN(TstCaptions)
#include "tst_captions.moc"
