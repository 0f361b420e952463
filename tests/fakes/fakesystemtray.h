#pragma once

#include "fakes/journal.h"
#include "platform/desktop/systemtray.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>

// A notification area that records what the window asks of it; the test clicks the icon.
class FakeSystemTray : public SystemTray
{
public:
    bool isAvailable() const override { return available; }
    void add() override
    {
        added = true;
        note(QStringLiteral("add"));
    }
    void setIcon(const QIcon &icon) override
    {
        iconSet = !icon.isNull();
        note(QStringLiteral("icon"));
    }
    void setToolTip(const QString &text) override
    {
        toolTip = text;
        note(QStringLiteral("tooltip ") + text);
    }
    void remove() override
    {
        added = false;
        note(QStringLiteral("remove"));
    }
    void popUpMenu(QMenu *menu) override
    {
        shownMenu = menu;
        ++menuPopups;
        note(QStringLiteral("menu ") + menu->title());
    }

    void notify(const QString &title, const QString &text) override
    {
        notifications << title + QStringLiteral(": ") + text;
        note(QStringLiteral("notify ") + text);
    }

    // The user clicks the icon.
    void click(Click c) { emit clicked(c); }

    bool available = true;
    bool added = false;
    bool iconSet = false;
    QString toolTip;
    QPointer<QMenu> shownMenu;
    int menuPopups = 0;
    QStringList notifications;  // "title: text"
    Journal *journal = nullptr; // when set, takes every call too ("tray: add")

private:
    void note(const QString &what)
    {
        if (journal)
            journal->add(QStringLiteral("tray"), what);
    }
};
