#pragma once

#include "fakes/journal.h"
#include "platform/desktop/prompts.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers prompts from a script and records what was asked.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked {
        QString kind; // "message", "question", "choice", "save", "open", "color"
        QString text; // message text or dialog title
        QString title;
        Icon icon = Icon::None;
        QString filter;
        QString directory;
        QStringList buttons; // of a choice; "Yes", "No", "Cancel" for a question with Cancel
        QString fileName;    // the name a file dialog starts with
    };

    void message(const QString &text, Icon icon, const QString &title) override;
    bool question(const QString &text, Icon icon, const QString &title) override;
    Answer questionWithCancel(const QString &text, Icon icon, const QString &title) override;
    int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton,
               Icon icon, const QString &title) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &directory,
                         const QString &fileName) override;
    QString openFileName(const QString &title, const QString &filter, const QString &directory,
                         const QString &fileName) override;
    quint32 chooseColor() override;

    QList<bool> answers;         // Yes/No answers, in order (No when the script runs out)
    QList<Answer> cancelAnswers; // Yes/No/Cancel answers, in order (Cancel when out)
    QList<int> choices;          // indexes of the buttons chosen, in order (the escape button when out)
    QStringList fileNames;       // save/open dialog answers, in order (cancel when out)
    QList<quint32> colors;       // colour dialog answers (0 when out)
    QList<Asked> asked;
    // Called while a message box or question "is shown" (timers of the caller may run in it).
    std::function<void(const Asked &)> onPrompt;
    // When set, takes every prompt too: "prompt: question TEXT", "prompt: save TITLE", ...
    Journal *journal = nullptr;

    QStringList texts() const; // the texts of every message, question and choice, in order
    int count(const QString &text) const;

private:
    void ask(Asked a);
};
