#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"

namespace engine {

// A node showing a rectangle of a texture. Made from an image file, a
// sprite frame (by name from the frame cache) or a texture; a sprite whose
// image or frame is missing is not made (create returns nullptr). An empty
// sprite (create()) draws nothing and serves as a container.
//
// Its content size is the frame's original size; anchor (0.5, 0.5).
// Drawing uses the sprite's shader program (the standard textured one unless
// set), its blend function and its texture; subclasses may override draw()
// and call drawQuad() for the standard steps.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;
    bool init() override;
    // Rectangles in points of the texture; without one, the whole texture.
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);

    // Texture and rectangle.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // Also sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Where the trimmed rectangle sits inside the content box (flips applied).
    const Point& getOffsetPosition() const { return m_offsetPosition; }

    // Frames.
    virtual void setDisplayFrame(SpriteFrame* frame);
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame shown now (nullptr for an empty sprite).
    SpriteFrame* displayFrame() const { return m_frame.get(); }
    // The frame's cache name or the image file; "" when neither.
    const std::string& getDisplayFrameName() const;

    // Mirroring does not change the content size or the anchor.
    virtual void setFlipX(bool flip);
    virtual void setFlipY(bool flip);
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    // Colour and opacity as they reach the vertices: with opacity-modify-RGB
    // (the default for premultiplied textures) the colour is scaled by the opacity.
    virtual void setOpacityModifyRGB(bool modify) {
        m_opacityModifyRGB = modify;
        m_opacityModifyRGBSet = true;
    }
    virtual bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }
    Color4B getQuadColor() const;
    // The four vertices as drawn: positions in the node's space, the quad
    // colour, texture coordinates of the rectangle (flips and rotation applied).
    V3F_C4B_T2F_Quad getQuad() const;

    // A blend function set here stays when the texture changes; otherwise
    // it follows the texture (premultiplied or straight alpha).
    virtual void setBlendFunc(const BlendFunc& blend) {
        m_blendFunc = blend;
        m_blendFuncSet = true;
    }
    virtual const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    virtual void setShaderProgram(GLProgram* program) { m_shaderProgram = program; }
    virtual GLProgram* getShaderProgram() const { return m_shaderProgram.get(); }

    void draw() override;

protected:
    // The standard drawing of the texture's quad: program and its built-in
    // uniforms, blend function, texture, the three vertex attributes pointed
    // at the quad, four vertices as a strip; and a stamp into the render
    // texture being drawn into, if any. Nothing without a texture.
    void drawQuad();
    void updateBlendFunc();
    void updateOffsetPosition();

    RefPtr<Texture2D> m_texture;
    RefPtr<SpriteFrame> m_frame;
    Rect m_rect;
    bool m_rectRotated = false;
    Point m_unflippedOffsetFromCenter;
    Point m_offsetPosition;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_opacityModifyRGB = true;
    bool m_opacityModifyRGBSet = false;
    BlendFunc m_blendFunc;
    bool m_blendFuncSet = false;
    RefPtr<GLProgram> m_shaderProgram;
};

}  // namespace engine
