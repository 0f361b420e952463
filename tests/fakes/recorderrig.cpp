/*
 * Builds a Recorder and Automation on fakes around one OptionsStore in a temporary folder, and
 * drives their timers by hand. timers() collects the direct QTimer children of both, timer() finds
 * one by object name, fire() delivers its timeout synchronously, and settle() fires pending
 * one-shots, shortest interval first, until none remain.
 */
#include "fakes/recorderrig.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>

RecorderRig::RecorderRig()
{
    panel = std::make_unique<StatusPanel>();
    options = std::make_unique<OptionsStore>(dir.path(), &prompts);
    optionsPresenter = std::make_unique<OptionsPresenter>(options.get(), panel.get(), nullptr, nullptr);
    options->load();
    settings = std::make_unique<OptionsRecorderSettings>(options.get());
    recorder = std::make_unique<Recorder>(&mci, panel.get(), settings.get(), &prompts, &clock, &host);
    automation = std::make_unique<Automation>(recorder.get(), options.get(), &prompts, &desktop, &host);
    // The lambdas capture this and read recorder when called, so the readouts always come from the
    // current recorder.
    optionsPresenter->setReadoutSource([this] { return recorder->elapsedText(); },
                                       [this] { return recorder->sizeText(); });
}

RecorderRig::~RecorderRig()
{
    // Teardown runs in reverse of construction, so each object goes before the objects it was
    // given pointers to: automation before recorder, recorder before settings and panel.
    automation.reset();
    recorder.reset();
    settings.reset();
    optionsPresenter.reset();
    options.reset();
    panel.reset();
}

QString RecorderRig::line(int lcd, int l) const
{
    return panel->display(lcd - 1)->lineText(l);
}

QList<QTimer *> RecorderRig::timers() const
{
    QList<QTimer *> all;
    // Only direct children are collected, so a timer owned by a nested object is never found.
    for (QObject *owner : {static_cast<QObject *>(recorder.get()), static_cast<QObject *>(automation.get())})
        all += owner->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return all;
}

QTimer *RecorderRig::timer(const char *name) const
{
    const QList<QTimer *> all = timers();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [name](const QTimer *t) { return t->objectName() == QLatin1String(name); });
    if (it == all.end())
        qFatal("RecorderRig: neither the recorder nor the automation has a timer named %s", name);
    return *it;
}

bool RecorderRig::isRunning(const char *name) const
{
    return timer(name)->isActive();
}

bool RecorderRig::fire(const char *name)
{
    QTimer *t = timer(name);
    if (!t->isActive()) {
        qWarning("RecorderRig: %s was not running", name);
        return false;
    }
    bool answered = false;
    const QMetaObject::Connection spy =
        QObject::connect(t, &QTimer::timeout, t, [&answered] { answered = true; });
    // What the timer's own interval running out delivers: QTimer stops a one-shot timer, then emits timeout.
    QTimerEvent event(t->timerId());
    // sendEvent runs the timer's handling synchronously, so every timeout slot has run by the time
    // it returns.
    QCoreApplication::sendEvent(t, &event);
    // The spy is disconnected at once so that a later timeout cannot write to this finished call's
    // local flag.
    QObject::disconnect(spy);
    if (!answered)
        qWarning("RecorderRig: %s did not time out", name);
    return answered;
}

void RecorderRig::settle()
{
    // There are at most 20 rounds, each firing one timer; one-shots started by a fired timer are
    // picked up in the next round.
    for (int round = 0; round < 20; ++round) {
        QList<QTimer *> pending;
        for (QTimer *t : timers()) {
            // Timer5 is never fired here; only active one-shot timers count as pending.
            if (t->isSingleShot() && t->isActive() && t->objectName() != QLatin1String("Timer5"))
                pending.append(t);
        }
        if (pending.isEmpty())
            return;
        // A stable sort keeps child order between equal intervals: with 100 ms and 50 ms pending,
        // the 50 ms one fires first.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const QTimer *a, const QTimer *b) { return a->interval() < b->interval(); });
        // The name is held in a QByteArray so that its char pointer stays valid through fire() and
        // the qFatal message.
        const QByteArray name = pending.first()->objectName().toLatin1();
        // Found running, so it must fire: a test must never go on as if its work had run.
        if (!fire(name.constData()))
            qFatal("RecorderRig::settle: %s could not be fired", name.constData());
    }
}

void RecorderRig::tickWithLength(qint64 bytes)
{
    mci.lengthBytes = bytes;
    // Each of the two tick slots is called once directly, recorder first and then automation;
    // neither timer is fired or restarted.
    recorder->Timer2Tick();
    automation->Timer4Tick();
}

void RecorderRig::set(OptionKey option, const QVariant &value)
{
    options->setOption(option, value);
}
