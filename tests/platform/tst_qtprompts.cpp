/*
 * Runs the real save dialog through QtPrompts::saveFileName and plays the user with a timer. Every
 * 20 ms the timer looks for a modal QFileDialog, types the row's text into its file name field and
 * presses Return. The returned path must be the typed name resolved against the dialog's folder,
 * so blanks, non-ASCII characters and quotes come back unchanged.
 */
#include "platform/qtprompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real dialogs, driven as a user drives them: a name typed into the save dialog comes back
// as the path typed, whatever characters it holds.
class TestQtPrompts : public QObject
{
    Q_OBJECT

private slots:
    void saveDialogAnswersTheNameTyped_data();
    void saveDialogAnswersTheNameTyped();
};

void TestQtPrompts::saveDialogAnswersTheNameTyped_data()
{
    QTest::addColumn<QString>("typed"); // "<dir>" stands for the dialog's folder
    QTest::addColumn<QString>("path");  // relative to that folder

    QTest::newRow("plain") << "take.wav"
                           << "take.wav";
    QTest::newRow("blanks and non-ASCII") << QStringLiteral("my  take \u00e4\u00f6 \u2603.wav")
                                          << QStringLiteral("my  take \u00e4\u00f6 \u2603.wav");
    // The out subfolder is made before the dialog opens, so the path typed into it names an
    // existing folder.
    QTest::newRow("quotes of both kinds in a subfolder")
        << QStringLiteral("out/-n\u00ef \"dq\" 'sq'.wav") << QStringLiteral("out/-n\u00ef \"dq\" 'sq'.wav");
    QTest::newRow("quoted start") << "\"quoted\" name.wav"
                                  << "\"quoted\" name.wav";
    QTest::newRow("two quoted parts") << "\"a\" \"b\".wav"
                                      << "\"a\" \"b\".wav";
    // Typing the whole absolute path must give the same file as typing only the name inside the
    // folder.
    QTest::newRow("whole path typed") << "<dir>/abs \"q\".wav"
                                      << "abs \"q\".wav";
}

void TestQtPrompts::saveDialogAnswersTheNameTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    // The placeholder is replaced only now, once the temporary folder's real path is known.
    typed.replace(QLatin1String("<dir>"), dir.path());

    bool typedIn = false;
    QTimer user;
    user.setInterval(20);
    // The timer runs inside the dialog's own event loop while saveFileName blocks, and ticks do
    // nothing until the dialog is the active modal widget.
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stops the timer before typing, so the name is typed only once even if the dialog stays
        // open after Return.
        user.stop();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the named field, the dialog is rejected so that saveFileName returns and the
        // test fails on typedIn instead of hanging.
        if (!edit) {
            dialog->reject();
            return;
        }
        edit->setText(typed);
        typedIn = true;
        QTest::keyClick(edit, Qt::Key_Return);
    });
    user.start();
    QtPrompts prompts;
    const QString chosen = prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("Wav File (*.wav)"),
                                                dir.path(), QString());
    QVERIFY2(typedIn, "the dialog had no name field to type into");
    // absoluteFilePath joins the folder and the row's relative path. For the plain row that is the
    // folder followed by take.wav.
    QCOMPARE(chosen, QDir(dir.path()).absoluteFilePath(path));
}

QTEST_MAIN(TestQtPrompts)
#include "tst_qtprompts.moc"
