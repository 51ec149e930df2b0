// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/local_engine.h"

#include "engine/cutout.h"
#include "engine/effects.h"
#include "engine/mat_picture.h"
#include "engine/progress.h"
#include "workbench/save_and_open.h"
#include "workbench/whole_number.h"

#include <QDir>
#include <array>
#include <functional>

namespace qm::engine {

namespace {

using Job = std::function<cv::Mat(const cv::Mat& picture, Progress& progress)>;

LocalEffect row(const char* handler, const char* alias, const char* label, const char* nameFormat,
                const char* note = "")
{
    return {QString::fromLatin1(handler), QString::fromLatin1(alias), QString::fromUtf8(label),
            QString::fromUtf8(nameFormat), QString::fromUtf8(note)};
}

int denoiseStrength(const Workbench& wb)
{
    const QString text = wb.entries.text(Entry::Denoise);
    if (text == placeholderOf(Entry::Denoise)) {
        return kMiddleStrength;
    }
    const std::optional<qint64> value = wholeNumber(text);
    if (!value || *value < kMinStrength || *value > kMaxStrength) {
        throw Failure(QStringLiteral("去噪系数要是 %1 到 %2 之间的整数，现在是“%3”")
                          .arg(kMinStrength)
                          .arg(kMaxStrength)
                          .arg(text));
    }
    return int(*value);
}

qint64 coordinate(const Workbench& wb, Entry entry)
{
    const QString text = wb.entries.text(entry);
    const std::optional<qint64> value = wholeNumber(text);
    if (!value) {
        throw Failure(QStringLiteral("“%1”处不是整数：%2").arg(placeholderOf(entry), text));
    }
    return *value;
}

struct Region
{
    qint64 left, top, right, bottom;
};

Region readRegion(const Workbench& wb)
{
    return {coordinate(wb, Entry::Left), coordinate(wb, Entry::Top), coordinate(wb, Entry::Right),
            coordinate(wb, Entry::Bottom)};
}

// The part of the region inside the picture; Failure when nothing of it is.
cv::Rect regionInside(const Region& r, const cv::Mat& picture)
{
    const qint64 left = std::max<qint64>(r.left, 0);
    const qint64 top = std::max<qint64>(r.top, 0);
    const qint64 right = std::min<qint64>(r.right, picture.cols);
    const qint64 bottom = std::min<qint64>(r.bottom, picture.rows);
    if (right <= left || bottom <= top) {
        throw Failure(QStringLiteral("区域 (%1,%2)-(%3,%4) 不在 %5 × %6 的图片之内")
                          .arg(r.left)
                          .arg(r.top)
                          .arg(r.right)
                          .arg(r.bottom)
                          .arg(picture.cols)
                          .arg(picture.rows));
    }
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// The entries are widgets: they are read here, on the window's thread, before the work starts.
Job jobFor(const Workbench& wb, const QString& handler)
{
    if (handler == u"quwu") {
        return dehaze;
    }
    if (handler == u"quzao") {
        const int strength = denoiseStrength(wb);
        return [strength](const cv::Mat& p, Progress& progress) {
            return denoise(p, strength, progress);
        };
    }
    if (handler == u"SecaiZQ") {
        return enhanceColour;
    }
    if (handler == u"QinxiduZQ") {
        return sharpen;
    }
    if (handler == u"Wusunfangda") {
        return enlarge;
    }
    if (handler == u"Tx2pencil_heibai") {
        return pencil;
    }
    if (handler == u"Tx2cartoon") {
        return cartoon;
    }
    if (handler == u"qudiwen") {
        return cleanDocument;
    }
    if (handler == u"quyubetter") {
        const Region region = readRegion(wb);
        return [region](const cv::Mat& p, Progress& progress) {
            return inpaintRegion(p, regionInside(region, p), progress);
        };
    }
    if (handler == u"sgkoutu") {
        // Looked for before the work starts, so a missing model costs no waiting.
        const QString model = findCutoutModel();
        if (model.isEmpty()) {
            throw Failure(missingCutoutModelText());
        }
        return [model](const cv::Mat& p, Progress& progress) { return cutOut(p, model, progress); };
    }
    throw Failure(QStringLiteral("“%1”没有本地处理").arg(handler));
}

void process(Workbench& wb, const LocalEffect& effect)
{
    const QString path = wb.picture.path();
    const Job job = jobFor(wb, effect.handler);
    Progress progress;
    QByteArray png;
    runWithProgress(wb.desktop, QStringLiteral("本地%1").arg(effect.label), progress, [&] {
        const RgbPicture picture = readPicture(path);
        png = encodePng(job(picture.rgb, progress), picture.icc());
    });
    const QString saved = saveAndOpen(wb, png, effect.nameFormat);
    wb.desktop.status(QStringLiteral("已保存：%1（本地处理%2）")
                          .arg(QDir::toNativeSeparators(saved), effect.note));
}

void startPaintProgram(Workbench& wb)
{
    const QString program =
        QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("zarnik/mspaint.exe")));
    if (!wb.desktop.startProgram(program)) {
        throw Failure(QStringLiteral("无法启动画图程序 %1").arg(program));
    }
}

// Region removal keeps its own steps: the instructions first, the paint program while an entry
// still holds its placeholder, and one box for whatever is wrong with the input.
void removeRegionLocally(Workbench& wb, const LocalEffect& effect)
{
    wb.desktop.message(QStringLiteral("注意"),
                       QStringLiteral("先点击选择图片的按钮，然后在画图软件左or右下角记录图片去除"
                                      "区域的坐标后填写 然后本点击区域去除按钮。."));
    try {
        if (anyRectanglePlaceholderLeft(wb.entries)) {
            startPaintProgram(wb);
        }
        process(wb, effect);
    } catch (const StoppedRun&) {
        throw;
    } catch (const Failure& f) {
        wb.desktop.status(f.reason());
        wb.desktop.message(QStringLiteral("注意"), QStringLiteral("缺少区域坐标参数或其他问题.."));
    }
}

} // namespace

const QList<LocalEffect>& localEffects()
{
    static const QList<LocalEffect> table = {
        row("quwu", "dehaze", "图像去雾", "%s-图像去雾-本地.png"),
        row("quzao", "denoise", "图像去噪", "%s-图像去噪-本地.png"),
        row("SecaiZQ", "colour", "色彩增强", "%s-色彩增强-本地.png"),
        row("QinxiduZQ", "sharpen", "清晰度增强", "%s-清晰度增强-本地.png"),
        row("Wusunfangda", "enlarge", "无损放大", "%s-无损放大-本地.png",
            "；Lanczos 插值放大两倍并锐化，不是 AI 放大"),
        row("Tx2pencil_heibai", "pencil", "黑白铅笔风", "%s-黑白铅笔风后-本地.png"),
        row("Tx2cartoon", "cartoon", "卡通画风格", "%s-变卡通画风后-本地.png"),
        row("quyubetter", "inpaint", "区域去除", "%s-区域去除-本地.png"),
        row("qudiwen", "docclean", "文档图片去底纹", "%s-去除底纹-本地.png"),
        row("sgkoutu", "cutout", "傻瓜抠图", "未命名抠图-本地.png", "；神经网络模型在本机抠出主体"),
    };
    return table;
}

const LocalEffect* localEffectFor(const QString& handler)
{
    for (const LocalEffect& effect : localEffects()) {
        if (effect.handler == handler) {
            return &effect;
        }
    }
    return nullptr;
}

void runLocal(Workbench& wb, const LocalEffect& effect)
{
    if (effect.handler == u"quyubetter") {
        removeRegionLocally(wb, effect);
    } else {
        process(wb, effect);
    }
}

} // namespace qm::engine
