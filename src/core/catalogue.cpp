// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/catalogue.h"

#include "capture/region_screenshot.h"
#include "cloud/batch_handwriting.h"
#include "cloud/effects.h"
#include "cloud/endpoints.h"
#include "cloud/recognition.h"
#include "cloud/region_removal.h"
#include "cutout/handlers.h"
#include "engine/effects.h"
#include "painting/painting.h"
#include "tools/geometry.h"
#include "tools/grid_cut.h"
#include "tools/png_to_jpeg.h"
#include "tools/stitch.h"

#include <QFileInfo>

namespace qm::core {

namespace {

// The platform's address and one application's key pair.
QStringList aiPlatform(CredentialSet set)
{
    const Settings names;
    return {QStringLiteral("bdhost"), names.apiKeyName(set), names.secretKeyName(set)};
}

Operation operation(const char* handler, const char* label, RunFunction run, Asks asks = {})
{
    Operation op;
    op.handler = QString::fromLatin1(handler);
    op.label = QString::fromUtf8(label);
    op.run = std::move(run);
    op.asks = std::move(asks);
    return op;
}

// One picture up to an effect service, the picture under resultMember back, saved as named.
Operation effect(const char* handler, const char* label, const char* cliName, const char* endpoint,
                 const char* nameFormat, std::vector<net::FormField> fields = {},
                 const char* resultMember = "image")
{
    Operation op = operation(handler, label, {});
    op.settings = aiPlatform(CredentialSet::Effects);
    op.cliName = QString::fromLatin1(cliName);
    op.nameFormat = QString::fromUtf8(nameFormat);
    op.endpoint = QString::fromLatin1(endpoint);
    const cloud::Effect effect{op.endpoint, std::move(fields), QString::fromLatin1(resultMember),
                               op.nameFormat, CredentialSet::Effects};
    op.asks = cloud::effectAsks(effect);
    op.run = [effect](RunContext& wb) { cloud::runEffect(wb, effect); };
    return op;
}

Operation styleTransfer(const char* handler, const char* label, const char* option,
                        const char* nameFormat)
{
    return effect(handler, label, option, platform::kStyleTransfer.path, nameFormat,
                  {{"option", option}});
}

// An operation whose steps are its own, whose asks are given its result's name.
Operation named(const char* handler, const char* label, const char* nameFormat,
                void (*run)(RunContext&), Asks (*asks)(const QString& nameFormat))
{
    Operation op = operation(handler, label, run);
    op.nameFormat = QString::fromUtf8(nameFormat);
    op.asks = asks(op.nameFormat);
    return op;
}

Asks effectsKeysThenSave(const QString& nameFormat)
{
    return cloud::savedAsks(nameFormat, CredentialSet::Effects);
}

Asks handwritingKeysThenSave(const QString& nameFormat)
{
    return cloud::savedAsks(nameFormat, CredentialSet::Handwriting);
}

Operation withLocal(Operation op, engine::JobMaker job, const char* note = "")
{
    op.local = engine::LocalForm{};
    op.local->job = std::move(job);
    op.local->note = QString::fromUtf8(note);
    return op;
}

// 无损放大 by the network, or by Lanczos when the setting `enlarge` asks for it; a grey picture
// stays grey and alpha is kept.
Operation enlarging(Operation op)
{
    op = withLocal(std::move(op), engine::enlargeJob());
    op.local->noteFor = engine::enlargeNote;
    op.local->keepsLayout = true;
    return op;
}

Operation onPlatform(Operation op, QStringList needs, const char* cliName = "")
{
    op.settings = std::move(needs);
    op.cliName = QString::fromLatin1(cliName);
    return op;
}

// A tool of the command line: its words, then an operand for each entry it reads, then its input.
Operation tool(Operation op, const char* toolName, ToolInput input, const char* help,
               QList<Entry> reads = {})
{
    op.toolName = QString::fromLatin1(toolName);
    op.cliHelp = QString::fromLatin1(help);
    op.toolInput = input;
    op.reads = std::move(reads);
    return op;
}

Control button(const char* objectName, int width, int row, int column, Operation op)
{
    return {ControlKind::Button,
            QString::fromLatin1(objectName),
            width,
            row,
            column,
            std::move(op),
            std::nullopt,
            {}};
}

Control entry(const char* objectName, Entry e, int width, int row, int column, const char* variable)
{
    return {
        ControlKind::Entry,           QString::fromLatin1(objectName), width, row, column, {}, e,
        QString::fromLatin1(variable)};
}

Operation onWindowThread(const char* handler, const char* label, Handler run)
{
    Operation op = operation(handler, label, {});
    op.windowRun = std::move(run);
    return op;
}

Operation windowOwn(const char* handler, const char* label)
{
    return operation(handler, label, {});
}

Operation regionRemoval()
{
    Operation op = onPlatform(named("quyubetter", "区域去除", "%s-区域去除.png",
                                    cloud::removeMarkedRegion, cloud::regionRemovalAsks),
                              aiPlatform(CredentialSet::Effects), "inpaint");
    op.reads = {kRectangleEntries.begin(), kRectangleEntries.end()};
    op.local = engine::LocalForm{engine::inpaintJob(), {}, true, {}, false};
    return op;
}

Operation denoising()
{
    Operation op = onPlatform(
        named("quzao", "图像去噪", "%s-图像去噪.png", cloud::denoise, effectsKeysThenSave),
        aiPlatform(CredentialSet::Effects), "denoise");
    op.reads = {Entry::Denoise};
    op.local = engine::LocalForm{engine::denoiseJob(), {}, false, {}, false};
    return op;
}

// The cut-out names no file by its picture: the person names the platform's result, and the
// local one is offered under that same suggestion with "-本地".
Operation cutoutForms(QStringList needs)
{
    Operation op =
        onPlatform(operation("sgkoutu", "傻瓜抠图", cutout::cutOutBackground, cutout::cutOutAsks()),
                   std::move(needs), "cutout");
    op.nameFormat = QStringLiteral("未命名抠图.png");
    return op;
}

Operation paintingOp(const char* handler, const char* label, void (*run)(RunContext&),
                     QStringList needs, Asks asks = {})
{
    Operation op = operation(handler, label, run, std::move(asks));
    op.settings = std::move(needs);
    op.reads = {Entry::Title, Entry::Style};
    return op;
}

QList<Control> buildPanel()
{
    using engine::pictureJob;
    const QStringList recognition = aiPlatform(CredentialSet::Recognition);
    const QStringList paintingKeys = aiPlatform(CredentialSet::Painting);
    const QStringList sdk{QStringLiteral("bdhost"), QStringLiteral("wxpage"),
                          QStringLiteral("API_KEYwx"), QStringLiteral("SECRET_KEYwx")};
    const QStringList cutoutService{QStringLiteral("kthost"), QStringLiteral("API_KEYkt")};
    // Several result names do not repeat their button's label; users find their files by these
    // names, so they stay exactly as they have always been.
    return {
        button("b1xt", 15, 1, 0, windowOwn("selectpic", "选择图片")),
        button("b16jietu", 15, 0, 0,
               onWindowThread("vabojietu", "框选截图",
                              [](Workbench& wb) { capture::regionScreenshot(wb); })),
        button("b0chsmall2", 15, 3, 0, windowOwn("jietumode", "截图模式")),
        button("b0chbig2", 15, 2, 0, windowOwn("meitumode", "美图模式")),
        button("b3warm", 15, 4, 0,
               styleTransfer("Tx2warm", "彩糖油画风", "warm", "%s-彩糖油画风后.png")),
        button("b4wave", 15, 5, 0,
               styleTransfer("Tx2wave", "神奈川冲浪里油画", "wave", "%s-神奈川冲浪里油画风.png")),
        button("b1xtss", 15, 6, 0,
               effect("HeibaiTXShangse", "黑白图上色", "colourize", platform::kColourize.path,
                      "%s-黑白图上色后.png")),
        button("b5lavender", 15, 7, 0,
               styleTransfer("Tx2lavender", "薰衣草油画风", "lavender", "%s-薰衣草油画风.png")),
        button("b6mononoke", 15, 8, 0,
               styleTransfer("Tx2mononoke", "奇异油画风格", "mononoke", "%s-奇异油画风.png")),
        button("b7scream", 15, 9, 0,
               styleTransfer("Tx2scream", "呐喊油画风格", "scream", "%s-呐喊油画风.png")),
        button("b8gothic", 15, 10, 0,
               styleTransfer("Tx2gothic", "哥特油画风格", "gothic", "%s-哥特油画风.png")),
        button("b10quwu", 15, 11, 0,
               withLocal(
                   effect("quwu", "图像去雾", "dehaze", platform::kDehaze.path, "%s-图像去雾.png"),
                   pictureJob(engine::dehaze))),
        button("b11Wusunfangda", 15, 12, 0,
               enlarging(effect("Wusunfangda", "无损放大", "enlarge",
                                platform::kQualityEnhance.path, "%s-无损放大.png"))),
        button("b12LashenXiufu", 15, 13, 0,
               effect("LashenXiufu", "拉伸图恢复", "stretch", platform::kStretchRestore.path,
                      "%s-拉伸图恢复.png")),
        button("b12QinxiduZQ", 15, 14, 0,
               withLocal(effect("QinxiduZQ", "清晰度增强", "sharpen",
                                platform::kDefinitionEnhance.path, "%s-清晰度增强.png"),
                         pictureJob(engine::sharpen))),
        button("b13SecaiZQ", 15, 15, 0,
               withLocal(effect("SecaiZQ", "色彩增强", "colour", platform::kColourEnhance.path,
                                "%s-色彩增强.png"),
                         pictureJob(engine::enhanceColour))),
        button("b15sgkoutu", 15, 16, 0,
               withLocal(cutoutForms(cutoutService), engine::cutoutJob(),
                         "；神经网络模型在本机抠出主体")),
        button("b3pencil_qb", 15, 17, 0,
               withLocal(
                   styleTransfer("Tx2pencil_heibai", "黑白铅笔风", "pencil", "%s-黑白铅笔风后.png"),
                   pictureJob(engine::pencil))),
        entry("sizeofzaost", Entry::Style, 22, 18, 3, "var7base2liest"),
        entry("txtoftgtget", Entry::Title, 22, 18, 2, "var7tgtget"),
        button("", 15, 23, 0,
               paintingOp("AIgetImage", "BD-AI创作bkp", painting::paintWithSdk, sdk)),
        button("b2cartoon3", 15, 18, 1,
               paintingOp("AIgetImage2advv", "参考图+AI创作", painting::paintFromReference,
                          paintingKeys, painting::referencePaintingAsks())),
        button("b2shadongwu", 15, 22, 5,
               onPlatform(operation("shadongwu", "这是啥动物", cloud::recogniseAnimal,
                                    cloud::animalAsks()),
                          recognition)),
        button("b2shazhiwu", 15, 22, 6,
               onPlatform(
                   operation("shazhiwu", "这是啥植物", cloud::recognisePlant, cloud::plantAsks()),
                   recognition)),
        button("b2cartoon2", 15, 18, 0,
               paintingOp("AIgetImage2", "BDY-AI创作", painting::paintFromTitle, paintingKeys,
                          painting::titlePaintingAsks())),
        {ControlKind::SpinBox,
         QStringLiteral("stylespin"),
         10,
         18,
         4,
         windowOwn("printinfostock_style", "AI创作风格选择"),
         std::nullopt,
         {}},
        button("b14quzao", 15, 19, 0, denoising()),
        entry("sizeofzao", Entry::Denoise, 20, 19, 1, "var6base2lie"),
        button("b11qudiwen", 15, 19, 2,
               withLocal(effect("qudiwen", "文档图片去底纹", "docclean", platform::kDocRepair.path,
                                "%s-去除底纹.png", {}, "result"),
                         pictureJob(engine::cleanDocument))),
        button("b11pinjiezx", 15, 19, 3,
               tool(operation("pinjiezx", "多JPG图纵向拼接", tools::stitchJpegFolder,
                              tools::stitchAsks()),
                    "stitch", ToolInput::Folder,
                    "the folder's .jpg pictures top to bottom into mylongpic.jpg there")),
        button("b11xuduopng2jpg", 12, 19, 4,
               tool(operation("xuduopng2jpg", "批量PNG转JPG", tools::convertPngsToJpeg,
                              tools::pngFolderAsks()),
                    "png2jpg", ToolInput::Folder, "every PNG of the folder as a JPEG beside it")),
        button("b15quyub", 15, 22, 0, regionRemoval()),
        entry("varzuoshang_x", Entry::Left, 20, 22, 1, "var1zuoshang_x"),
        entry("varzuoshang_y", Entry::Top, 10, 22, 2, "var2zuoshang_y"),
        entry("varyuoshang_x", Entry::Right, 10, 22, 3, "var3youshang_x"),
        entry("varzuoxia_y", Entry::Bottom, 10, 22, 4, "var4zuoxia_y"),
        entry("entry3", Entry::Rows, 20, 18, 6, "entry3v"),
        entry("entry4", Entry::Columns, 20, 19, 6, "entry4v"),
        button(
            "bcutimg", 15, 20, 6,
            tool(operation("cutimgla", "切割图片几段几条？", tools::cutIntoGrid, tools::gridAsks()),
                 "cut", ToolInput::Picture,
                 "ROWS x COLS pieces named row_column.png, into FOLDER (default: beside FILE)",
                 {Entry::Rows, Entry::Columns})),
        button("b9RXdmh", 15, 20, 0,
               effect("Tx2RXdmh", "人像动漫化", "anime", platform::kSelfieAnime.path,
                      "%s-人像动漫化.png")),
        button(
            "b2cartoon", 15, 20, 1,
            withLocal(styleTransfer("Tx2cartoon", "卡通画风格", "cartoon", "%s-变卡通画风后.png"),
                      pictureJob(engine::cartoon))),
        button("bzdyfg", 15, 20, 2,
               onPlatform(named("zdy_style", "自定义风格", "%s-自定义风后.png", cloud::customStyle,
                                cloud::customStyleAsks),
                          aiPlatform(CredentialSet::Effects))),
        button("bzdyfgbg", 15, 20, 3,
               operation("zdy_bg", "自定义背景", cutout::customBackground,
                         cutout::customBackgroundAsks())),
        button("bd90degree", 20, 18, 5,
               tool(operation("zhuan90du", "顺时针转90度", tools::turnClockwise), "turn cw",
                    ToolInput::Picture, "a quarter turn clockwise, saved beside FILE")),
        button("bd90degreeni", 20, 19, 5,
               tool(operation("zhuan90duni", "逆时针转90度", tools::turnCounterClockwise),
                    "turn ccw", ToolInput::Picture,
                    "a quarter turn counter-clockwise, saved beside FILE")),
        button("bdqushouxie", 15, 20, 4,
               onPlatform(named("quchushouxie", "文档图去手写", "%s-去除手写.png",
                                cloud::removeHandwriting, handwritingKeysThenSave),
                          aiPlatform(CredentialSet::Handwriting), "handwriting")),
        button(
            "bdqushouxiemany", 20, 20, 5,
            onPlatform(operation("quchushouxiemany", "批量文档图去手写",
                                 cloud::removeHandwritingInFolder, cloud::handwritingFolderAsks()),
                       aiPlatform(CredentialSet::Handwriting))),
    };
}

} // namespace

const QList<Control>& panel()
{
    static const QList<Control> controls = buildPanel();
    return controls;
}

const QList<Operation>& operations()
{
    static const QList<Operation> list = [] {
        QList<Operation> ops;
        for (const Control& control : panel()) {
            if (control.kind == ControlKind::Button) {
                ops.append(control.operation);
            }
        }
        ops.append(windowOwn("pastePicture", "粘贴图片"));
        return ops;
    }();
    return list;
}

const Operation* operationNamed(const QString& handler)
{
    for (const Operation& op : operations()) {
        if (op.handler == handler) {
            return &op;
        }
    }
    return nullptr;
}

const Operation* operationForCommandLine(const QString& name)
{
    for (const Operation& op : operations()) {
        if (!op.cliName.isEmpty() && (op.handler.compare(name, Qt::CaseInsensitive) == 0 ||
                                      op.cliName.compare(name, Qt::CaseInsensitive) == 0)) {
            return &op;
        }
    }
    return nullptr;
}

const Operation* toolForCommandLine(const QString& words)
{
    for (const Operation& op : operations()) {
        if (!op.toolName.isEmpty() && op.toolName == words) {
            return &op;
        }
    }
    return nullptr;
}

QString localNameFormat(const QString& nameFormat)
{
    const QString suffix = QFileInfo(nameFormat).suffix();
    if (suffix.isEmpty()) {
        return nameFormat + QStringLiteral("-本地");
    }
    return nameFormat.left(nameFormat.size() - suffix.size() - 1) + QStringLiteral("-本地.") +
           suffix;
}

} // namespace qm::core
