// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/entry_fields.h"
#include "run/stop_signal.h"
#include "run/workbench.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace qm::core {

struct Operation;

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
    // A run starts and ends; presses meanwhile wait their turn (waiting() says which).
    virtual void runStarted() {}
    virtual void runEnded() {}
    // The presses waiting for the run to end changed.
    virtual void showWaiting(const QStringList& labels);
    // What the desktop reports while a run waits: a transfer or a pause (what is awaited, done
    // and total, total 0 unknown; empty what: nothing is awaited any more).
    virtual void showBusy(const QString& what, int done, int total);
    // A saved result, beside the current picture.
    virtual void showResult(const QString& path);
    // The settings dialog at a setting; true when the person saved.
    virtual bool editSettings(const QString& name);
};

// How a run ended: a result of its own, not an exception, up to the view and the command line.
enum class Ending {
    Done,      // it ran to its end
    Failed,    // failure says why
    Stopped,   // the person stopped it; nothing more was sent or written
    Cancelled, // the person cancelled one of its dialogs; nothing was written
};

// How a run ended, beside what it did (the context's outcome).
struct RunEnd
{
    Ending ending = Ending::Done;
    std::optional<QString> failure; // why it failed or stopped, secrets masked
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
    // Runs the handler of that name here and now, to its end (the command line, tests).
    RunEnd run(const QString& handler);
    // A button press in the window: the run goes on a thread of its own while the window
    // answers; pressed while another runs, it waits its turn with the picture and the entries it
    // was pressed with. The window's own operations (choosing a picture, the modes) are done at
    // once, even during a run.
    void press(const QString& handler);
    // Stops the run that goes on within a second: no further request, nothing written. The
    // presses that wait still run after it.
    void stop();
    // Stops the run and forgets every press that waits (the window is closing).
    void stopAll();
    // The labels of the presses waiting their turn, in order.
    QStringList waiting() const;
    // Runs action as the operation named label, one at a time: a run asked for while another
    // goes on does nothing. Before: "正在运行：…" and a fresh outcome. After: "已取消：…" for a
    // cancelled dialog; "失败：…" on standard error and the status line for a failure, with the
    // settings offered where a setting is at fault; else "完成：…" unless the run said something.
    RunEnd dispatch(const QString& label, const std::function<void()>& action);
    // The status line, for the desktop's handlers and the view's own lines.
    void status(const QString& line);

private:
    struct Press;
    struct Job;
    void startNext();
    void startJob(Press press);
    void finishJob();
    void begin(const QString& label);
    RunEnd end(const QString& label, const Outcome& outcome, const std::exception_ptr& failure,
               bool stopAsked);
    // How a run ended, said on the status line (and the settings offered) without ending it.
    RunEnd conclude(const QString& label, const Outcome& outcome, const std::exception_ptr& failure,
                    bool stopAsked);
    // A press's questions, asked at once: false when it ends there (cancelled, refused).
    bool askFirst(Press& press, const Operation& operation);
    void tellWaiting();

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
    // Lives on the window's thread: a run's thread hands its calls and its end to it.
    QObject window_;
    std::deque<Press> waiting_;
    std::unique_ptr<Job> job_;
    StopSignal stop_;
};

} // namespace qm::core
