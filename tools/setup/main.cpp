// Fernwick: chooses the database of Shopdesk and writes "db.ini" beside itself, creating the
// server database when it is missing.

#include "core/ui/ui.h"
#include "tools/setup/ui/tfrmmain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WidgetUi ui;
    TfrmMain form(ui);
    form.loadSettings();
    form.show();
    return app.exec();
}
