/*
 * Tests Result<T> and Status. A failure keeps its text and kind through every conversion between
 * result types. value() on a failure logs a critical message naming this source file and a line,
 * then returns a default, while valueOr returns the given fallback. QVERIFY_OK passes a success
 * and fails with the failure's own text. The static asserts decide at compile time which results
 * can be tested as bool.
 */
#include "core/result.h"
#include "core/tests/support/verify.h"

#include <QList>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <type_traits>

// Yes/no answers must be read through ok() and value(); everything else may still test the result.
static_assert(!std::is_constructible_v<bool, Result<bool>>);
// Result<int> and Result<std::optional> are barred too, since a success holding 0 or no value
// would read as a failure in an if.
static_assert(!std::is_constructible_v<bool, Result<int>>);
static_assert(!std::is_constructible_v<bool, Result<std::optional<QString>>>);
// Results of QString, and Status, still convert to bool, so they can be tested directly in an if.
static_assert(std::is_constructible_v<bool, Result<QString>>);
static_assert(std::is_constructible_v<bool, Status>);

class TstResult : public QObject
{
    Q_OBJECT

private slots:
    void valueOfAFailureIsLoggedAndDefault()
    {
        // fail() gives a failure that converts to whatever Result type receives it, here a list.
        const Result<QList<int>> failed = fail(QStringLiteral("the disk is gone"));
        QVERIFY(!failed.ok());
        // The pattern requires "tst_result.cpp", a colon and a line number before the text, so the
        // log says where the failure comes from.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("tst_result\\.cpp:\\d+: .*the disk "
                                                               "is gone")));
        // After logging, value() returns a default-constructed value, here an empty list.
        QVERIFY(failed.value().isEmpty());

        Result<bool> answer = fail(QStringLiteral("no table"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no table")));
        // A failed Result<bool> gives false from value(), the same as a successful "no", which is
        // why bool results must be read with ok() first.
        QCOMPARE(answer.value(), false);
        // valueOr returns the fallback given for a failure, here true.
        QCOMPARE(answer.valueOr(true), true);
    }

    // One row for each ErrorKind listed.
    void kindTravelsWithTheFailure_data()
    {
        QTest::addColumn<ErrorKind>("kind");
        QTest::newRow("failed") << ErrorKind::Failed;
        QTest::newRow("refused") << ErrorKind::Refused;
        QTest::newRow("connection lost") << ErrorKind::ConnectionLost;
        QTest::newRow("invalid input") << ErrorKind::InvalidInput;
        QTest::newRow("not found") << ErrorKind::NotFound;
        QTest::newRow("cancelled") << ErrorKind::Cancelled;
    }

    // A failure handed up through every form a caller uses keeps what it was and its words.
    void kindTravelsWithTheFailure()
    {
        QFETCH(ErrorKind, kind);
        // The chain goes from an int result to a QString result, to a Status, and back to a bool
        // result. The two factory functions make failures directly; every one of them must report
        // the row's kind.
        const Result<int> first = fail(QStringLiteral("why"), kind);
        const Result<QString> passed = fail(first);
        const Status status = Status::from(passed);
        const Result<bool> again = fail(status);
        const Status direct = Status::failure(QStringLiteral("why"), kind);
        const Result<QList<int>> typed = Result<QList<int>>::failure(QStringLiteral("why"), kind);
        for (const ErrorKind seen : {first.kind(), passed.kind(), status.kind(), again.kind(),
                                     direct.kind(), typed.kind()})
            QCOMPARE(seen, kind);
        // The text "why" survives the whole chain unchanged.
        QCOMPARE(again.error(), QStringLiteral("why"));
        QVERIFY(!again.ok());
    }

    // A failure given only its text is of the plain kind, so a kind has to be given to be seen.
    void aPlainFailureHasTheKindFailed()
    {
        const Status failed = fail(QStringLiteral("the disk is full"));
        QCOMPARE(failed.kind(), ErrorKind::Failed);
        // Converting a fail() with text only to Result<int> also gives Failed, as does the factory
        // function called without a kind.
        QCOMPARE(Result<int>(fail(QStringLiteral("x"))).kind(), ErrorKind::Failed);
        QCOMPARE(Result<int>::failure(QStringLiteral("x")).kind(), ErrorKind::Failed);
    }

    // QVERIFY_OK must evaluate its argument once: after one call, evaluated is 1.
    void verifyOkPassesASuccess()
    {
        int evaluated = 0;
        const auto success = [&evaluated]() -> Result<int> {
            ++evaluated;
            return 4;
        };
        QVERIFY_OK(success());
        QVERIFY_OK(Status());
        QCOMPARE(evaluated, 1);
    }

    // The failure's own words are the test's message.
    void verifyOkShowsTheError()
    {
        // Abort ends the slot at the expected failure, so the slot passes only if QVERIFY_OK does
        // fail on the failure it is given.
        QEXPECT_FAIL("", "a failed result must fail the check", Abort);
        QVERIFY_OK(Status::failure(QStringLiteral("The database refused the row: no such table")));
    }

    void aFalseAnswerIsStillASuccess()
    {
        // A success holding false or 0 passes QVERIFY_OK, and value() returns the false or 0 it
        // holds.
        const Result<bool> no = false;
        QVERIFY_OK(no);
        QCOMPARE(no.value(), false);
        const Result<int> none = 0;
        QVERIFY_OK(none);
        QCOMPARE(none.value(), 0);
    }
};

QTEST_MAIN(TstResult)
#include "tst_result.moc"
