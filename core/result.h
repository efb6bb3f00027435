#pragma once

// A value or an error text. Expected failures travel as Result values; nothing throws across
// layers or the event loop.

#include <QString>

#include <optional>
#include <utility>

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    // clang-tidy 14 cannot see through the dependent `r` that the text is moved, not read.
    static Result failure(QString error) // NOLINT(performance-unnecessary-value-param)
    {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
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
