/*
 * Writes the log line for reading a failed Result's value, with the caller's file, line and error
 * text; Result::checked calls it before handing out a default value.
 */
#include "core/result.h"

#include <QDebug>

namespace result_detail {

void logValueOfFailure(const QString &error, const std::source_location &where)
{
    qCritical().noquote() << QStringLiteral("%1:%2: the value of a failed result was read (%3); "
                                            "a default value stands in.")
                                 .arg(QString::fromUtf8(where.file_name()))
                                 .arg(where.line())
                                 .arg(error);
}

} // namespace result_detail
