#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box, question and file or colour dialog goes through this interface, so that tests
// can answer them from a script. An empty title means the application's title.
class Prompts
{
public:
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    virtual void message(const QString &text, Icon icon = Icon::Information, const QString &title = {}) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &text, Icon icon = Icon::Information, const QString &title = {}) = 0;
    // Yes/No/Cancel question; a box closed without an answer is Cancel.
    virtual Answer questionWithCancel(const QString &text, Icon icon = Icon::Question,
                                      const QString &title = {}) = 0;
    // A choice among the given buttons (captions with an "&" before the key that presses them); returns
    // the index of the button chosen. Enter presses defaultButton; Escape, closing the box or anything
    // else that gives no answer counts as escapeButton.
    virtual int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton,
                       Icon icon = Icon::Question, const QString &title = {}) = 0;
    // Qt-style filter ("Wav File (*.wav)"); returns the chosen path or an empty text when cancelled.
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &directory,
                                 const QString &fileName = {}) = 0;
    virtual QString openFileName(const QString &title, const QString &filter, const QString &directory,
                                 const QString &fileName = {}) = 0;
    // A colour as 0x00BBGGRR; 0 when the dialog was cancelled.
    virtual quint32 chooseColor() = 0;
};
