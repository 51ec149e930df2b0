// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace qm {

// What a file or folder dialog is for. Each kind opens where the user last chose one of its kind,
// so pictures, results and batch folders do not drag one another around.
enum class DialogKind {
    Picture,           // the current picture
    StylePicture,      // the second picture of a custom style
    Background,        // the background of a composite
    Result,            // an effect's result
    CutOut,            // a cut-out's result
    Composite,         // a composite's result
    Screenshot,        // a region screenshot
    Report,            // a recognition report
    PngFolder,         // the folder of PNG files to convert
    StitchFolder,      // the folder of JPG pictures to stitch
    GridOutput,        // where grid pieces go
    HandwritingSource, // the folder of documents with handwriting
    HandwritingOutput, // where the cleaned documents go
};

// The name a kind is remembered under in the settings file.
QString dialogKindKey(DialogKind kind);

// "没有选择<what the dialog asked for>，没有写入任何文件": what a cancel of that dialog left.
QString notChosen(DialogKind dialog);

} // namespace qm
