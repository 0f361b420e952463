#include "fakes/recorderrig.h"

#include <QTimer>
#include <algorithm>

RecorderRig::RecorderRig()
{
    panel = std::make_unique<StatusPanel>();
    options = std::make_unique<OptionsStore>(dir.path(), &prompts);
    optionsPresenter = std::make_unique<OptionsPresenter>(options.get(), panel.get(), nullptr, nullptr);
    options->load();
    recorder = std::make_unique<Recorder>(&mci, panel.get(), options.get(), &prompts, &clock, &host);
    automation = std::make_unique<Automation>(recorder.get(), options.get(), &prompts, &desktop, &host);
    optionsPresenter->setReadoutSource([this] { return recorder->elapsedText(); },
                                       [this] { return recorder->sizeText(); });
}

RecorderRig::~RecorderRig()
{
    automation.reset();
    recorder.reset();
    optionsPresenter.reset();
    options.reset();
    panel.reset();
}

QString RecorderRig::line(int lcd, int l) const
{
    return panel->display(lcd - 1)->lineText(l);
}

void RecorderRig::settle()
{
    for (int round = 0; round < 20; ++round) {
        QList<std::pair<QTimer *, QObject *>> pending;
        for (QObject *owner : {static_cast<QObject *>(recorder.get()), static_cast<QObject *>(automation.get())}) {
            const auto timers = owner->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
            for (QTimer *t : timers) {
                if (t->isSingleShot() && t->isActive() && t->objectName() != QLatin1String("Timer5"))
                    pending.append({t, owner});
            }
        }
        if (pending.isEmpty())
            return;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto &a, const auto &b) { return a.first->interval() < b.first->interval(); });
        QTimer *first = pending.first().first;
        const QByteArray slot = first->objectName().toLatin1() + "Tick";
        QMetaObject::invokeMethod(pending.first().second, slot.constData());
        first->stop();
    }
}

void RecorderRig::tickWithLength(qint64 bytes)
{
    mci.lengthBytes = bytes;
    recorder->Timer2Tick();
    automation->Timer4Tick();
}

void RecorderRig::set(OptionKey option, const QVariant &value)
{
    options->setOption(option, value);
}
