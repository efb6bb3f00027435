// Start-up to the login window, as whole processes on an X server of its own (Xvfb, no window
// manager): Shopdesk started on a fresh embedded database until its "LongIn" window is mapped,
// against the bare side, a plain Qt widgets program (startup_bare) until its one dialog is
// mapped, alternating the two. Prints "ratio startup_login none VALUE" (the medians) and
// "peak_memory_kb startup_login VALUE", Shopdesk's peak resident memory when its login window is
// mapped (the median), with the bare program's for comparison on a comment line.
//
//   build/bench/bench_startup

#include "bench/benchcompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kRounds = 21;
constexpr int kTimeoutMs = 30000;

// An Xvfb of its own; it picks a free display and says which.
struct Display
{
    pid_t pid = -1;
    QByteArray name;
    ~Display()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool startXvfb(Display &display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const QByteArray fd = QByteArray::number(fds[1]);
    const char *argv[] = {"Xvfb",         "-displayfd", fd.constData(), "-screen",  "0",
                          "1280x1024x24", "-nolisten",  "tcp",          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        posix_spawnp(&display.pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        display.pid = -1;
        return false;
    }
    QByteArray number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(fds[0]);
    display.name = ":" + number.trimmed();
    return !number.trimmed().isEmpty();
}

// Watches the root window for top-level windows being mapped.
class MapWatch
{
public:
    explicit MapWatch(const QByteArray &display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    // Waits until a window titled `title` is mapped; false on a timeout or a lost display.
    bool waitFor(const QByteArray &title, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        pollfd watched{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                free(event);
                if (mapped && titleOf(window) == title)
                    return true;
            }
            if (xcb_connection_has_error(m_connection))
                return false;
            poll(&watched, 1, 50);
        }
        return false;
    }

private:
    QByteArray titleOf(xcb_window_t window)
    {
        auto cookie = xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME,
                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        if (!reply)
            return {};
        QByteArray title(static_cast<const char *>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        free(reply);
        return title;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
};

// Peak resident memory of a running process, in kB.
long peakKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct Start
{
    qint64 ns = -1;
    long peakKb = -1;
};

// Starts `program` with the display and waits for its window; the process is ended afterwards.
Start timeStart(const QByteArray &program, const QByteArray &title, MapWatch &watch,
                const std::vector<QByteArray> &environment)
{
    std::vector<char *> env;
    env.reserve(environment.size() + 1);
    for (const QByteArray &entry : environment)
        env.push_back(const_cast<char *>(entry.constData()));
    env.push_back(nullptr);
    const char *argv[] = {program.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Start start;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr,
                                    const_cast<char **>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return start;
    if (watch.waitFor(title, kTimeoutMs)) {
        start.ns = timer.nsecsElapsed();
        start.peakKb = peakKb(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return start;
}

long medianOf(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    const QString shopdesk = QDir(here).absoluteFilePath(QStringLiteral("../bin/Shopdesk"));
    const QString bare = QDir(here).absoluteFilePath(QStringLiteral("startup_bare"));

    // A program folder of its own, so the run touches nothing of build/bin: the program (linked,
    // as it finds its folder through its own path), the delivered database and a db.ini.
    QTemporaryDir folder(QDir(here).absoluteFilePath(QStringLiteral("startup-XXXXXX")));
    const QString program = folder.filePath(QStringLiteral("Shopdesk"));
    const bool placed = link(QFile::encodeName(shopdesk).constData(),
                             QFile::encodeName(program).constData()) == 0 ||
                        QFile::copy(shopdesk, program);
    if (!placed) {
        std::printf("error startup_login none: Shopdesk cannot be placed in %s\n",
                    qPrintable(folder.path()));
        return 1;
    }
    QDir(folder.path()).mkpath(QStringLiteral("DATA"));
    if (!QFile::copy(QDir(here).absoluteFilePath(QStringLiteral("../bin/DATA/Torvel.db")),
                     folder.filePath(QStringLiteral("DATA/Torvel.db")))) {
        std::printf("error startup_login none: the delivered database is missing\n");
        return 1;
    }
    {
        QFile ini(folder.filePath(QStringLiteral("db.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[db]\r\nLocal=1\r\n") < 0) {
            std::printf("error startup_login none: db.ini cannot be written\n");
            return 1;
        }
    }
    QDir(folder.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    Display display;
    if (!startXvfb(display)) {
        std::printf("error startup_login none: Xvfb did not start\n");
        return 1;
    }
    MapWatch watch(display.name);
    if (!watch.ok()) {
        std::printf("error startup_login none: the display %s cannot be reached\n",
                    display.name.constData());
        return 1;
    }
    const std::vector<QByteArray> environment{
        "DISPLAY=" + display.name,
        "QT_QPA_PLATFORM=xcb",
        "HOME=" + qgetenv("HOME"),
        "PATH=" + qgetenv("PATH"),
        "XDG_RUNTIME_DIR=" + QFile::encodeName(folder.filePath(QStringLiteral("runtime"))),
    };
    const QByteArray projectPath = QFile::encodeName(program);
    const QByteArray barePath = QFile::encodeName(bare);

    // The first start makes the secret settings of the fresh database; neither side's first start
    // counts, so both meet warm file caches.
    (void)timeStart(projectPath, "LongIn", watch, environment);
    (void)timeStart(barePath, "BareLogin", watch, environment);

    std::vector<qint64> projectTimes, bareTimes;
    std::vector<long> projectPeaks, barePeaks;
    for (int round = 0; round < kRounds; ++round) {
        const Start project = timeStart(projectPath, "LongIn", watch, environment);
        if (project.ns < 0) {
            std::printf("error startup_login none: the login window was not mapped\n");
            return 1;
        }
        const Start plain = timeStart(barePath, "BareLogin", watch, environment);
        if (plain.ns < 0) {
            std::printf("error startup_login none bare: the dialog was not mapped\n");
            return 1;
        }
        projectTimes.push_back(project.ns);
        bareTimes.push_back(plain.ns);
        projectPeaks.push_back(project.peakKb);
        barePeaks.push_back(plain.peakKb);
    }
    std::printf("ratio startup_login none %.2f\n",
                bench::median(projectTimes) / bench::median(bareTimes));
    std::printf("# startup_login none project %.1f ms bare %.1f ms\n",
                bench::median(projectTimes) / 1e6, bench::median(bareTimes) / 1e6);
    std::printf("peak_memory_kb startup_login %ld\n", medianOf(projectPeaks));
    std::printf("# peak_memory_kb startup_login bare %ld\n", medianOf(barePeaks));
    return 0;
}
