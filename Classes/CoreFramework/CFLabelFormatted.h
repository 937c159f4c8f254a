#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"

namespace coreframework {

// A text with inline colour changes, wrapped into lines within its
// dimensions and clipped to them. The mark-up {r,g,b} (three decimal numbers)
// switches the colour of everything after it; the text starts white. Each
// character becomes a TrueType label of its own, so a line can break between
// any two characters, as Chinese text needs. Dimensions of (0, 0) mean no
// wrapping and no clipping.
class CFLabelFormatted : public engine::Layer {
public:
    using TextAlignment = engine::TextAlignment;
    using VerticalTextAlignment = engine::VerticalTextAlignment;

    static CFLabelFormatted* create(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                                    VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize);
    // No dimensions, centred both ways.
    static CFLabelFormatted* create(const std::string& text, const std::string& fontName, float fontSize);

    CFLabelFormatted();
    bool initWithFormattedString(const std::string& text, const engine::Size& dimensions, TextAlignment hAlignment,
                                 VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize);
    bool initWithFormattedString(const std::string& text, const std::string& fontName, float fontSize);

    void setDimensions(const engine::Size& dimensions);
    void setHorizontalAlignment(TextAlignment alignment);
    void setVerticalAlignment(VerticalTextAlignment alignment);

    virtual const std::string& getFormatString() const { return m_strFormat; }
    virtual const engine::Size& getDimensions() const { return m_tDimensions; }
    virtual TextAlignment getHorizionalAlignment() const { return m_eHAlignment; }
    virtual VerticalTextAlignment getVerticalAlignment() const { return m_eVAlignment; }
    virtual const std::string& getFontName() const { return m_strFontName; }
    virtual float getFontSize() const { return m_fFontSize; }

    // Builds the lines from the format string again.
    virtual void updateLabel();

    // The line layers, top first; each holds one label per character.
    engine::Array* getLines() const { return m_pLines.get(); }

    // The colour of a code "r,g,b" (each clamped to 0..255); white
    // unless it has exactly two commas.
    static engine::Color3B phaseColor3(const std::string& code);

    // The position of `node` (this label by default) plus those of all its
    // ancestors; scales and anchors are not applied.
    engine::Point getPositionWorldPlace(const engine::Node* node = nullptr) const;
    // The scissor box of the clipping in frame pixels: the dimensions through
    // the node-to-world transform and the view's scale and letterbox offset.
    engine::Rect getClippingRectInFrame() const;

    void visit() override;

protected:
    // Places one character (`length` bytes at `start`) in `colour`.
    void createSingleLabel(const char* start, std::size_t length, const engine::Color3B& colour);
    void updateAlignment();

private:
    bool hasDimensions() const { return !(m_tDimensions == engine::Size(0, 0)); }
    void startLine();

    engine::Point m_tPen;
    engine::RefPtr<engine::Array> m_pLines;
    engine::RefPtr<engine::Layer> m_pCurrentLine;  // or none
    std::string m_strFormat;
    engine::Size m_tDimensions;
    TextAlignment m_eHAlignment = TextAlignment::Center;
    VerticalTextAlignment m_eVAlignment = VerticalTextAlignment::Center;
    std::string m_strFontName;
    float m_fFontSize = 12.f;
};

}  // namespace coreframework
