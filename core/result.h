#pragma once

// A value or an error text. Expected failures travel as Result values; nothing throws across
// layers or the event loop.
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

namespace result_detail {
void logValueOfFailure(const QString &error, const std::source_location &where);
} // namespace result_detail

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    // clang-tidy cannot see through the dependent `r` that the text is moved, not read.
    static Result failure(QString error) // NOLINT(performance-unnecessary-value-param)
    {
        Result r;
        r.m_error = std::move(error);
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
    bool m_failed = false;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    static Result failure(QString error)
    {
        Result r;
        r.m_failed = true;
        r.m_error = std::move(error);
        return r;
    }
    template <typename U> static Result from(const Result<U> &other)
    {
        return other.ok() ? Result() : failure(other.error());
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

using Status = Result<void>;

// Builds a failed Result of any type from an error text: `return fail("...")`.
struct Failure
{
    QString error;
    template <typename T> operator Result<T>() const { return Result<T>::failure(error); }
};
inline Failure fail(QString error)
{
    return Failure{std::move(error)};
}
