/*
 * Fakes for the platform services a window uses: each records its calls in public lists a test
 * reads afterwards, and answers from lists a test fills beforehand, taking one entry per call in
 * order. FakeServiceSet owns one of each and builds an AppServices from them. Its web-view factory
 * captures the set by `this`, so the set must outlive any window made from those services.
 */
#pragma once
#include "support/FakeWebView.h"
#include "guides/GuideDay.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MenuPopper.h"
#include "platform/ProcessLauncher.h"

#include <QList>
#include <QMenu>
#include <QStringList>
#include <functional>

// Message boxes are recorded; input boxes answer from a script (missing answers: cancel).
class FakeDialogs final : public Dialogs
{
public:
    struct Message
    {
        QString text;
        MessageIcon icon;
        std::optional<QString> title;
    };
    struct Input
    {
        QString prompt, title, defaultText;
    };

    void messageBox(const QString &text, MessageIcon icon, const std::optional<QString> &title) override
    {
        messages.append({text, icon, title});
        if (onMessage)
            onMessage();
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        inputs.append({prompt, title, defaultText});
        // With no scripted answers left, the box returns an empty string, which the program takes
        // as a cancel.
        if (answers.isEmpty())
            return {};
        // Answers are used in order, so the first input box gets the first answer and the second
        // box gets the second.
        std::optional<QString> answer = answers.takeFirst();
        return answer ? *answer : defaultText; // nullopt: accept the default
    }
    bool question(const QString &text, const QString &title) override
    {
        // Questions reuse Input, with an empty default text.
        questions.append({text, title, {}});
        // Each question uses up one scripted answer; once the list is empty, every question gets
        // "no".
        return !yesNo.isEmpty() && yesNo.takeFirst();
    }
    std::optional<QDate> calendarBox(const QDate &start) override
    {
        calendarStarts.append(start);
        // With no date answers left, the result is nullopt, the same as a cancel.
        return dateAnswers.isEmpty() ? std::nullopt : dateAnswers.takeFirst();
    }

    QList<Message> messages;
    std::function<void()> onMessage; // e.g. the focus moving elsewhere while the box is up
    QList<Input> inputs;
    QList<std::optional<QString>> answers;
    QList<QDate> calendarStarts;
    QList<Input> questions;  // text and title
    QList<bool> yesNo;       // missing answers: no
    QList<std::optional<QDate>> dateAnswers; // nullopt: cancel
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2004, 1, 5), QTime(15, 4, 5))) : time(t) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};

class FakeProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append({program, arguments});
        // The launch is recorded even when `succeed` is false, so a test can check a failed start
        // was tried.
        return succeed;
    }
    QList<std::pair<QString, QStringList>> started;
    bool succeed = true;
};

class RecordingMenuPopper final : public MenuPopper
{
public:
    void popup(QMenu *menu, const QPoint &globalPos) override
    {
        // The popup is recorded before onPopup runs, so the callback already sees it in `shown`.
        shown.append({menu, globalPos});
        if (onPopup)
            onPopup(menu);
    }
    QList<std::pair<QMenu *, QPoint>> shown;
    std::function<void(QMenu *)> onPopup; // e.g. trigger an action, as a user's choice would
};

// Everything a window needs, faked; the web views it makes are kept for inspection.
struct FakeServiceSet
{
    FakeDialogs dialogs;
    FixedClock clock;
    // The clock is declared before guideDay, so it exists when guideDay is built from it; swapping
    // their order would hand over an unbuilt clock.
    GuideDay guideDay{clock};
    FakeProcessLauncher processes;
    RecordingMenuPopper menus;
    QList<FakeWebView *> webViews;

    AppServices services(const QString &programDir)
    {
        return AppServices{programDir, dialogs, processes, clock, guideDay, menus, [this](QWidget *parent) {
                               auto *view = new FakeWebView(parent);
                               webViews.append(view);
                               // The cast makes the lambda return WebView *, the base type, and
                               // not FakeWebView *.
                               return static_cast<WebView *>(view);
                           }};
    }
};
