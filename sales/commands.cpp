/*
 * Turns entry-box texts into commands, and commands back into their words and rights codes. All
 * three lookups scan the one table kWords in order, so a command added there is known to each of
 * them at once.
 */
#include "sales/commands.h"
#include "core/rights.h"

#include <iterator>

namespace {

struct Word
{
    const char *text;
    PosCommand command;
    int right;
};

// Each command appears once in this table, so the first match found by commandWord and
// commandRight is the only one.
const Word kWords[] = {
    {"/01", PosCommand::LineDiscount, Right::SaleLinePrice},
    {"/02", PosCommand::BillDiscount, Right::SaleLinePrice},
    {"/03", PosCommand::MemberPrompt, 0},
    {"/04", PosCommand::NoMember, 0},
    {"/05", PosCommand::Salesperson, 0},
    {"/06", PosCommand::NoSalesperson, 0},
    {"/07", PosCommand::ClearScreen, 0},
    {"/21", PosCommand::GoOnline, 0},
    {"/22", PosCommand::GoOffline, 0},
    {"/33", PosCommand::OpenDrawer, 0},
    {"/44", PosCommand::LockScreen, 0},
    {"/55", PosCommand::PrinterSettings, 0},
    {"/56", PosCommand::Handover, Right::CashierReport},
    {"/66", PosCommand::LockedDiscount, 0},
    {"/99", PosCommand::Returns, Right::SalesReturn},
    {"/CLOSE", PosCommand::Close, 0},
};

} // namespace

PosCommand commandOf(const QString &text)
{
    const QString upper = text.toUpper();
    for (const Word &word : kWords) {
        if (upper == QLatin1String(word.text))
            return word.command;
    }
    // Any text that is not in the table, the empty one included, comes back as None.
    return PosCommand::None;
}

QString commandWord(PosCommand command)
{
    for (const Word &word : kWords) {
        if (word.command == command)
            return QString::fromLatin1(word.text);
    }
    return {};
}

int commandRight(PosCommand command)
{
    for (const Word &word : kWords) {
        if (word.command == command)
            return word.right;
    }
    return 0;
}
