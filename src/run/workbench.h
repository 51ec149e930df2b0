// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"
#include "net/json_value.h"
#include "run/current_picture.h"
#include "run/desktop.h"
#include "run/entry_fields.h"
#include "run/outcome.h"
#include "run/request.h"
#include "settings/settings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {

// Standard output and error for the few diagnostic lines; tests read what was written.
class Console
{
public:
    virtual ~Console() = default;
    virtual void out(const QString& line);
    virtual void err(const QString& line);

    const Settings* masking = nullptr; // whose keys and secrets never reach the terminal
};

// Painting state kept between the steps of a run and across runs.
struct PaintingState
{
    std::optional<QString> style;
    std::optional<net::JsonValue> myaizpid;
    std::optional<QString> myaizplink;
    std::optional<net::JsonValue> myaizpidadv;
    std::optional<QString> myaizplinkadv;
};

// Capture state kept across overlays: the id of the rubber band drawn last.
struct CaptureState
{
    std::optional<quint64> lastDraw;
};

// What a run is given: the sink it reports to, the settings, the HTTP client, the entries and
// the state a subsystem keeps between runs, the request its asks filled in, and the outcome it
// fills. No desktop: a run asks nothing of a person.
struct RunContext
{
    RunSink& sink;
    const Settings& settings;
    net::HttpClient& http;
    EntryFields& entries;
    Console& console;
    CurrentPicture picture;
    PaintingState painting;
    CaptureState capture;
    Outcome outcome = {}; // what the current run did; cleared before each run
    Request request = {}; // what the person chose before the run

    // A dialog the person cancelled ends the run; nothing was written.
    void cancelled(DialogKind dialog) { outcome.cancelled = dialog; }
    void wrote(const WrittenResult& result) { outcome.written.push_back(result); }
    void failedOn(const QString& name, const QString& reason)
    {
        outcome.failedFiles.push_back({name, reason});
    }
    // A box for the person once the run has ended (the run goes on without waiting for it).
    void tell(const QString& title, const QString& text, const QString& details = {})
    {
        outcome.boxes.push_back({title, text, details});
    }

    // The settings a run needs, checked again as it starts: the first bad one ends it with a
    // Failure naming the setting and the file to put it in (the window offers the settings
    // after the run; before it, the operation's gate offered them already).
    void requireSettings(const QStringList& names) const;
    void requireCredentials(CredentialSet set) const;
};

// Everything a handler on the window's thread is given: the run's context and the person at
// the desktop, for an operation's asks and the window's own operations. Built once by the app,
// and by each test with its own parts.
struct Workbench : RunContext
{
    Workbench(Desktop& desktop, const Settings& settings, net::HttpClient& http,
              EntryFields& entries, Console& console, CurrentPicture picture = {},
              PaintingState painting = {}, CaptureState capture = {})
        : RunContext{desktop,
                     settings,
                     http,
                     entries,
                     console,
                     std::move(picture),
                     std::move(painting),
                     capture},
          desktop(desktop)
    {
    }

    Desktop& desktop;

    // The settings an operation needs, checked before anything is sent: a message box names the
    // first bad one and the file to put it in, then Failure ends the handler.
    void requireSettings(const QStringList& names);
    void requireCredentials(CredentialSet set);
};

using Handler = std::function<void(Workbench&)>;
// An operation's run, given its context alone.
using RunFunction = std::function<void(RunContext&)>;

// A run taken to its end where nobody waits for a job (the command line, a feature's tests): the
// boxes it left are shown after it, also when it failed, before its failure travels on.
void runShowingBoxes(Workbench& wb, const std::function<void()>& run);

} // namespace qm

namespace qm {
// Handlers by the names the buttons call them; each feature folder adds its own.
using HandlerTable = QHash<QString, Handler>;
} // namespace qm
