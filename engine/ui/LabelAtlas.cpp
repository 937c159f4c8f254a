/*
 * Turns a string into a row of sprite frames taken from one sheet. Changing the text or the
 * spacing runs layout(), which rebuilds the glyph boxes, the matching list of frames and the
 * content size together. draw() then works from that frame list without going back to the frame
 * cache.
 */
#include "engine/ui/LabelAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/RenderTexture.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& sheetPlist, const std::string& framePrefix,
                               float spacing) {
    return createAutoreleasedWith<LabelAtlas>(
        [&](LabelAtlas* label) { return label->initWithString(text, sheetPlist, framePrefix, spacing); });
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& sheetPlist, const std::string& framePrefix,
                                float spacing) {
    // Comes before the fields are stored, because layout() looks its frames up in the cache that
    // this call fills.
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPlist)) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    m_sheet = sheetPlist;
    m_prefix = framePrefix;
    m_spacing = spacing;
    m_string = text;
    layout();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    layout();
}

void LabelAtlas::setSpacing(float spacing) {
    m_spacing = spacing;
    layout();
}

void LabelAtlas::layout() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheet's frames may have been removed since (screens unload sheets).
    bool complete = true;
    // Checked ahead of the glyph loop, so that a needed reload happens before the first frame is
    // fetched.
    for (char c : m_string) complete = complete && frames->hasSpriteFrame(m_prefix + c + ".png");
    if (!complete) frames->addSpriteFramesWithFile(m_sheet);

    m_glyphs.clear();
    m_frames.clear();
    float x = 0.f;
    float height = 0.f;
    for (char c : m_string) {
        const std::string name = m_prefix + c + ".png";
        // A skipped character does not move x, so it leaves no gap.
        if (!frames->hasSpriteFrame(name)) {
            if (m_reported.insert(name).second) log("LabelAtlas: no frame %s in %s", name.c_str(), m_sheet.c_str());
            continue;
        }
        SpriteFrame* frame = frames->spriteFrameByName(name);
        const Size size = frame->getOriginalSize();
        // Spacing goes between placed glyphs, not before the first: three glyphs 10 wide with
        // spacing 2 start at 0, 12 and 24, and the width is 34.
        if (!m_glyphs.empty()) x += m_spacing;
        m_glyphs.push_back(Glyph{name, Rect(x, 0, size.width, size.height)});
        // Holding a reference keeps the frame usable for draw() after its sheet has left the
        // cache.
        m_frames.emplace_back(frame);
        x += size.width;
        height = std::max(height, size.height);
    }
    // A strongly negative spacing can pull x below 0, hence the clamp.
    setContentSize(Size(std::max(0.f, x), height));
}

void LabelAtlas::draw() {
    if (m_frames.empty()) return;
    GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    glBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    for (const auto& frame : m_frames) {
        glBindTexture(GL_TEXTURE_2D, frame->getTexture()->getName());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // The label is recorded as one draw under its sheet's name, however many glyphs it has.
    RenderTexture::recordDraw(this, m_sheet, m_blendFunc);
}

}  // namespace engine
