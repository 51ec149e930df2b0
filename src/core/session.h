// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/entry_fields.h"
#include "workbench/workbench.h"

#include <QString>
#include <functional>
#include <optional>

namespace qm::core {

// What a person sees of the runs: the window is one; the command line has none, and learns how
// each run ended from what dispatch() returns.
class View
{
public:
    virtual ~View() = default;
    // The status line; keys and secrets are already masked.
    virtual void showStatus(const QString& line) = 0;
    // A failure's line was just shown: a view too narrow for it may show it whole elsewhere.
    virtual void showFailure() {}
    // A run starts and ends: a view holds input back meanwhile.
    virtual void runStarted() {}
    virtual void runEnded() {}
    // What the desktop reports while a run waits: a transfer or a pause (what is awaited, done
    // and total, total 0 unknown; empty what: nothing is awaited any more).
    virtual void showBusy(const QString& what, int done, int total);
    // A saved result, beside the current picture.
    virtual void showResult(const QString& path);
    // The settings dialog at a setting; true when the person saved.
    virtual bool editSettings(const QString& name);
};

// How a run ended, beside what it did (the context's outcome).
struct RunEnd
{
    std::optional<QString> failure; // why it failed, secrets masked
    QString setting;                // the setting at fault, where the failure names one
};

// The program's core, outside any window: the context every handler is given, the catalogue's
// handlers bound by name, the HTTP client's progress on the desktop, and the dispatcher that runs
// one operation at a time and makes the status line from what the run did.
class Session
{
public:
    // The parts are the caller's and outlive the session.
    Session(Desktop& desktop, const Settings& settings, net::HttpClient& http, Console& console);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Workbench& workbench() { return wb_; }
    // Handlers read these entries: texts of their own until a view lends its fields (null: back
    // to the session's own).
    void lendEntries(EntryFields* fields) { entries_.lent = fields; }
    EntryFields& entries() { return entries_; }
    // The view that shows the runs; null: none, a run only reports its end to its caller.
    void setView(View* view) { view_ = view; }
    View* view() const { return view_; }
    // A view's own operation under a catalogue name (the window's choice of a picture...).
    void bind(const QString& handler, Handler run);

    bool isBusy() const { return busy_; }
    // Runs the handler of that name as a button press does.
    RunEnd run(const QString& handler);
    // Runs action as the operation named label, one at a time: a run asked for while another
    // goes on does nothing. Before: "正在运行：…" and a fresh outcome. After: "已取消：…" for a
    // cancelled dialog; "失败：…" on standard error and the status line for a failure, with the
    // settings offered where a setting is at fault; else "完成：…" unless the run said something.
    RunEnd dispatch(const QString& label, const std::function<void()>& action);
    // The status line, for the desktop's handlers and the view's own lines.
    void status(const QString& line);

private:
    // The view's fields when it lent them, else texts of the session's own.
    class Entries : public EntryFields
    {
    public:
        QString text(Entry entry) const override;
        void setText(Entry entry, const QString& text) override;
        EntryFields* lent = nullptr;

    private:
        StoredEntries own_;
    };

    Entries entries_;
    Workbench wb_;
    HandlerTable handlers_;
    View* view_ = nullptr;
    bool busy_ = false;
    bool statusTouched_ = false;
};

} // namespace qm::core
