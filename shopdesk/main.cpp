// Shopdesk: the point-of-sale and back-office program. Here the objects of the run are built and
// handed down: the data module, the Ui, and the host of the main window.

#include "core/programfolder.h"
#include "core/secretsettings.h"
#include "core/singleinstance.h"
#include "core/tdm.h"
#include "core/ui/tmainform.h"
#include "core/ui/ui.h"
#include "sales/ui/tposform.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WidgetUi ui;

    SingleInstance instance;
    if (!instance.acquire()) {
        ui.message(SingleInstance::runningText(), QStringLiteral("Warning"), Ui::Icon::Warning);
        return 0;
    }

    QApplication::setApplicationName(TMainForm::applicationTitle());
    QApplication::setApplicationDisplayName(TMainForm::applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(SHOPDESK_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    TDM dm;
    auto secrets = SecretSettings::load();
    if (!secrets) {
        ui.message(secrets.error(), QString(), Ui::Icon::Critical);
        return 1;
    }
    dm.secrets = secrets.value();

    // The windows of the sales counter, the back office and the reports, handed to every main
    // window (a log-out builds a new one).
    const auto configure = [](TMainForm &form) {
        form.setOpener(QStringLiteral("PointOfSale"), [&form] {
            TPosForm pos(form.dm(), form.ui(), form.session(), &form);
            form.ui().runModal(pos);
        });
    };
    MainWindowHost host(dm, ui, QApplication::arguments().mid(1), configure);
    QObject::connect(&host, &MainWindowHost::finished, &app, &QCoreApplication::quit);
    if (!host.start())
        return 0;
    return app.exec();
}
