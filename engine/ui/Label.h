#pragma once

#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

// What every label offers: its text.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

// Headless text metrics, the same for every font so sizes are exact:
// - a byte below 0x80 is one character advancing 0.5 x the font size;
// - a byte of 0x80 or more starts a three-byte character (cut short at the
//   end of the text) advancing 1.0 x the font size;
// - '\n' ends a line and has no width;
// - a line is the font size high;
// - with a wrapping width, a line breaks before the character that would
//   pass it (any character boundary; a line holds at least one character).
namespace text_metrics {
float advance(unsigned char firstByte, float fontSize);
float lineHeight(float fontSize);
// The lines of `text`, wrapped at `width` when it is above 0.
std::vector<std::string> layoutLines(const std::string& text, float fontSize, float width);
float lineWidth(const std::string& line, float fontSize);
// Widest line by number of lines; no wrapping.
Size naturalSize(const std::string& text, float fontSize);
}  // namespace text_metrics

// A TrueType label. Its content size is its dimensions where they are given
// (a 0 width or height means "as the text needs") and otherwise the text's
// size by the metrics above, rounded up to whole pixels; the texture has the
// content size and exists only for a non-empty text of non-zero area. The
// lines are aligned inside the content box.
//
// A font is a system font ("Helvetica", "Helvetica-Bold", "Arial",
// "Marker Felt", "Courier New", "Times New Roman") or a font file found by
// FileUtils; any other name draws with "Helvetica" and is logged once.
// getFontName() keeps the name given.
class LabelTTF : public Sprite, public LabelProtocol {
public:
    static constexpr const char* kDefaultFontName = "Helvetica";

    // Empty text, "Helvetica", size 12.
    static LabelTTF* create();
    // No dimensions, centred horizontally, top vertically.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextAlignment hAlignment);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextAlignment hAlignment, VerticalTextAlignment vAlignment);

    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextAlignment hAlignment, VerticalTextAlignment vAlignment);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_string; }
    virtual void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    // The font actually drawn with.
    const std::string& getEffectiveFontName() const { return m_effectiveFontName; }
    virtual void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    virtual void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    virtual void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    virtual void setVerticalAlignment(VerticalTextAlignment alignment);
    VerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The laid-out lines, each with its box in the label's node space.
    struct Line {
        std::string text;
        Rect rect;
    };
    const std::vector<Line>& getLines() const { return m_lines; }

    static bool fontExists(const std::string& fontName);

protected:
    void updateTexture();

    std::string m_string;
    std::string m_fontName;
    std::string m_effectiveFontName;
    float m_fontSize = 12.f;
    Size m_dimensions;
    TextAlignment m_hAlignment = TextAlignment::Center;
    VerticalTextAlignment m_vAlignment = VerticalTextAlignment::Top;
    std::vector<Line> m_lines;
    bool m_initialised = false;
};

}  // namespace engine
