#pragma once

// Keeps one copy of the program running per user: a lock file named after "Application.Title"
// in the user's runtime folder, held until the program ends. A lock left by a crashed copy is
// taken over.

#include <QLockFile>
#include <QString>

#include <memory>

class SingleInstance
{
public:
    explicit SingleInstance(const QString &name = QStringLiteral("Application.Title"));
    // False when another running copy holds the lock.
    bool acquire();
    QString path() const { return m_path; }

    static QString runningText() { return QStringLiteral("System has been running!"); }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
