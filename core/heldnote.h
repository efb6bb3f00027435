#pragma once

// A small file that stands while a job runs and says what a later program must undo should the
// job be killed. The job's process holds a lock on it, which the kernel lets go of when the
// process ends however it ends: a note found unlocked belongs to a job that never finished.

#include <QByteArray>
#include <QString>

#include <functional>

class HeldNote
{
public:
    HeldNote() = default;
    // Written whole and locked under a hidden name beside `path`, and only then given its name, so
    // that no one finds it unlocked or half-written while the job runs; held() says whether it
    // stands, errorString() why not.
    HeldNote(const QString &path, const QByteArray &text);
    // Removes the note: the job ended and left nothing to undo.
    ~HeldNote();
    HeldNote(HeldNote &&other) noexcept;
    HeldNote &operator=(HeldNote &&other) noexcept;
    HeldNote(const HeldNote &) = delete;
    HeldNote &operator=(const HeldNote &) = delete;

    bool held() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    // Hands the text of the note at `path`, when no living job holds it, to `undo`, and removes
    // the note when `undo` returns true (false keeps it for the next program to try again).
    using Undo = std::function<bool(const QByteArray &text)>;
    static void clearAbandoned(const QString &path, const Undo &undo);
    // The same for every note of `folder`; also removes what a job killed while it wrote its note
    // left under the hidden name.
    static void clearAbandonedIn(const QString &folder, const Undo &undo);

private:
    void release();
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
