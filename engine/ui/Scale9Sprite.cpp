/*
 * Draws an image stretched to any size while its borders keep their thickness, by cutting it into
 * a 3x3 grid. Cap insets and the frame's size give four border widths (updateInsets), these and
 * the content size give nine source and destination rectangles (layoutPieces), and these give
 * coloured triangles (updateVertices). The first two steps run when a setter changes their input;
 * the last waits until a draw or a vertex getter needs it. Insets must be current before the
 * layout runs, since it reads them.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/gl/GLProgram.h"
#include "engine/ui/RenderTexture.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace {
// getDisplayFrameName() returns a reference, so the name for a sprite without a frame has to
// outlive the call.
const std::string kNoName;

// Border sizes along one axis for a length: squeezed in proportion when the
// length is below their sum.
void fitBorders(float length, float first, float last, float& outFirst, float& outLast) {
    // For length 30 and borders 20 and 40, the sum is 60 and the results are 10 and 20. The second
    // is taken as the remainder, so the two fill the length without a gap. A negative length gives
    // two zeros when the borders have a positive sum, and the early return also prevents a
    // division by zero.
    const float sum = first + last;
    if (length >= sum || sum <= 0.f) {
        outFirst = first;
        outLast = last;
        return;
    }
    outFirst = std::max(0.f, length) * first / sum;
    outLast = std::max(0.f, length) - outFirst;
}
}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return createAutoreleasedWith<Scale9Sprite>([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, Rect(), Rect()); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleasedWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, Rect()); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return createAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithFile(file, Rect(), capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, Rect()); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, Rect()); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite::Scale9Sprite() { m_anchorPoint = Point(0.5f, 0.5f); }

bool Scale9Sprite::init() {
    setAnchorPoint(Point(0.5f, 0.5f));
    m_frame = nullptr;
    m_originalSize = Size();
    m_capInsets = Rect();
    updateInsets();
    setContentSize(Size());
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    Rect r = rect;
    // A rect without area stands for the whole texture; the create() overloads that take no rect
    // rely on this.
    if (r.size.width <= 0.f || r.size.height <= 0.f) {
        const Size size = texture->getContentSize();
        r = Rect(0, 0, size.width, size.height);
    }
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, r);
    if (!frame) return false;
    // The frame is named after the file so that getDisplayFrameName(), and with it the draw
    // stamps, can tell which image is shown.
    frame->setName(file);
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // The null check comes first, so a failed call leaves the sprite as it was. The qualified call
    // runs this class's init() even if a subclass overrides it.
    if (!frame || !Scale9Sprite::init()) return false;
    m_frame = frame;
    m_originalSize = frame->getRect().size;
    m_capInsets = capInsets;
    updateInsets();
    // This must come last: it triggers the layout, which reads the original size and the insets
    // set above.
    setContentSize(m_originalSize);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    // A lookup that yields no frame is turned into a failure by the null check in
    // initWithSpriteFrame().
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name), capInsets);
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    // The new sprite uses the same frame but starts at the frame's own size, not at this sprite's
    // content size.
    return m_frame ? createWithSpriteFrame(m_frame.get(), capInsets) : create();
}

void Scale9Sprite::setContentSize(const Size& size) {
    // The base class goes first because layoutPieces() reads the stored content size.
    Node::setContentSize(size);
    layoutPieces();
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    setContentSize(size);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
    updateInsets();
    layoutPieces();
}

// Derives the border widths from the cap rectangle, the stretchable centre measured from the
// image's top left. On a 30x30 image, a centre at (4, 6) sized 10x8 gives left 4, top 6, right 16
// and bottom 16.
void Scale9Sprite::updateInsets() {
    const Size& o = m_originalSize;
    Rect c = m_capInsets;
    // An all-zero rectangle means thirds: 10 on each side for a 30x30 image. Only the local copy
    // is replaced, so m_capInsets stays zero and a later frame of another size gets its own
    // thirds. A rectangle without size but with an origin is used as given.
    if (c.size.width <= 0.f && c.size.height <= 0.f && c.origin.x == 0.f && c.origin.y == 0.f)
        c = Rect(o.width / 3, o.height / 3, o.width / 3, o.height / 3);
    m_insetLeft = std::max(0.f, c.origin.x);
    m_insetTop = std::max(0.f, c.origin.y);
    m_insetRight = std::max(0.f, o.width - c.getMaxX());
    m_insetBottom = std::max(0.f, o.height - c.getMaxY());
}

void Scale9Sprite::setInsets(float left, float top, float right, float bottom) {
    // The borders are turned back into a centre rectangle, since that is what is stored. With
    // width 30, left 4 and right 16, the centre is 10 wide, and updateInsets() finds 30 - 14 = 16
    // again.
    setCapInsets(Rect(left, top, m_originalSize.width - left - right, m_originalSize.height - top - bottom));
}

// Each single setter passes the other three borders as they now stand, so default thirds become a
// fixed rectangle. If a 30 wide frame with borders of 10 is then swapped for a 50 wide one, the
// right border becomes 30.
void Scale9Sprite::setInsetLeft(float v) { setInsets(v, m_insetTop, m_insetRight, m_insetBottom); }
void Scale9Sprite::setInsetTop(float v) { setInsets(m_insetLeft, v, m_insetRight, m_insetBottom); }
void Scale9Sprite::setInsetRight(float v) { setInsets(m_insetLeft, m_insetTop, v, m_insetBottom); }
void Scale9Sprite::setInsetBottom(float v) { setInsets(m_insetLeft, m_insetTop, m_insetRight, v); }

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Unlike initialization, a frame swap keeps the size on screen. Setting the same size again is
    // still needed, because it rebuilds the pieces for the new frame and marks the vertices stale.
    const Size size = m_contentSize;
    m_frame = frame;
    m_originalSize = frame->getRect().size;
    updateInsets();
    setContentSize(size);
}

const std::string& Scale9Sprite::getDisplayFrameName() const { return m_frame ? m_frame->getName() : kNoName; }

// For a 30x30 image with borders of 10 shown at 100x50, the source cuts are 0, 10, 20, 30 on both
// axes, and the destination cuts are 0, 10, 90, 100 across and 0, 10, 40, 50 up. The corners stay
// 10x10 and the centre grows to 80x30.
void Scale9Sprite::layoutPieces() {
    const Size& o = m_originalSize;
    const Size& s = m_contentSize;
    // Source columns and rows (image space, origin top left).
    const float srcX[4] = {0, m_insetLeft, o.width - m_insetRight, o.width};
    const float srcY[4] = {0, m_insetTop, o.height - m_insetBottom, o.height};
    float left, right, bottom, top;
    fitBorders(s.width, m_insetLeft, m_insetRight, left, right);
    // Bottom is passed first because the destination rows count upwards.
    fitBorders(s.height, m_insetBottom, m_insetTop, bottom, top);
    // Destination columns and rows (node space, origin bottom left).
    const float dstX[4] = {0, left, std::max(left, s.width - right), std::max(left, s.width)};
    const float dstY[4] = {0, bottom, std::max(bottom, s.height - top), std::max(bottom, s.height)};
    m_verticesDirty = true;
    for (int row = 0; row < 3; ++row) {      // bottom to top
        for (int col = 0; col < 3; ++col) {  // left to right
            Piece& p = m_pieces[static_cast<std::size_t>(row * 3 + col)];
            const int srcRow = 2 - row;  // the image's bottom row is its last
            p.source = Rect(srcX[col], srcY[srcRow], srcX[col + 1] - srcX[col], srcY[srcRow + 1] - srcY[srcRow]);
            p.dest = Rect(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
        }
    }
}

void Scale9Sprite::updateVertices() {
    Texture2D* texture = m_frame ? m_frame->getTexture() : nullptr;
    const std::uint8_t opacity = getOpacity();
    const Color3B& c = getColor();
    // When opacity modifies RGB, the colour is premultiplied: 200 at opacity 128 becomes 100,
    // rounded down.
    auto scaled = [opacity](std::uint8_t v) { return static_cast<std::uint8_t>(v * opacity / 255); };
    const Color4B color =
        m_opacityModifyRGB ? Color4B(scaled(c.r), scaled(c.g), scaled(c.b), opacity) : Color4B(c.r, c.g, c.b, opacity);
    // The colour is compared here, so a change of colour or opacity rebuilds the vertices without
    // anyone setting the dirty flag.
    if (!m_verticesDirty && color == m_verticesColor) return;
    m_verticesDirty = false;
    m_verticesColor = color;
    m_vertexCount = 0;
    if (!texture) return;

    // Texture space runs from the top left; a rotated frame lies turned a
    // quarter clockwise, so the image's x runs down the texture and its y
    // from right to left.
    const Rect& frame = m_frame->getRect();
    const bool rotated = m_frame->isRotated();
    const float scale = texture->getContentScale();
    const float wide = static_cast<float>(texture->getPixelsWide());
    const float high = static_cast<float>(texture->getPixelsHigh());
    // For a rotated frame at (100, 50) with size 40x20, the image's top left lands on (120, 50) in
    // the texture and its bottom right on (100, 90). The frame's size is that of the upright
    // image, which is why its height offsets the texture's x. The scale turns points into pixels
    // before dividing by the pixel size.
    auto texCoord = [&](float x, float y) {  // a point of the image, origin top left
        if (rotated)
            return Tex2F{(frame.origin.x + frame.size.height - y) * scale / wide, (frame.origin.y + x) * scale / high};
        return Tex2F{(frame.origin.x + x) * scale / wide, (frame.origin.y + y) * scale / high};
    };
    for (const Piece& p : m_pieces) {
        // Pieces without area are left out, such as a squeezed middle or a source column turned
        // negative by overlapping insets.
        if (p.dest.size.width <= 0.f || p.dest.size.height <= 0.f || p.source.size.width <= 0.f ||
            p.source.size.height <= 0.f)
            continue;
        V3F_C4B_T2F bl, br, tl, tr;
        bl.vertices = {p.dest.getMinX(), p.dest.getMinY(), 0};
        br.vertices = {p.dest.getMaxX(), p.dest.getMinY(), 0};
        tl.vertices = {p.dest.getMinX(), p.dest.getMaxY(), 0};
        tr.vertices = {p.dest.getMaxX(), p.dest.getMaxY(), 0};
        // Image y runs down and node y runs up, so the bottom corners take the source's largest y.
        bl.texCoords = texCoord(p.source.getMinX(), p.source.getMaxY());
        br.texCoords = texCoord(p.source.getMaxX(), p.source.getMaxY());
        tl.texCoords = texCoord(p.source.getMinX(), p.source.getMinY());
        tr.texCoords = texCoord(p.source.getMaxX(), p.source.getMinY());
        bl.colors = br.colors = tl.colors = tr.colors = color;
        // Two triangles share the edge from br to tl and wind the same way. Nine visible pieces
        // give 54 vertices.
        for (const V3F_C4B_T2F& v : {bl, br, tl, tl, br, tr}) m_vertices[m_vertexCount++] = v;
    }
}

const V3F_C4B_T2F* Scale9Sprite::getVertices() {
    // Both getters refresh first, so pointer and count match the current colour and layout. The
    // pointer leads into the sprite's own buffer, which the next rebuild overwrites.
    updateVertices();
    return m_vertices.data();
}

std::size_t Scale9Sprite::getVertexCount() {
    updateVertices();
    return m_vertexCount;
}

void Scale9Sprite::draw() {
    if (!m_frame || !m_frame->getTexture()) return;
    updateVertices();
    if (m_vertexCount > 0) {
        GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
        program->use();
        program->setUniformsForBuiltins();
        glBlendFunc(m_blendFunc.src, m_blendFunc.dst);
        glBindTexture(GL_TEXTURE_2D, m_frame->getTexture()->getName());
        glEnableVertexAttribArray(kVertexAttribPosition);
        glEnableVertexAttribArray(kVertexAttribColor);
        glEnableVertexAttribArray(kVertexAttribTexCoords);
        // Staged where the last draw pointed the attributes.
        V3F_C4B_T2F* v = stagedVertices(m_vertexCount);
        std::copy(m_vertices.begin(), m_vertices.begin() + static_cast<std::ptrdiff_t>(m_vertexCount), v);
        constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, false, kStride, &v->vertices);
        // The colour bytes are normalized, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, true, kStride, &v->colors);
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, false, kStride, &v->texCoords);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertexCount));
    }
    // The stamp is recorded even when no piece had any area to draw, but not when the frame or its
    // texture is absent.
    RenderTexture::recordDraw(this, getDisplayFrameName(), m_blendFunc);
}

}  // namespace engine
