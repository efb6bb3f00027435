/*
 * Turns a setting written as decimal numbers separated by blanks into the bytes of a printer
 * command. The three public functions differ only in the syntax they pass and the error text a bad
 * setting gives.
 */
#include "sales/printercommands.h"

Result<QByteArray> ParseCommandBytes(const QString &text, CommandSyntax syntax,
                                     const QString &errorText)
{
    QByteArray bytes;
    if (text.isEmpty())
        return bytes;
    QString pending;
    // The added blank makes the last number go through the same flush as the others, so "27 112"
    // is walked as "27 112 " and gives the two bytes 27 and 112.
    const QString walked = text + QLatin1Char(' ');
    for (const QChar c : walked) {
        if (c == QLatin1Char(' ')) {
            bool ok = false;
            const int value = pending.toInt(&ok, 10);
            if (!ok)
                return fail(errorText);
            // Only the low eight bits are kept, so 256 gives 0 and -1 gives 255.
            bytes.append(char(value & 0xFF));
            pending.clear();
        } else if (syntax == CommandSyntax::Backquote && c == QLatin1Char('`')) {
            // For "1 2`27 112" the byte 1 and the pending "2" are both dropped here, and the
            // result is 27, 112. A blank right after the backquote finds nothing pending, and the
            // parse fails.
            bytes.clear();
            pending.clear();
        } else {
            pending += c;
        }
    }
    return bytes;
}

Result<QByteArray> DrawerBytes(const QString &outMonery)
{
    return ParseCommandBytes(outMonery, CommandSyntax::Plain,
                             QStringLiteral("Cash Drawer Command is worry!"));
}

Result<QByteArray> CutBytes(const QString &cutPage)
{
    return ParseCommandBytes(cutPage, CommandSyntax::Plain,
                             QStringLiteral("Printer Cut Page command is worry!"));
}

Result<QByteArray> OpenDrawerBytes(const QString &outMonery)
{
    return ParseCommandBytes(outMonery, CommandSyntax::Backquote,
                             QStringLiteral("Cash box control error,please Set it"));
}
