/*
 * Lays text out by fixed metrics and keeps a label's lines, content size and texture in step with
 * its properties. The setters store their value and call updateTexture(), which wraps the text,
 * measures and aligns the lines, then replaces the texture and its frame. Initialisation holds
 * that step back with m_initialised until the fields are filled in. The text_metrics functions
 * need no label, so text can be measured before one exists.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace text_metrics {

namespace {
// Slack for accumulated float error, so that a line filling the width exactly is not broken one
// character early.
constexpr float kEpsilon = 1e-4f;
}  // namespace

float advance(unsigned char firstByte, float fontSize) { return firstByte < 0x80 ? fontSize * 0.5f : fontSize; }

float lineHeight(float fontSize) { return fontSize; }

float lineWidth(const std::string& line, float fontSize) {
    float width = 0.f;
    // Steps by whole characters, so a multi-byte character is measured once, by its first byte,
    // and its other bytes add no width.
    for (std::size_t i = 0; i < line.size(); i += characterBytes(line, i))
        if (line[i] != '\n') width += advance(static_cast<unsigned char>(line[i]), fontSize);
    return width;
}

// Fills lines greedily, character by character. At font size 20 and width 25, "abc" gives "ab" (10
// + 10) and "c", since a third 10 would reach 30. Empty text gives no lines at all.
std::vector<std::string> layoutLines(const std::string& text, float fontSize, float width) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::string line;
    float lineW = 0.f;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = characterBytes(text, i);
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            lineW = 0.f;
            i += n;
            continue;
        }
        const float adv = advance(static_cast<unsigned char>(text[i]), fontSize);
        // Without the test for an empty line, a character wider than the limit would put an empty
        // line ahead of itself.
        if (width > 0.f && !line.empty() && lineW + adv > width + kEpsilon) {
            lines.push_back(line);
            line.clear();
            lineW = 0.f;
        }
        line.append(text, i, n);
        lineW += adv;
        i += n;
    }
    // Pushed even when empty, so "a\n" has two lines and the trailing one counts towards the
    // height.
    lines.push_back(line);
    return lines;
}

// A wrapping width of 0 leaves '\n' as the sole line break. At font size 20, "a\nbcd" measures 30
// x 40; empty text measures 0 x 0.
Size naturalSize(const std::string& text, float fontSize) {
    const std::vector<std::string> lines = layoutLines(text, fontSize, 0.f);
    float widest = 0.f;
    for (const std::string& l : lines) widest = std::max(widest, lineWidth(l, fontSize));
    return Size(widest, static_cast<float>(lines.size()) * lineHeight(fontSize));
}

}  // namespace text_metrics

namespace {
// Rounded up to whole pixels.
float toPixelGrid(float points) {
    // Rounds in pixels and converts back to points: at scale 2, 10.3 points are 20.6 pixels, which
    // become 21 pixels or 10.5 points. The small subtraction stops float error from adding a
    // pixel, and a scale of 0 or less counts as 1.
    const float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0.f) return std::ceil(points - 1e-4f);
    return std::ceil(points * scale - 1e-4f) / scale;
}

}  // namespace

LabelTTF* LabelTTF::create() {
    return createAutoreleasedWith<LabelTTF>([](LabelTTF* l) { return l->init(); });
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleasedWith<LabelTTF>([&](LabelTTF* l) { return l->initWithString(text, fontName, fontSize); });
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlignment) {
    return createAutoreleasedWith<LabelTTF>([&](LabelTTF* l) {
        return l->initWithString(text, fontName, fontSize, dimensions, hAlignment, VerticalTextAlignment::Top);
    });
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    return createAutoreleasedWith<LabelTTF>(
        [&](LabelTTF* l) { return l->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment); });
}

bool LabelTTF::init() { return initWithString("", kDefaultFontName, 12.f); }

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    if (!Sprite::init()) return false;
    // setFontName() below calls updateTexture(), which must do nothing while the remaining fields
    // are unset or, on a repeated init, still hold old values. The texture is then built once, at
    // the end.
    m_initialised = false;
    m_string = text;
    setFontName(fontName);
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_initialised = true;
    updateTexture();
    return true;
}

// Built-in names must match exactly, including case, and are accepted without a file lookup. An
// empty name is refused before FileUtils is asked.
bool LabelTTF::fontExists(const std::string& fontName) {
    static const std::set<std::string> systemFonts = {"Helvetica",   "Helvetica-Bold", "Arial",
                                                      "Marker Felt", "Courier New",    "Times New Roman"};
    if (systemFonts.count(fontName)) return true;
    return !fontName.empty() && FileUtils::getInstance()->isFileExist(fontName);
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    updateTexture();
}

// Unlike the other setters this one has no early return, so setting the same name again looks the
// font up afresh and rebuilds the texture.
void LabelTTF::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    if (fontExists(fontName)) {
        m_effectiveFontName = fontName;
    } else {
        // Shared by all labels, so a missing font is logged once per run and not once per label.
        static std::set<std::string> reported;
        if (reported.insert(fontName).second)
            log("LabelTTF: font \"%s\" not found, using %s", fontName.c_str(), kDefaultFontName);
        m_effectiveFontName = kDefaultFontName;
    }
    updateTexture();
}

void LabelTTF::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    updateTexture();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    updateTexture();
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    updateTexture();
}

void LabelTTF::updateTexture() {
    if (!m_initialised) return;
    // A negative size is laid out as 0, while getFontSize() still returns the value that was set.
    const float fontSize = std::max(0.f, m_fontSize);
    const std::vector<std::string> texts = text_metrics::layoutLines(m_string, fontSize, m_dimensions.width);
    const float lh = text_metrics::lineHeight(fontSize);
    float widest = 0.f;
    std::vector<float> widths;
    for (const std::string& t : texts) {
        widths.push_back(text_metrics::lineWidth(t, fontSize));
        widest = std::max(widest, widths.back());
    }
    const float blockHeight = static_cast<float>(texts.size()) * lh;
    // Width and height are settled separately, so a label can wrap at a fixed width and still grow
    // in height with its text.
    const Size size(m_dimensions.width > 0.f ? m_dimensions.width : toPixelGrid(widest),
                    m_dimensions.height > 0.f ? m_dimensions.height : toPixelGrid(blockHeight));

    // y grows upwards, so line i has its lower edge at top - (i + 1) * lh. With a box 100 high and
    // two lines of 20, top is 100, 70 or 40 for Top, Center and Bottom, which puts the first line
    // at 80, 50 or 20.
    float top = size.height;  // the block's upper edge
    if (m_vAlignment == VerticalTextAlignment::Center) top = (size.height + blockHeight) / 2;
    if (m_vAlignment == VerticalTextAlignment::Bottom) top = blockHeight;
    m_lines.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        float x = 0.f;
        if (m_hAlignment == TextAlignment::Center) x = (size.width - widths[i]) / 2;
        if (m_hAlignment == TextAlignment::Right) x = size.width - widths[i];
        m_lines.push_back(Line{texts[i], Rect(x, top - static_cast<float>(i + 1) * lh, widths[i], lh)});
    }

    const float scale =
        Director::getInstance()->getContentScaleFactor() > 0.f ? Director::getInstance()->getContentScaleFactor() : 1.f;
    Texture2D* texture = nullptr;
    // The texture is sized in pixels, but the frame and content rectangles stay in points. With no
    // text or no area the texture stays null, and the frame is cleared with it.
    if (!m_string.empty() && size.width > 0.f && size.height > 0.f)
        texture = Texture2D::createWithSize(static_cast<unsigned int>(std::ceil(size.width * scale - 1e-4f)),
                                            static_cast<unsigned int>(std::ceil(size.height * scale - 1e-4f)));
    setTexture(texture);
    m_frame = texture ? SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)) : nullptr;
    // Runs without a texture too, so an empty label with given dimensions still takes up its box.
    setTextureRect(Rect(0, 0, size.width, size.height), false, size);
}

}  // namespace engine
