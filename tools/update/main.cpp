// Harrowmend: brings the embedded database file "DATA/Torvel.db" under the working folder up to
// the layout this release of Shopdesk expects. With SHOPDESK_UNATTENDED=1 it runs at once without
// a window, writes its lines to standard output and ends with status 0 when the file is up to
// date, 1 otherwise.

#include "tools/update/harrowmend.h"
#include "tools/update/ui/tform1.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("SHOPDESK_UNATTENDED") == QLatin1String("1")) {
        QCoreApplication app(argc, argv);
        const Harrowmend::RunResult result = Harrowmend::run(Harrowmend::databasePath());
        for (const QString &line : result.lines)
            std::printf("%s\n", line.toUtf8().constData());
        return result.complete ? 0 : 1;
    }
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    return app.exec();
}
