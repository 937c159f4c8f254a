#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/gl/GL.h"
#include "engine/ui/Label.h"

namespace engine {

// A label of art-font glyphs: each character shows one frame of a sprite
// sheet (such as "ArtFont.plist" or "TipsArtFont.plist"), the frame named
// <prefix><character>.png, so the prefix picks one set of the sheet:
// "battleG" makes "+12" of "battleG+.png", "battleG1.png", "battleG2.png".
// Glyphs stand left to right on a common bottom line, `spacing` points
// apart (negative to overlap); the content size is their extent, the
// height that of the tallest glyph. A character without a frame is left
// out (logged once per label and frame name). Anchor (0.5, 0.5).
class LabelAtlas : public Node, public LabelProtocol {
public:
    // nullptr when the sheet cannot be loaded.
    static LabelAtlas* create(const std::string& text, const std::string& sheetPlist, const std::string& framePrefix,
                              float spacing = 0.f);
    bool initWithString(const std::string& text, const std::string& sheetPlist, const std::string& framePrefix,
                        float spacing);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_string; }
    void setSpacing(float spacing);
    float getSpacing() const { return m_spacing; }
    const std::string& getFramePrefix() const { return m_prefix; }

    struct Glyph {
        std::string frameName;
        Rect rect;  // in node space
    };
    const std::vector<Glyph>& getGlyphs() const { return m_glyphs; }

    void draw() override;

private:
    void layout();

    std::string m_string;
    std::string m_sheet;
    std::string m_prefix;
    float m_spacing = 0.f;
    std::vector<Glyph> m_glyphs;
    std::vector<RefPtr<SpriteFrame>> m_frames;  // one per glyph
    std::set<std::string> m_reported;
    BlendFunc m_blendFunc;
};

}  // namespace engine
