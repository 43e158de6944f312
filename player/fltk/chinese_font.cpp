/*
 * Finds an installed font family that holds every character of a text, using fontconfig. It builds
 * a pattern asking for Simplified Chinese and applies the configuration and default substitutions.
 * It then sorts all installed fonts by how well they match that pattern and returns the first
 * whose charset has every code point. kShownText is the text the player tests at start.
 */
#include "player/fltk/chinese_font.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <vector>

namespace player::fltk {

const char* const kShownText =
    "帧：播放倍率：创建时间：2025年12月9日12时0分0秒文件名：当前帧：定位青禾影匠 录象播放"
    "错误的文件!录象文件已损坏!播放完毕信息请选择当前帧！当前帧不能为负！选择当前帧错误！确定"
    "录象画面太大，无法播放!";

namespace {

std::vector<FcChar32> codePoints(const std::string& text) {
    std::vector<FcChar32> points;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 point = 0;
        // FcUtf8ToUcs4 returns the number of bytes used, or a non-positive value on a bad
        // sequence. Decoding stops there, so the rest of the text is not checked.
        const int used = FcUtf8ToUcs4(bytes, &point, left);
        if (used <= 0) break;
        points.push_back(point);
        bytes += used;
        left -= used;
    }
    return points;
}

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

}  // namespace

std::string fontFamilyCovering(const std::string& text) {
    if (!FcInit()) return {};
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
    // The pattern holds its own copy of the language set, so it can be freed right away.
    FcLangSetDestroy(langs);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetFree> fonts(
        FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!fonts) return {};
    const std::vector<FcChar32> needed = codePoints(text);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcCharSet* chars = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        bool covers = true;
        for (FcChar32 point : needed) covers = covers && FcCharSetHasChar(chars, point);
        // family points into a pattern owned by fonts. Returning builds the std::string before the
        // unique_ptr frees the set.
        if (covers) return reinterpret_cast<const char*>(family);
    }
    return {};
}

}  // namespace player::fltk
