// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/control_table.h"

namespace qm::app {

namespace {

ControlSpec button(const char* name, const char* label, int width, int row, int column,
                   const char* handler)
{
    return {ControlKind::Button,
            QString::fromUtf8(name),
            QString::fromUtf8(label),
            width,
            row,
            column,
            QString::fromUtf8(handler),
            {},
            {}};
}

ControlSpec entry(const char* name, Entry e, int width, int row, int column, const char* variable)
{
    return {ControlKind::Entry,
            QString::fromUtf8(name),
            placeholderOf(e),
            width,
            row,
            column,
            {},
            e,
            QString::fromUtf8(variable)};
}

} // namespace

const QList<ControlSpec>& controlTable()
{
    static const QList<ControlSpec> table = {
        button("b1xt", "选择图片", 15, 1, 0, "selectpic"),
        button("b16jietu", "框选截图", 15, 0, 0, "vabojietu"),
        button("b0chsmall2", "截图模式", 15, 3, 0, "jietumode"),
        button("b0chbig2", "美图模式", 15, 2, 0, "meitumode"),
        button("b3warm", "彩糖油画风", 15, 4, 0, "Tx2warm"),
        button("b4wave", "神奈川冲浪里油画", 15, 5, 0, "Tx2wave"),
        button("b1xtss", "黑白图上色", 15, 6, 0, "HeibaiTXShangse"),
        button("b5lavender", "薰衣草油画风", 15, 7, 0, "Tx2lavender"),
        button("b6mononoke", "奇异油画风格", 15, 8, 0, "Tx2mononoke"),
        button("b7scream", "呐喊油画风格", 15, 9, 0, "Tx2scream"),
        button("b8gothic", "哥特油画风格", 15, 10, 0, "Tx2gothic"),
        button("b10quwu", "图像去雾", 15, 11, 0, "quwu"),
        button("b11Wusunfangda", "无损放大", 15, 12, 0, "Wusunfangda"),
        button("b12LashenXiufu", "拉伸图恢复", 15, 13, 0, "LashenXiufu"),
        button("b12QinxiduZQ", "清晰度增强", 15, 14, 0, "QinxiduZQ"),
        button("b13SecaiZQ", "色彩增强", 15, 15, 0, "SecaiZQ"),
        button("b15sgkoutu", "傻瓜抠图", 15, 16, 0, "sgkoutu"),
        button("b3pencil_qb", "黑白铅笔风", 15, 17, 0, "Tx2pencil_heibai"),
        entry("sizeofzaost", Entry::Style, 22, 18, 3, "var7base2liest"),
        entry("txtoftgtget", Entry::Title, 22, 18, 2, "var7tgtget"),
        button("", "BD-AI创作bkp", 15, 23, 0, "AIgetImage"),
        button("b2cartoon3", "参考图+AI创作", 15, 18, 1, "AIgetImage2advv"),
        button("b2shadongwu", "这是啥动物", 15, 22, 5, "shadongwu"),
        button("b2shazhiwu", "这是啥植物", 15, 22, 6, "shazhiwu"),
        button("b2cartoon2", "BDY-AI创作", 15, 18, 0, "AIgetImage2"),
        {ControlKind::SpinBox,
         QStringLiteral("stylespin"),
         {},
         10,
         18,
         4,
         QStringLiteral("printinfostock_style"),
         {},
         {}},
        button("b14quzao", "图像去噪", 15, 19, 0, "quzao"),
        entry("sizeofzao", Entry::Denoise, 20, 19, 1, "var6base2lie"),
        button("b11qudiwen", "文档图片去底纹", 15, 19, 2, "qudiwen"),
        button("b11pinjiezx", "多JPG图纵向拼接", 15, 19, 3, "pinjiezx"),
        button("b11xuduopng2jpg", "批量PNG转JPG", 12, 19, 4, "xuduopng2jpg"),
        button("b15quyub", "区域去除", 15, 22, 0, "quyubetter"),
        entry("varzuoshang_x", Entry::Left, 20, 22, 1, "var1zuoshang_x"),
        entry("varzuoshang_y", Entry::Top, 10, 22, 2, "var2zuoshang_y"),
        entry("varyuoshang_x", Entry::Right, 10, 22, 3, "var3youshang_x"),
        entry("varzuoxia_y", Entry::Bottom, 10, 22, 4, "var4zuoxia_y"),
        entry("entry3", Entry::Rows, 20, 18, 6, "entry3v"),
        entry("entry4", Entry::Columns, 20, 19, 6, "entry4v"),
        button("bcutimg", "切割图片几段几条？", 15, 20, 6, "cutimgla"),
        button("b9RXdmh", "人像动漫化", 15, 20, 0, "Tx2RXdmh"),
        button("b2cartoon", "卡通画风格", 15, 20, 1, "Tx2cartoon"),
        button("bzdyfg", "自定义风格", 15, 20, 2, "zdy_style"),
        button("bzdyfgbg", "自定义背景", 15, 20, 3, "zdy_bg"),
        button("bd90degree", "顺时针转90度", 20, 18, 5, "zhuan90du"),
        button("bd90degreeni", "逆时针转90度", 20, 19, 5, "zhuan90duni"),
        button("bdqushouxie", "文档图去手写", 15, 20, 4, "quchushouxie"),
        button("bdqushouxiemany", "批量文档图去手写", 20, 20, 5, "quchushouxiemany"),
    };
    return table;
}

QString accessibleNameOf(const ControlSpec& control)
{
    switch (control.kind) {
    case ControlKind::Button:
        return control.text;
    case ControlKind::SpinBox:
        return QStringLiteral("AI创作风格选择");
    case ControlKind::Entry:
        break;
    }
    switch (control.entry.value_or(Entry::Title)) {
    case Entry::Title:
        return QStringLiteral("AI创作的内容标题");
    case Entry::Style:
        return QStringLiteral("AI创作的风格");
    case Entry::Denoise:
        return QStringLiteral("去噪系数");
    case Entry::Left:
        return QStringLiteral("去除区域左边x坐标");
    case Entry::Top:
        return QStringLiteral("去除区域上边y坐标");
    case Entry::Right:
        return QStringLiteral("去除区域右边x坐标");
    case Entry::Bottom:
        return QStringLiteral("去除区域下边y坐标");
    case Entry::Rows:
        return QStringLiteral("切割的横排段数");
    case Entry::Columns:
        return QStringLiteral("切割的纵列条数");
    }
    return control.text;
}

const QStringList& rikwketc()
{
    static const QStringList names = {
        QStringLiteral("写实风格"), QStringLiteral("古风"),       QStringLiteral("二次元"),
        QStringLiteral("油画"),     QStringLiteral("未来主义"),   QStringLiteral("水彩画"),
        QStringLiteral("卡通画"),   QStringLiteral("蒸汽波艺术"), QStringLiteral("浮世绘"),
        QStringLiteral("赛博朋克"), QStringLiteral("探索无限"),   QStringLiteral("像素风格"),
        QStringLiteral("概念艺术"), QStringLiteral("超现实主义"),
    };
    return names;
}

} // namespace qm::app
