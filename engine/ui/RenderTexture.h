#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/gl/GL.h"
#include "engine/ui/Sprite.h"

namespace engine {

// One draw that went into a render texture: what was drawn, where and how.
struct DrawStamp {
    const Node* node = nullptr;  // identity only: not retained, may be gone
    std::string className;
    Point position;       // the node's own position (its place on the canvas for the node visited)
    Point worldPosition;  // its anchor point in world space
    float scaleX = 1.f;
    float scaleY = 1.f;
    Size contentSize;
    Color3B color;
    std::uint8_t opacity = 255;
    BlendFunc blendFunc;
    std::string text;       // a label's text
    std::string frameName;  // a sprite's frame or image name
};

// An offscreen canvas. Between begin() and end() everything drawn (nodes
// visited by the caller) goes into it; headless the canvas keeps a stamp of
// each draw. It is a node whose child sprite shows the canvas, centred on
// the render texture's position.
class RenderTexture : public Node {
public:
    // Size in points; nullptr for a zero size.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);
    ~RenderTexture() override;

    void begin();
    // begin() after clear(r, g, b, a).
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Empties the canvas: the stamps are gone.
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return m_drawing; }

    Sprite* getSprite() const { return m_sprite.get(); }
    // What was drawn since the last clear, in order.
    const std::vector<DrawStamp>& getStamps() const { return m_stamps; }
    std::size_t getClearCount() const { return m_clears; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    // The canvas being drawn into (the last begun), or nullptr.
    static RenderTexture* current();
    // Adds a stamp of `node` to the current canvas; drawing nodes call it
    // once per draw. A label's text is taken from it.
    static void recordDraw(const Node* node, const std::string& frameName, const BlendFunc& blendFunc);

private:
    int m_width = 0;
    int m_height = 0;
    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite;
    std::vector<DrawStamp> m_stamps;
    std::size_t m_clears = 0;
    bool m_drawing = false;
};

}  // namespace engine
