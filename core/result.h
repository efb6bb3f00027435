#pragma once

// A value or an error text with its kind. Expected failures travel as Result values; nothing
// throws across layers or the event loop. The text is for people; code that acts on a failure
// asks its kind, never compares its words.
//
// Reading the value of a failed result is a programmer error: it is logged with the caller's
// file and line and yields a default-constructed value instead of undefined behaviour. A result
// whose value is itself a yes/no answer (bool, a number, an optional) has no operator bool, so
// "the statement ran" and "the answer is yes" cannot be confused: write ok() and value().

#include <QString>

#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

// What a failure was, for the code that handles it.
enum class ErrorKind
{
    Failed,         // the plain case: the database, a file or a device could not do the work
    Refused,        // a rule of the shop refused it: a right, too few points, a sheet used before
    ConnectionLost, // the server connection broke; the next statement reopens it
    InvalidInput,   // what was typed or read does not fit
    NotFound,       // a row read by its key is not there; a search that may find nothing
                    // answers an empty optional instead
    Cancelled,      // stopped on purpose (the person said No, a blank row was dropped): the
                    // caller shows nothing; its text only says what happened
};

namespace result_detail {
void logValueOfFailure(const QString &error, const std::source_location &where);
} // namespace result_detail

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    // clang-tidy cannot see through the dependent `r` that the text is moved, not read.
    static Result failure(QString error, // NOLINT(performance-unnecessary-value-param)
                          ErrorKind kind = ErrorKind::Failed)
    {
        Result r;
        r.m_error = std::move(error);
        r.m_kind = kind;
        return r;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const requires(!std::is_constructible_v<bool, T>) { return ok(); }
    const T &value(std::source_location where = std::source_location::current()) const
    {
        return checked(where);
    }
    T &value(std::source_location where = std::source_location::current())
    {
        return checked(where);
    }
    const T &operator*() const { return checked(std::source_location::current()); }
    const T *operator->() const { return &checked(std::source_location::current()); }
    T valueOr(T fallback) const { return ok() ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }
    // Meaningful only for a failure.
    ErrorKind kind() const { return m_kind; }

private:
    Result() : m_failed(true) {}
    T &checked(const std::source_location &where) const
    {
        if (m_failed) {
            result_detail::logValueOfFailure(m_error, where);
            if (!m_value)
                m_value.emplace();
        }
        return *m_value;
    }

    mutable std::optional<T> m_value;
    QString m_error;
    ErrorKind m_kind = ErrorKind::Failed;
    bool m_failed = false;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    static Result failure(QString error, ErrorKind kind = ErrorKind::Failed)
    {
        Result r;
        r.m_failed = true;
        r.m_error = std::move(error);
        r.m_kind = kind;
        return r;
    }
    template <typename U> static Result from(const Result<U> &other)
    {
        return other.ok() ? Result() : failure(other.error(), other.kind());
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }
    // Meaningful only for a failure.
    ErrorKind kind() const { return m_kind; }

private:
    bool m_failed = false;
    QString m_error;
    ErrorKind m_kind = ErrorKind::Failed;
};

using Status = Result<void>;

// Builds a failed Result of any type from an error text, `return fail("...")` or
// `return fail("...", ErrorKind::Refused)`, or passes on another result's failure with its kind,
// `return fail(other)`.
struct Failure
{
    QString error;
    ErrorKind kind = ErrorKind::Failed;
    template <typename T> operator Result<T>() const { return Result<T>::failure(error, kind); }
};
inline Failure fail(QString error, ErrorKind kind = ErrorKind::Failed)
{
    return Failure{std::move(error), kind};
}
template <typename T> Failure fail(const Result<T> &failed)
{
    return Failure{failed.error(), failed.kind()};
}
