/*
 * Declares the Qt implementation of Prompts, where each call opens a modal message box, file
 * dialog or colour dialog over the owner window; setOwner can change that window after
 * construction.
 */
#pragma once

#include "platform/desktop/prompts.h"

#include <QPointer>

class QWidget;

// The real prompts: Qt message boxes and dialogs, owned by the given window.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget *owner = nullptr);

    void setOwner(QWidget *owner);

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

private:
    // A QPointer, so once the window is destroyed it reads as null and later dialogs open with no
    // parent.
    QPointer<QWidget> m_owner;
};
