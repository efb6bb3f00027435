#pragma once

// The command words of the sale screen's entry box. A text is a command only when, in upper
// case, it equals a word whole: no blanks are removed, so " /01" is looked up as a barcode.

#include <QString>

enum class PosCommand
{
    None,
    LineDiscount,    // "/01"
    BillDiscount,    // "/02"
    MemberPrompt,    // "/03"
    NoMember,        // "/04"
    Salesperson,     // "/05"
    NoSalesperson,   // "/06"
    ClearScreen,     // "/07"
    GoOnline,        // "/21"
    GoOffline,       // "/22"
    OpenDrawer,      // "/33"
    LockScreen,      // "/44"
    PrinterSettings, // "/55"
    Handover,        // "/56"
    LockedDiscount,  // "/66"
    Returns,         // "/99"
    Close,           // "/CLOSE"
};

PosCommand commandOf(const QString &text);
QString commandWord(PosCommand command);
// The rights code a command asks for; 0 when it asks none.
int commandRight(PosCommand command);
