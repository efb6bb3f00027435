// Posts 50-line bills until it is killed: the other half of the test that kills a till while it
// writes a sale. Arguments: local data-source database-name user-name.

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
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: postloop local source database user\n");
        return 2;
    }
    TDM dm;
    // args[1] is the local flag, args[2] the data source, args[3] the database and args[4] the
    // user; the password is empty.
    if (auto connected = dm.ConnectDatabase(args[2], args[3], args[1], {}, args[4]); !connected) {
        std::fprintf(stderr, "%s\n", qPrintable(connected.error()));
        return 1;
    }
    // This one bill is built once and posted on every round of the loop.
    Bill bill;
    for (int i = 0; i < 50; ++i) {
        NewLine line;
        line.barcode = QStringLiteral("K%1").arg(i);
        line.goodsname = QStringLiteral("Item %1").arg(i);
        line.unit = QStringLiteral("pcs");
        line.price = QStringLiteral("1.25");
        line.LineStockPrice = QStringLiteral("1");
        if (!bill.addLine(line))
            return 1;
    }
    Checkout checkout(dm.MainConn());
    // Flushed so that the test sees "ready" at once; posting then begins without waiting for any
    // input.
    std::printf("ready\n");
    std::fflush(stdout);
    // The loop ends only when the process is killed, or with exit code 1 when a post fails.
    for (;;) {
        SaleContext context;
        context.user = QStringLiteral("1");
        context.computerMark = QStringLiteral("07");
        // Each post takes the current time.
        context.now = QDateTime::currentDateTime();
        context.concessionText = QStringLiteral("0.5");
        if (auto posted = checkout.post(bill, context); !posted) {
            std::fprintf(stderr, "%s\n", qPrintable(posted.error()));
            return 1;
        }
    }
}
