// Posts a number of bills as one till would: the other half of the tests that run several tills
// on one database at once. Arguments: program-folder bills terminal-mark. The program folder holds
// the "db.ini" to connect with (an empty password). Once connected it prints "ready" and waits
// for a line on its input, so that all tills start posting together.

#include "core/dbini.h"
#include "core/programfolder.h"
#include "core/tdm.h"
#include "sales/bill.h"
#include "sales/checkout.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int bills = args.size() == 4 ? args[2].toInt(&countOk) : 0;
    if (!countOk) {
        std::fprintf(stderr, "usage: postbills program-folder bills terminal-mark\n");
        return 2;
    }
    setProgramFolder(args[1]);
    auto ini = ReadDbIni(QString());
    if (!ini) {
        std::fprintf(stderr, "%s\n", qPrintable(ini.error()));
        return 1;
    }
    const QString source = ini->Local == QLatin1String("1")
                               ? programFolder() + QStringLiteral("DATA/Torvel.db")
                               : ini->ServerName;
    TDM dm;
    if (auto connected =
            dm.ConnectDatabase(source, ini->DatabaseName, ini->Local, {}, ini->UserName);
        !connected) {
        std::fprintf(stderr, "%s\n", qPrintable(connected.error()));
        return 1;
    }
    Bill bill;
    for (int i = 0; i < 3; ++i) {
        NewLine line;
        line.barcode = QStringLiteral("P%1").arg(i);
        line.goodsname = QStringLiteral("Item %1").arg(i);
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("2.25");
        line.LineStockPrice = QStringLiteral("1");
        if (!bill.addLine(line))
            return 1;
    }
    Checkout checkout(dm.MainConn());
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    for (int i = 0; i < bills; ++i) {
        SaleContext context;
        context.user = QStringLiteral("1");
        context.computerMark = args[3];
        context.now = QDateTime::currentDateTime();
        context.concessionText = QStringLiteral("0.25");
        if (auto posted = checkout.post(bill, context); !posted) {
            std::fprintf(stderr, "bill %d: %s\n", i + 1, qPrintable(posted.error()));
            return 1;
        }
    }
    std::printf("posted %d\n", bills);
    return 0;
}
