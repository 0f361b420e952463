/*
 * Drives QtPrompts' real modal dialogs from a timer that polls every 20 ms for the active modal
 * widget and acts on it as a user would, while the blocking prompt call waits for the dialog to
 * end. The timer has to be started before the prompt is called, because only the dialog's own
 * event loop lets it fire. The question rows map keys, closing and done(0) onto the results of
 * questionWithCancel and choose. The save rows type names with blanks, quotes and non-ASCII
 * characters into the dialog's name field and expect the absolute path back.
 */
#include "platform/desktop/qtprompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real dialogs, driven as a user drives them: a name typed into the save dialog comes back
// as the path typed, whatever characters it holds; a question answers the button pressed, and a box
// that ends without one answers its safe button.
class TestQtPrompts : public QObject
{
    Q_OBJECT

private slots:
    void saveDialogAnswersTheNameTyped_data();
    void saveDialogAnswersTheNameTyped();
    void questionsAnswerTheButtonPressed_data();
    void questionsAnswerTheButtonPressed();
};

namespace {

// Does to the next message box what a user (or the program's end) does to it.
void whenTheBoxShows(QObject *context, const std::function<void(QMessageBox *)> &act)
{
    // Parented to context, so the timer is freed with the test object even if no box ever shows.
    auto *user = new QTimer(context);
    user->setInterval(20);
    QObject::connect(user, &QTimer::timeout, context, [user, act] {
        // activeModalWidget holds no box until it is shown, and the cast rejects any other modal
        // widget, so the timer keeps polling until a box appears.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before act runs, so a later tick cannot act on another box; deleteLater is used
        // because the timer's own timeout slot is still running.
        user->stop();
        user->deleteLater();
        act(box);
    });
    user->start();
}

} // namespace

void TestQtPrompts::questionsAnswerTheButtonPressed_data()
{
    QTest::addColumn<QString>("question"); // "yes/no/cancel" or "save/later/discard"
    QTest::addColumn<QString>("action");   // a key, "close" (the box's window closed) or "ended"
    // yes/no/cancel rows compare int(Answer); save/later/discard rows compare the button index
    // that choose returns.
    QTest::addColumn<int>("answer");       // a Prompts::Answer, or the index of the button

    const int yes = int(Prompts::Answer::Yes);
    const int no = int(Prompts::Answer::No);
    const int cancel = int(Prompts::Answer::Cancel);
    QTest::newRow("Y") << "yes/no/cancel"
                       << "y" << yes;
    QTest::newRow("N") << "yes/no/cancel"
                       << "n" << no;
    QTest::newRow("Enter") << "yes/no/cancel"
                           << "Return" << yes;
    QTest::newRow("Escape") << "yes/no/cancel"
                            << "Escape" << cancel;
    // Closing the window, Escape and done(0) all end without a button press, and each one gives
    // Cancel.
    QTest::newRow("closed") << "yes/no/cancel"
                            << "close" << cancel;
    QTest::newRow("ended without an answer") << "yes/no/cancel"
                                             << "ended" << cancel;
    QTest::newRow("S") << "save/later/discard"
                       << "s" << 0;
    QTest::newRow("L") << "save/later/discard"
                       << "l" << 1;
    QTest::newRow("D") << "save/later/discard"
                       << "d" << 2;
    // Return gives index 0 and every ending without a press gives index 1, the two indices passed
    // to choose after the labels below.
    QTest::newRow("Enter on the choice") << "save/later/discard"
                                         << "Return" << 0;
    QTest::newRow("Escape on the choice") << "save/later/discard"
                                          << "Escape" << 1;
    QTest::newRow("choice closed") << "save/later/discard"
                                   << "close" << 1;
    QTest::newRow("choice ended without an answer") << "save/later/discard"
                                                    << "ended" << 1;
}

void TestQtPrompts::questionsAnswerTheButtonPressed()
{
    QFETCH(QString, question);
    QFETCH(QString, action);
    QFETCH(int, answer);

    QString text;
    // Captures by reference; this is sound because the lambda runs inside the prompt call's modal
    // loop, while this frame is still alive.
    whenTheBoxShows(this, [&](QMessageBox *box) {
        text = box->text();
        if (action == QLatin1String("close"))
            box->close();
        else if (action == QLatin1String("ended"))
            box->done(0); // as when the program's end leaves every event loop
        else if (action == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::keyClick(box, action.at(0).toLatin1());
    });
    QtPrompts prompts;
    if (question == QLatin1String("yes/no/cancel")) {
        QCOMPARE(
            int(prompts.questionWithCancel(QStringLiteral("Save it?"), Prompts::Icon::Question, QString())),
            answer);
    } else {
        // The & in each label gives the s, l and d keys as shortcuts for the matching buttons.
        QCOMPARE(
            prompts.choose(QStringLiteral("Save it now?"),
                           {QStringLiteral("&Save"), QStringLiteral("&Later"), QStringLiteral("&Discard")}, 0,
                           1, Prompts::Icon::Question, QString()),
            answer);
    }
    // A non-empty text shows that act ran on the prompt's box, not that the call returned without
    // ever showing one.
    QVERIFY(!text.isEmpty());
}

void TestQtPrompts::saveDialogAnswersTheNameTyped_data()
{
    QTest::addColumn<QString>("typed"); // "<dir>" stands for the dialog's folder
    QTest::addColumn<QString>("path");  // relative to that folder

    QTest::newRow("plain") << "take.wav"
                           << "take.wav";
    QTest::newRow("blanks and non-ASCII") << QStringLiteral("my  take \u00e4\u00f6 \u2603.wav")
                                          << QStringLiteral("my  take \u00e4\u00f6 \u2603.wav");
    // The out folder created below gives this row a subfolder that exists.
    QTest::newRow("quotes of both kinds in a subfolder")
        << QStringLiteral("out/-n\u00ef \"dq\" 'sq'.wav") << QStringLiteral("out/-n\u00ef \"dq\" 'sq'.wav");
    QTest::newRow("quoted start") << "\"quoted\" name.wav"
                                  << "\"quoted\" name.wav";
    QTest::newRow("two quoted parts") << "\"a\" \"b\".wav"
                                      << "\"a\" \"b\".wav";
    // <dir> is replaced by the temporary folder, so this row types an absolute path and still
    // expects a file inside that folder.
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
    typed.replace(QLatin1String("<dir>"), dir.path());

    bool typedIn = false;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        user.stop();
        // The name field is found by its object name; if it is missing, the dialog is rejected so
        // the blocking call returns, and the typedIn check then reports the problem.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        // setText followed by Return, rather than key-by-key typing, so the name arrives exactly
        // as given, with its quotes and other characters intact.
        edit->setText(typed);
        typedIn = true;
        QTest::keyClick(edit, Qt::Key_Return);
    });
    user.start();
    QtPrompts prompts;
    const QString chosen = prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("Wav File (*.wav)"),
                                                dir.path(), QString());
    QVERIFY2(typedIn, "the dialog had no name field to type into");
    // The quotes must stay part of a single name, and the result must be that name's absolute path
    // inside the folder.
    QCOMPARE(chosen, QDir(dir.path()).absoluteFilePath(path));
}

// QTEST_MAIN rather than the GUI-less form, because the dialogs need a full QApplication.
QTEST_MAIN(TestQtPrompts)
#include "tst_qtprompts.moc"
