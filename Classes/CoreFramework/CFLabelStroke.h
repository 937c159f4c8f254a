#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/layout/Loaders.h"
#include "engine/ui/Label.h"
#include "engine/ui/RenderTexture.h"
#include "engine/ui/Sprite.h"

namespace coreframework {

// A text label with an outline: a TrueType label (its child) drawn over
// copies of itself stamped in the outline colour all around the text into a
// render texture (its child at z -1). Every setter that changes what is
// drawn redraws at once, so the outline always matches the text. The node
// itself draws nothing.
//
// The outline has a width in points (0 or less: none); with the gradient on,
// each stamp has the opacity gradient value / width. With auto size on, a
// text wider than the base dimensions' width is scaled down to fit it.
class CFLabelStroke : public engine::Sprite, public engine::LabelProtocol {
public:
    using TextAlignment = engine::TextAlignment;
    using VerticalTextAlignment = engine::VerticalTextAlignment;

    // Empty text, "Helvetica", size 12.
    static CFLabelStroke* create();
    static CFLabelStroke* node() { return create(); }
    static CFLabelStroke* create(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                                 VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize);
    // Top-aligned.
    static CFLabelStroke* create(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                                 const std::string& fontName, float fontSize);
    // No dimensions, centred.
    static CFLabelStroke* create(const std::string& text, const std::string& fontName, float fontSize);

    bool init() override;
    bool initWithString(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                        VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                        const std::string& fontName, float fontSize);
    // No dimensions, left and top aligned.
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    // Ignored while stroking is switched off.
    void setStroke(float width, const engine::Color3B& color);

    virtual bool getCanStroke() const { return m_bCanStroke; }
    // Stores only: it takes effect at the next setStroke.
    virtual void setCanStroke(bool canStroke) { m_bCanStroke = canStroke; }
    virtual float getLineWidth() const { return m_fLineWidth; }
    virtual const engine::Color3B& getLineColor() const { return m_tLineColor; }
    // The canvas of the outline, or nullptr while there is none.
    virtual engine::RenderTexture* getRenderTexture() const { return m_rtStroke; }
    virtual bool getEnableGradient() const { return m_bEnableGradient; }
    virtual std::uint8_t getGradientValue() const { return m_nGradientValue; }
    virtual bool getAutoSize() const { return m_bAutoSize; }
    virtual const engine::Size& getOrgDimensions() const { return m_tOrgDimensions; }
    void setEnableGradient(bool enable);
    void setGradientValue(std::uint8_t value);
    void setAutoSize(bool autoSize);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setHorizontalAlignment(TextAlignment alignment);
    void setVerticalAlignment(VerticalTextAlignment alignment);
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setFontSize(float size);
    float getFontSize() const;
    // Also the base dimensions that auto size fits into.
    void setDimensions(const engine::Size& dimensions);

    // The text itself.
    engine::LabelTTF* getLabel() const { return m_lblText.get(); }

    void setVisible(bool visible) override;
    // Opacity and colour are the text's; opacity redraws, colour does not.
    std::uint8_t getOpacity() const override;
    void setOpacity(std::uint8_t opacity) override;
    const engine::Color3B& getColor() const override;
    void setColor(const engine::Color3B& color) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;

    // The redraw.
    void updateTexture();

private:
    void removeStroke();

    engine::RefPtr<engine::LabelTTF> m_lblText;  // and a child
    bool m_bCanStroke = true;
    float m_fLineWidth = 0.f;
    engine::Color3B m_tLineColor{0, 0, 0};
    engine::RenderTexture* m_rtStroke = nullptr;  // a child, or none
    bool m_bEnableGradient = false;
    std::uint8_t m_nGradientValue = 255;
    bool m_bAutoSize = false;
    engine::Size m_tOrgDimensions;
};

// Builds "CFLabelStroke" nodes of layout files and applies their label
// properties; every other property is the sprite loader's.
class CFLabelStrokeLoader : public engine::SpriteLoader {
public:
    static constexpr const char* kClassName = "CFLabelStroke";
    LAYOUT_LOADER_FACTORY(CFLabelStrokeLoader, CFLabelStroke)

    // Registers a loader under "CFLabelStroke"; screens with such labels call
    // it before they read their file.
    static void registerWith(engine::NodeLoaderLibrary* library);

    void onHandleColor(engine::Node* node, engine::Node* parent, const std::string& name, const engine::Color3B& value,
                       engine::LayoutReader* reader) override;
    void onHandleByte(engine::Node* node, engine::Node* parent, const std::string& name, std::uint8_t value,
                      engine::LayoutReader* reader) override;
    void onHandleBlendFunc(engine::Node* node, engine::Node* parent, const std::string& name, unsigned int source,
                           unsigned int destination, engine::LayoutReader* reader) override;
    void onHandleFont(engine::Node* node, engine::Node* parent, const std::string& name, const std::string& value,
                      engine::LayoutReader* reader) override;
    void onHandleText(engine::Node* node, engine::Node* parent, const std::string& name, const std::string& value,
                      engine::LayoutReader* reader) override;
    void onHandleFloat(engine::Node* node, engine::Node* parent, const std::string& name, float value,
                       engine::LayoutReader* reader) override;
    void onHandleInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
                         engine::LayoutReader* reader) override;
    void onHandleSize(engine::Node* node, engine::Node* parent, const std::string& name, const engine::Size& value,
                      engine::LayoutReader* reader) override;
};

}  // namespace coreframework
