// Shopdesk: the point-of-sale and back-office program. Here the objects of the run are built and
// handed down: the data module, the Ui, and the host of the main window.

#include "core/programfolder.h"
#include "core/singleinstance.h"
#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "shopdesk/windowsmodule.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WidgetUi widgetUi;
    LogUi logUi;
    Ui &ui = qEnvironmentVariable("SHOPDESK_UNATTENDED") == QLatin1String("1")
                 ? static_cast<Ui &>(logUi)
                 : static_cast<Ui &>(widgetUi);

    SingleInstance instance;
    if (!instance.acquire()) {
        ui.message(SingleInstance::runningText(), QStringLiteral("Warning"), Ui::Icon::Warning);
        // Refused, not done: a start-up check must not read this as a start that worked.
        return 1;
    }
    TMainForm::setUpApplication();

    TDM dm;
    // The windows of the sales counter, the back office and the reports, handed to every main
    // window once its user has logged in (a log-out builds a new one).
    WindowsModule windows(programFolder() + WindowsModule::fileName());
    const auto configure = [&windows, &ui](TMainForm &form) {
        return windows.registerOn(form, ui);
    };
    MainWindowHost host(dm, ui, QApplication::arguments().mid(1), configure);
    QObject::connect(&host, &MainWindowHost::finished, &app,
                     [&host] { QCoreApplication::exit(host.exitCode()); });
    // A start that fails has shown its message; it ends with a status that says so.
    if (!host.start())
        return host.exitCode();
    return app.exec();
}
