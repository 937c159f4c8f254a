#pragma once

#include <array>
#include <string>

#include "engine/core/Node.h"
#include "engine/gl/GL.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

// A nine-patch sprite: an image cut into a 3 x 3 grid by its cap insets;
// the corners keep their size, the edges stretch along one axis and the
// centre along both, so the image fills any content size. The cap insets
// give the centre cell in points of the image, origin at its top left
// (Rect() means the middle third each way). A content size smaller than the
// borders squeezes the borders in proportion and leaves no centre.
//
// Made from an image file or a sprite frame; nullptr when it is missing.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    Scale9Sprite();
    bool init() override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // A new nine-patch of the same image with other insets.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // The content size; the pieces are laid out again.
    void setContentSize(const Size& size) override;
    virtual void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    // The image's size.
    const Size& getOriginalSize() const { return m_originalSize; }

    virtual void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return m_insetLeft; }
    float getInsetTop() const { return m_insetTop; }
    float getInsetRight() const { return m_insetRight; }
    float getInsetBottom() const { return m_insetBottom; }

    // Another image, keeping the insets and the content size.
    virtual void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    const std::string& getDisplayFrameName() const;

    virtual void setOpacityModifyRGB(bool modify) { m_opacityModifyRGB = modify; }
    virtual bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }
    virtual void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    virtual const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // The cells, left to right then bottom to top: where each part of the
    // image (`source`, in points of the image, origin top left) lands in
    // the node (`dest`, origin bottom left).
    struct Piece {
        Rect source;
        Rect dest;
    };
    const std::array<Piece, 9>& getPieces() const { return m_pieces; }

    // The triangles drawn: two a piece of some size, three vertices each,
    // positions in the node, texture coordinates of the piece's part of the
    // frame (its rotation applied), the node's colour and opacity.
    const V3F_C4B_T2F* getVertices();
    std::size_t getVertexCount();

    // All pieces in one draw: the program, blend function, texture and
    // attributes once, then the triangles.
    void draw() override;

protected:
    // The cap insets from the four border widths.
    void setInsets(float left, float top, float right, float bottom);
    void updateInsets();
    void layoutPieces();
    // The vertices again when the layout or the colour changed.
    void updateVertices();

    RefPtr<SpriteFrame> m_frame;
    Size m_originalSize;
    Size m_preferredSize;
    Rect m_capInsets;
    float m_insetLeft = 0.f;
    float m_insetTop = 0.f;
    float m_insetRight = 0.f;
    float m_insetBottom = 0.f;
    bool m_opacityModifyRGB = true;
    BlendFunc m_blendFunc;
    std::array<Piece, 9> m_pieces{};
    std::array<V3F_C4B_T2F, 9 * 6> m_vertices{};
    static_assert(9 * 6 <= kMaxStagedVertices, "a nine-patch's triangles fit the staged vertices");
    std::size_t m_vertexCount = 0;
    Color4B m_verticesColor;
    bool m_verticesDirty = true;
};

}  // namespace engine
