#pragma once

// QVERIFY for a Result: a failure shows the result's error text instead of only "ok() returned
// false". The result is evaluated once.
//
//   QVERIFY_OK(Sql::run(db, "the row", statement, values));

#include <QTest>

#define QVERIFY_OK(result)                                                                         \
    do {                                                                                           \
        const auto &verifiedResult_ = (result);                                                    \
        QVERIFY2(verifiedResult_.ok(), qPrintable(verifiedResult_.error()));                       \
    } while (false)
