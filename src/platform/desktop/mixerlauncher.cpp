#include "platform/desktop/mixerlauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// A mixer process that Vorlin does not end: QProcess kills its child when it is destroyed, but a
// mixer window the user opened must stay open when the window that opened it (or Vorlin) goes.
class MixerProcess : public QProcess
{
public:
    using QProcess::QProcess;
    ~MixerProcess() override
    {
        if (state() != NotRunning)
            setProcessState(NotRunning);
    }

    bool watched = true;
};

struct PackagePage {
    const char *distribution;
    const char *url;
};

// Keyed by the os-release ID values; derivatives name their parent in ID_LIKE.
constexpr PackagePage kPackagePages[] = {
    {"debian", "https://packages.debian.org/stable/pavucontrol"},
    {"ubuntu", "https://packages.ubuntu.com/pavucontrol"},
    {"fedora", "https://packages.fedoraproject.org/pkgs/pavucontrol/pavucontrol/"},
    {"arch", "https://archlinux.org/packages/extra/x86_64/pavucontrol/"},
    {"opensuse", "https://software.opensuse.org/package/pavucontrol"},
    {"suse", "https://software.opensuse.org/package/pavucontrol"},
};

constexpr const char *kHomePage = "https://freedesktop.org/software/pulseaudio/pavucontrol/";

QString osReleaseValue(const QString &osRelease, const QString &key)
{
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = trimmed.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 &&
            (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

MixerLauncher::MixerLauncher(QObject *parent) : QObject(parent) {}

MixerLauncher::~MixerLauncher()
{
    // Handed to the application, a running mixer is still waited for when it ends.
    QObject *keeper = QCoreApplication::instance();
    if (!keeper)
        return;
    const QList<MixerProcess *> processes = findChildren<MixerProcess *>(Qt::FindDirectChildrenOnly);
    for (MixerProcess *process : processes) {
        process->watched = false;
        process->setParent(keeper);
    }
}

QString MixerLauncher::program()
{
    return QStringLiteral("pavucontrol");
}

QStringList MixerLauncher::arguments()
{
    return {QStringLiteral("--tab=4")};
}

QUrl MixerLauncher::installPage(const QString &osRelease)
{
    QStringList candidates{osReleaseValue(osRelease, QStringLiteral("ID")).toLower()};
    candidates += osReleaseValue(osRelease, QStringLiteral("ID_LIKE")).toLower().split(QLatin1Char(' '));
    for (const QString &candidate : std::as_const(candidates)) {
        for (const PackagePage &page : kPackagePages) {
            if (candidate == QLatin1String(page.distribution))
                return QUrl(QString::fromLatin1(page.url));
        }
    }
    return QUrl(QString::fromLatin1(kHomePage));
}

QUrl MixerLauncher::installPage()
{
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return installPage(QString::fromUtf8(file.read(64 * 1024)));
    }
    return installPage(QString());
}

void MixerLauncher::launch()
{
    auto *process = new MixerProcess(this);
    // The mixer's complaints belong in the same log as Vorlin's own.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    auto *watch = new QTimer(process);
    watch->setSingleShot(true);
    watch->setInterval(WatchMs);
    connect(watch, &QTimer::timeout, process, [process] { process->watched = false; });

    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash is reported through finished
        const bool watched = process->watched;
        process->watched = false;
        process->deleteLater();
        if (watched)
            emit failed();
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        const bool watched = process->watched;
        process->watched = false;
        process->deleteLater();
        if (watched && (status == QProcess::CrashExit || exitCode != 0))
            emit failed();
    });
    // Once handed on at this object's end, the process still goes when it ends.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);

    watch->start();
    process->start(program(), arguments());
}

void MixerLauncher::endWatches()
{
    const QList<MixerProcess *> processes = findChildren<MixerProcess *>(Qt::FindDirectChildrenOnly);
    for (MixerProcess *process : processes)
        process->watched = false;
}
