// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QFileInfo>

namespace qm::app {

Program::Program(const Settings& settings, net::HttpClient& http)
    : folders_(settings.filePath,
               [this]() -> QString {
                   const CurrentPicture& picture = session_.workbench().picture;
                   return picture.isSet() ? QFileInfo(picture.path()).absolutePath() : QString();
               }),
      desktop_(
          nullptr, [this](const QString& line) { session_.status(line); },
          [this](const QString& what, int done, int total) {
              if (core::View* view = session_.view()) {
                  view->showBusy(what, done, total);
              }
          }),
      session_(desktop_, settings, http, console_)
{
    desktop_.setFolderMemory(&folders_);
    desktop_.setMasking(&settings);
    desktop_.setResultSink([this](const QString& path) {
        if (core::View* view = session_.view()) {
            view->showResult(path);
        }
    });
    desktop_.setSettingsEditor([this](const QString& name) {
        core::View* view = session_.view();
        return view && view->editSettings(name);
    });
    console_.masking = &settings;
}

} // namespace qm::app
