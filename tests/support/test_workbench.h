// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"
#include "run/workbench.h"
#include "support/scripted_desktop.h"

#include <QTemporaryDir>
#include <memory>

namespace qm::test {

// A workbench of real parts for one test: scripted person, recording console, stored entries,
// a real HTTP client, and a private folder for files. Settings get test credentials (distinct
// per set, so a test can tell which set a token came from) and point at baseUrl.
struct TestWorkbench
{
    explicit TestWorkbench(const QString& baseUrl = QStringLiteral("http://127.0.0.1:9"));

    ScriptedDesktop desktop;
    RecordingConsole console;
    StoredEntries entries;
    Settings settings;
    net::HttpClient http;
    QTemporaryDir dir;
    std::unique_ptr<Workbench> wb;

    // A path inside the private folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes bytes to a file in the private folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // Makes the file the current picture, as if chosen in the open dialog.
    void choose(const QString& path) { wb->picture.choose(path); }
};

// Settings with every credential filled by a distinct test value ("tx" keys for the effects set
// and so on), every address at baseUrl, and a lowered time limit.
Settings testSettings(const QString& baseUrl);

} // namespace qm::test
