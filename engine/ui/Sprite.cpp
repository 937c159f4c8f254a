/*
 * Draws a rectangle of a texture as one quad of four vertices. The file, frame and texture
 * initialisers all lead to the three-argument initWithTexture, which resets the sprite through
 * init, then sets texture and rectangle and makes a frame to match. The setters keep two derived
 * values current: the blend state follows the texture, and the offset position follows rectangle,
 * content size and flips. No vertices are stored; getQuad works them out from that state at each
 * draw, and drawQuad hands them to OpenGL.
 */
#include "engine/ui/Sprite.h"

#include <utility>

#include "engine/ui/RenderTexture.h"

namespace engine {

namespace {
// getDisplayFrameName returns a reference, so the empty name has to be an object that outlives the
// call.
const std::string kNoName;
}  // namespace

Sprite* Sprite::create() {
    return createAutoreleasedWith<Sprite>([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

// Also the reset step of initWithTexture, so nothing set before an initialiser survives it: flips,
// blend choice and trim offset start afresh.
bool Sprite::init() {
    // The empty sprite: no texture, nothing drawn.
    setAnchorPoint(Point(0.5f, 0.5f));
    m_shaderProgram = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    m_texture = nullptr;
    m_frame = nullptr;
    m_flipX = m_flipY = false;
    // Cleared before updateBlendFunc below, which leaves the blend function and the opacity flag
    // alone while these are set.
    m_blendFuncSet = m_opacityModifyRGBSet = false;
    m_unflippedOffsetFromCenter = Point();
    updateBlendFunc();
    setTextureRect(Rect(), false, Size());
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    // The content size is in points, as the rectangle must be; the pixel size would be too large
    // on a texture whose content scale is above 1.
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // The qualified call runs this class's reset and not an override of init in a subclass, which
    // might itself call initWithTexture.
    if (!texture || !Sprite::init()) return false;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    // A frame is made even for a plain texture, so displayFrame and isFrameDisplayed work the same
    // however the sprite was made. It is untrimmed: zero offset, original size equal to the
    // rectangle's.
    m_frame = SpriteFrame::createWithTexture(texture, rect, rotated, Point(), rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // A null frame, such as a failed lookup by name, ends here with false. The init gives the
    // sprite a plain frame first; setDisplayFrame then replaces it with the caller's and brings in
    // its offset and original size.
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name));
}

bool Sprite::initWithFile(const std::string& file) {
    if (!initWithTexture(TextureCache::getInstance()->addImage(file))) return false;
    // The frame was made by this init for this sprite alone, so naming it renames no frame of the
    // cache.
    m_frame->setName(file);
    return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    if (!initWithTexture(TextureCache::getInstance()->addImage(file), rect)) return false;
    m_frame->setName(file);
    return true;
}

// Changes the texture and what depends on its alpha; the rectangle, content size and frame stay as
// they were.
void Sprite::setTexture(Texture2D* texture) {
    if (m_texture == texture) return;
    m_texture = texture;
    updateBlendFunc();
}

void Sprite::updateBlendFunc() {
    // Without a texture the premultiplied defaults hold. The two choices below are independent: a
    // caller may fix the blend function and still let the opacity flag follow the texture.
    const bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    if (!m_blendFuncSet) m_blendFunc = premultiplied ? kBlendFuncDefault : kBlendFuncAlpha;
    if (!m_opacityModifyRGBSet) m_opacityModifyRGB = premultiplied;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    // Must come after the rectangle and content size are stored, since the offset is computed from
    // both.
    updateOffsetPosition();
}

// Turns the centre-to-centre offset into the rectangle's lower left corner in the content box. A
// 80x40 rectangle in a 100x60 box with offset (5,-3) lands at (5+10, -3+10) = (15,7), leaving 5 on
// the right; with flipX it lands at x = -5+10 = 5, leaving 15 on the right, the mirror image.
void Sprite::updateOffsetPosition() {
    Point offset = m_unflippedOffsetFromCenter;
    if (m_flipX) offset.x = -offset.x;
    if (m_flipY) offset.y = -offset.y;
    m_offsetPosition = Point(offset.x + (m_contentSize.width - m_rect.size.width) / 2,
                             offset.y + (m_contentSize.height - m_rect.size.height) / 2);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame until the end, because the virtual setters called below could release the
    // last other reference to it.
    RefPtr<SpriteFrame> keep(frame);
    // Set before setTextureRect, which reads it to place the rectangle.
    m_unflippedOffsetFromCenter = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    m_frame = frame;
}

// A different frame object counts as displayed when texture, rectangle and rotation agree; name,
// offset and original size are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && m_frame &&
           (frame == m_frame.get() || (frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
                                       frame->isRotated() == m_rectRotated));
}

const std::string& Sprite::getDisplayFrameName() const { return m_frame ? m_frame->getName() : kNoName; }

void Sprite::setFlipX(bool flip) {
    m_flipX = flip;
    updateOffsetPosition();
}

void Sprite::setFlipY(bool flip) {
    m_flipY = flip;
    updateOffsetPosition();
}

Color4B Sprite::getQuadColor() const {
    if (!m_opacityModifyRGB) return Color4B(m_color.r, m_color.g, m_color.b, m_opacity);
    // Fractions are cut off: a component of 200 at opacity 128 gives 200*128/255 = 100.
    auto scaled = [this](std::uint8_t c) { return static_cast<std::uint8_t>(c * m_opacity / 255); };
    return Color4B(scaled(m_color.r), scaled(m_color.g), scaled(m_color.b), m_opacity);
}

V3F_C4B_T2F_Quad Sprite::getQuad() const {
    V3F_C4B_T2F_Quad q;
    const float x1 = m_offsetPosition.x;
    const float y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width;
    const float y2 = y1 + m_rect.size.height;
    q.bl.vertices = {x1, y1, 0};
    q.br.vertices = {x2, y1, 0};
    q.tl.vertices = {x1, y2, 0};
    q.tr.vertices = {x2, y2, 0};
    q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = getQuadColor();
    // Without a texture there is no scale or pixel size to compute coordinates from, so only
    // positions and colours are set.
    if (!m_texture) return q;

    // Texture space runs from the top left; a rotated rectangle lies turned a
    // quarter clockwise, so its width runs down the texture.
    const float scale = m_texture->getContentScale();
    const float wide = static_cast<float>(m_texture->getPixelsWide());
    const float high = static_cast<float>(m_texture->getPixelsHigh());
    // Extent in texture pixels as the rectangle lies in the texture. Rotated, with origin (10,20),
    // size 30x50, scale 1 and a 100x100 texture: w = 50 and h = 30, so left 0.1, right 0.6, top
    // 0.2, bottom 0.5. The quad's lower edge then runs from (0.1,0.2) to (0.1,0.5), down the
    // texture.
    const float w = (m_rectRotated ? m_rect.size.height : m_rect.size.width) * scale;
    const float h = (m_rectRotated ? m_rect.size.width : m_rect.size.height) * scale;
    float left = m_rect.origin.x * scale / wide;
    float right = left + w / wide;
    float top = m_rect.origin.y * scale / high;
    float bottom = top + h / high;
    if (m_rectRotated) {
        // The sprite's horizontal axis is the texture's vertical one here, so the flips swap the
        // opposite pairs from the unrotated case.
        if (m_flipX) std::swap(top, bottom);
        if (m_flipY) std::swap(left, right);
        q.bl.texCoords = {left, top};
        q.br.texCoords = {left, bottom};
        q.tl.texCoords = {right, top};
        q.tr.texCoords = {right, bottom};
    } else {
        if (m_flipX) std::swap(left, right);
        if (m_flipY) std::swap(top, bottom);
        q.bl.texCoords = {left, bottom};
        q.br.texCoords = {right, bottom};
        q.tl.texCoords = {left, top};
        q.tr.texCoords = {right, top};
    }
    return q;
}

void Sprite::draw() { drawQuad(); }

void Sprite::drawQuad() {
    if (!m_texture) return;
    // A program set to null falls back to the standard one.
    GLProgram* program = m_shaderProgram
                             ? m_shaderProgram.get()
                             : ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    glBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    glBindTexture(GL_TEXTURE_2D, m_texture->getName());
    glEnableVertexAttribArray(kVertexAttribPosition);
    glEnableVertexAttribArray(kVertexAttribColor);
    glEnableVertexAttribArray(kVertexAttribTexCoords);
    // The staged vertices are where the last draw pointed the attributes.
    const V3F_C4B_T2F_Quad quad = getQuad();
    V3F_C4B_T2F* v = stagedVertices(4);
    // Strip order: the first three vertices make one triangle and the last three the other,
    // sharing the edge from bottom right to top left.
    v[0] = quad.bl;
    v[1] = quad.br;
    v[2] = quad.tl;
    v[3] = quad.tr;
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    // These are addresses in client memory, which OpenGL takes as such only while no buffer is
    // bound to GL_ARRAY_BUFFER.
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, false, kStride, &v->vertices);
    // Normalised, so the shader sees the colour bytes 0 to 255 as 0 to 1.
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, true, kStride, &v->colors);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, false, kStride, &v->texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    RenderTexture::recordDraw(this, getDisplayFrameName(), m_blendFunc);
}

}  // namespace engine
