#pragma once

// The command bytes a receipt printer takes for its cash drawer and its paper cutter, written in
// the settings as decimal byte values separated by single blanks ("27 112 0 100 127"). Each value
// is sent as its low eight bits; an empty setting gives no bytes.

#include "core/result.h"

#include <QByteArray>
#include <QString>

enum class CommandSyntax
{
    Plain,
    // "`" discards the bytes gathered so far, so a setting can carry a default behind it.
    Backquote,
};

// A pending value that is not a whole number (two blanks in a row, a letter) fails with
// errorText and gives no bytes.
Result<QByteArray> ParseCommandBytes(const QString &text, CommandSyntax syntax,
                                     const QString &errorText);

// The receipt path: OutMonery and CutPage.
Result<QByteArray> DrawerBytes(const QString &outMonery);
Result<QByteArray> CutBytes(const QString &cutPage);
// The drawer opened on request, with the backquote rule.
Result<QByteArray> OpenDrawerBytes(const QString &outMonery);
