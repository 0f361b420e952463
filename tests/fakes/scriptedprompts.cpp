/*
 * Each prompt method packs its arguments into an Asked record and hands it to ask(). ask() writes
 * a journal line when a journal is set and appends the record to asked. The answer then comes from
 * the front of the matching script list. Message boxes, questions and choices call onPrompt only
 * after the record is in asked, so the callback can read asked.last() and the whole history; file
 * and colour dialogs never call it. texts() and count() read back only the message, question and
 * choice records.
 */
#include "fakes/scriptedprompts.h"

void ScriptedPrompts::message(const QString &text, Icon icon, const QString &title)
{
    ask(Asked{QStringLiteral("message"), text, title, icon, {}, {}, {}, {}});
    if (onPrompt)
        onPrompt(asked.last());
}

bool ScriptedPrompts::question(const QString &text, Icon icon, const QString &title)
{
    ask(Asked{QStringLiteral("question"), text, title, icon, {}, {}, {}, {}});
    if (onPrompt)
        onPrompt(asked.last());
    // takeFirst uses up each scripted answer once, so two questions with answers {true, false} get
    // Yes and then No.
    return answers.isEmpty() ? false : answers.takeFirst();
}

Prompts::Answer ScriptedPrompts::questionWithCancel(const QString &text, Icon icon, const QString &title)
{
    Asked a{QStringLiteral("question"), text, title, icon, {}, {}, {}, {}};
    a.buttons = QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    ask(std::move(a));
    if (onPrompt)
        onPrompt(asked.last());
    return cancelAnswers.isEmpty() ? Answer::Cancel : cancelAnswers.takeFirst();
}

// The unnamed third parameter, the default button, has no effect on the answer.
int ScriptedPrompts::choose(const QString &text, const QStringList &buttons, int, int escapeButton, Icon icon,
                            const QString &title)
{
    Asked a{QStringLiteral("choice"), text, title, icon, {}, {}, {}, {}};
    a.buttons = buttons;
    ask(std::move(a));
    if (onPrompt)
        onPrompt(asked.last());
    return choices.isEmpty() ? escapeButton : choices.takeFirst();
}

QString ScriptedPrompts::saveFileName(const QString &title, const QString &filter, const QString &directory,
                                      const QString &fileName)
{
    // The title is stored as the text too, so the journal reads "save TITLE"; texts() still skips
    // these records because of their kind.
    ask(Asked{QStringLiteral("save"), title, title, Icon::None, filter, directory, {}, fileName});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedPrompts::openFileName(const QString &title, const QString &filter, const QString &directory,
                                      const QString &fileName)
{
    ask(Asked{QStringLiteral("open"), title, title, Icon::None, filter, directory, {}, fileName});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

quint32 ScriptedPrompts::chooseColor()
{
    ask(Asked{QStringLiteral("color"), {}, {}, Icon::None, {}, {}, {}, {}});
    return colors.isEmpty() ? 0 : colors.takeFirst();
}

void ScriptedPrompts::ask(Asked a)
{
    if (journal)
        journal->add(QStringLiteral("prompt"),
                     a.text.isEmpty() ? a.kind : a.kind + QLatin1Char(' ') + a.text);
    asked << std::move(a);
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const Asked &a : asked) {
        if (a.kind == QLatin1String("message") || a.kind == QLatin1String("question") ||
            a.kind == QLatin1String("choice"))
            out << a.text;
    }
    return out;
}

int ScriptedPrompts::count(const QString &text) const
{
    return int(texts().count(text));
}
