#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

// The mixer as tests need it, on PATH for the processes this test starts: the fake mixer
// (tests/tools/fake-pavucontrol.sh) linked as "pavucontrol" into a folder first on PATH, or with
// Kind::Missing a PATH on which no mixer exists. Header-only: it names the tools folder of the test.
// PATH and the fake's settings come back when it goes; a fake still running is ended.
class FakeMixer
{
public:
    enum class Kind { Present, Missing };

    explicit FakeMixer(Kind kind = Kind::Present) : m_oldPath(qgetenv("PATH"))
    {
        if (kind == Kind::Present) {
            QFile::link(QStringLiteral(VORLIN_TEST_TOOLS "/fake-pavucontrol.sh"),
                        m_dir.filePath(QStringLiteral("pavucontrol")));
            qputenv("PATH", QFile::encodeName(m_dir.path()) + ":/usr/bin:/bin");
        } else {
            qputenv("PATH", QFile::encodeName(m_dir.path()));
        }
        qputenv("VORLIN_FAKE_MIXER_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("log"))));
        qputenv("VORLIN_FAKE_MIXER_PID", QFile::encodeName(m_dir.filePath(QStringLiteral("pid"))));
        qunsetenv("VORLIN_FAKE_MIXER_SECONDS");
        qunsetenv("VORLIN_FAKE_MIXER_EXIT");
    }
    ~FakeMixer()
    {
        // Only a fake still running (it is then its sleep) is ended, never a process that took its id.
        if (const qint64 p = pid(); p > 0) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith("sleep"))
                ::kill(pid_t(p), SIGTERM);
        }
        qputenv("PATH", m_oldPath);
        for (const char *name : {"VORLIN_FAKE_MIXER_LOG", "VORLIN_FAKE_MIXER_PID",
                                 "VORLIN_FAKE_MIXER_SECONDS", "VORLIN_FAKE_MIXER_EXIT"})
            qunsetenv(name);
    }
    FakeMixer(const FakeMixer &) = delete;
    FakeMixer &operator=(const FakeMixer &) = delete;

    // The exit status of the mixers started from now on: a number, or "crash" for a signal.
    void exitWith(const QByteArray &status) { qputenv("VORLIN_FAKE_MIXER_EXIT", status); }
    // How long the mixers started from now on run before they exit.
    void runFor(double seconds) { qputenv("VORLIN_FAKE_MIXER_SECONDS", QByteArray::number(seconds)); }

    // The argument lines of the mixers started, in order.
    QStringList starts() const
    {
        QFile log(m_dir.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The process id of the last mixer started; 0 before one ran.
    qint64 pid() const
    {
        QFile f(m_dir.filePath(QStringLiteral("pid")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    // That mixer is still running.
    bool running() const
    {
        const qint64 p = pid();
        return p > 0 && ::kill(pid_t(p), 0) == 0;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
