/*
 * Keeps offscreen canvases that can be nested and logs what is drawn into them. begin() puts a
 * canvas on a stack shared by all render textures and end() takes it off; the top entry is the
 * current canvas. Drawing nodes call recordDraw(), which appends a stamp to that canvas alone, so
 * an outer canvas gets nothing while an inner one is open.
 */
#include "engine/ui/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/Label.h"

namespace engine {

namespace {
// Canvases between begin and end, innermost last; not retained (a canvas
// leaves the stack when it ends or dies).
std::vector<RenderTexture*>& drawingStack() {
    static std::vector<RenderTexture*> stack;
    return stack;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleasedWith<RenderTexture>(
        [&](RenderTexture* rt) { return rt->initWithWidthAndHeight(width, height); });
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Points become whole pixels, rounded up and at least 1: 101 points at scale 1.5 are 151.5, so
    // 152 pixels.
    auto pixels = [scale](int points) {
        return static_cast<unsigned int>(std::max(1.f, std::ceil(static_cast<float>(points) * scale)));
    };
    m_texture = Texture2D::createWithSize(pixels(width), pixels(height));
    m_sprite = Sprite::createWithTexture(m_texture.get());
    if (!m_texture || !m_sprite) return false;
    addChild(m_sprite.get());
    return true;
}

RenderTexture::~RenderTexture() {
    // A canvas destroyed before its end() must leave the stack, or current() would return a
    // dangling pointer.
    auto& stack = drawingStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void RenderTexture::begin() {
    // A repeated begin() is ignored, which keeps each canvas on the stack at most once.
    if (m_drawing) return;
    m_drawing = true;
    drawingStack().push_back(this);
    GLRecorder::shared().record("bindFramebuffer", {static_cast<float>(m_texture->getName())});
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // On a canvas already drawing, this still drops the stamps while begin() does nothing.
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    if (!m_drawing) return;
    m_drawing = false;
    auto& stack = drawingStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    // Binding returns to the innermost canvas still open, or to 0, the default framebuffer. With A
    // begun and then B, ending B rebinds A, and ending A then binds 0.
    const float outer = stack.empty() ? 0.f : static_cast<float>(stack.back()->m_texture->getName());
    GLRecorder::shared().record("bindFramebuffer", {outer});
}

void RenderTexture::clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    m_stamps.clear();
    ++m_clears;
}

RenderTexture* RenderTexture::current() {
    auto& stack = drawingStack();
    return stack.empty() ? nullptr : stack.back();
}

void RenderTexture::recordDraw(const Node* node, const std::string& frameName, const BlendFunc& blendFunc) {
    RenderTexture* canvas = current();
    // Draws made outside any begin() and end() pair leave no stamp.
    if (!canvas || !node) return;
    DrawStamp stamp;
    stamp.node = node;
    stamp.className = node->getClassName();
    stamp.position = node->getPosition();
    stamp.worldPosition = node->convertToWorldSpace(node->getAnchorPointInPoints());
    stamp.scaleX = node->getScaleX();
    stamp.scaleY = node->getScaleY();
    stamp.contentSize = node->getContentSize();
    stamp.color = node->getColor();
    stamp.opacity = node->getOpacity();
    stamp.blendFunc = blendFunc;
    stamp.frameName = frameName;
    if (auto* label = dynamic_cast<const LabelProtocol*>(node)) stamp.text = label->getString();
    canvas->m_stamps.push_back(std::move(stamp));
}

}  // namespace engine
