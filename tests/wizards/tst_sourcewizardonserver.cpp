#include "app/mainwindow.h"
#include "controls/meterbar.h"
#include "wizards/inputlist.h"
#include "wizards/sourceselectionwizard.h"
#include "wizards/sourcewizardopener.h"

#include "fakes/mainwindowrig.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The source wizard as a new user meets it, on the private sound server of `make test`: the main
// window at its first start, the wizard it shows, an output of this test's own whose sound the
// user wants to record. The server's default source is set back when the test ends.
class TestSourceWizardOnServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void useThisInputMovesTheMeterToIt();

private:
    QTemporaryDir m_dir;
    QString m_module;
    std::unique_ptr<QProcess> m_player;
};

namespace {

const QString Output = QStringLiteral("WizardTestOutput");

int rowOf(InputList *list, const QString &label)
{
    for (int i = 0; list->row(i); ++i) {
        if (list->row(i)->findChild<QLabel *>(QStringLiteral("inputName"))->text() == label)
            return i;
    }
    return -1;
}

} // namespace

void TestSourceWizardOnServer::initTestCase()
{
    REQUIRE_SOUND_SERVER();
    m_module =
        TestEnv::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                        QStringLiteral("sink_name=vorlin_wizard_%1").arg(QCoreApplication::applicationPid()),
                        QStringLiteral("sink_properties=device.description=") + Output});
    QVERIFY(!m_module.isEmpty());
}

void TestSourceWizardOnServer::cleanupTestCase()
{
    if (m_player) {
        m_player->kill();
        m_player->waitForFinished(5000);
    }
    TestEnv::pactl({QStringLiteral("set-default-source"), QStringLiteral("vorlin_test_source")});
    if (!m_module.isEmpty())
        TestEnv::pactl({QStringLiteral("unload-module"), m_module});
}

void TestSourceWizardOnServer::useThisInputMovesTheMeterToIt()
{
    const QString sink = QStringLiteral("vorlin_wizard_%1").arg(QCoreApplication::applicationPid());
    const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(TestEnv::makeTone(tone, 1000, 30, 0.5));

    MainWindowRig rig{MainWindowRig::Sound::Server};
    auto w = rig.make();
    w->window()->show();
    SourceSelectionWizard *wizard = w->sourceWizard()->wizard();
    QVERIFY(wizard);
    wizard->button(QStringLiteral("otherSource"))->click();
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    InputList *list = wizard->inputList(SourceSelectionWizard::Page::O);
    QVERIFY(list);
    const QString label = QStringLiteral("Sound of: ") + Output;
    QTRY_VERIFY(rowOf(list, label) >= 0);

    // The tone plays on the test's output: the wizard's bar for it moves, the main window's meter,
    // still on the default input, does not.
    m_player = std::make_unique<QProcess>();
    m_player->start(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, tone});
    QVERIFY(m_player->waitForStarted(5000));
    QTRY_VERIFY(list->row(rowOf(list, label))->findChild<QProgressBar *>(QStringLiteral("level"))->value() >
                80);
    QVERIFY(w->bar(0)->BarValue() < 5);
    QVERIFY(w->bar(1)->BarValue() < 5);

    list->row(rowOf(list, label))->findChild<QAbstractButton *>(QStringLiteral("useInput"))->click();
    QCOMPARE(TestEnv::pactl({QStringLiteral("get-default-source")}), sink + QStringLiteral(".monitor"));
    QTRY_VERIFY(!list->row(rowOf(list, label))->findChild<QLabel *>(QStringLiteral("inUse"))->isHidden());

    // The meter reads the half-scale tone of the input now in use (8-bit peaks near 64).
    QTRY_VERIFY(w->bar(0)->BarValue() > 50 && w->bar(1)->BarValue() > 50);
    QVERIFY(w->bar(0)->BarValue() < 75);
    QVERIFY(rig.prompts.asked.isEmpty());
    w->shutdown(false);
}

QTEST_MAIN(TestSourceWizardOnServer)
#include "tst_sourcewizardonserver.moc"
