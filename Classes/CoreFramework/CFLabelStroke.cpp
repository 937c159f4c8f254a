/*
 * Draws outlined text by using the text label itself as the stamp: the label is recoloured, moved
 * around in rings and visited into a render texture, then restored and laid over the result. The
 * label holds the text, font, alignment, colour and opacity, and the setters forward to it;
 * updateTexture rebuilds the canvas from the label and from the stored width, line colour,
 * gradient and auto size settings. initWithString must have made the label before the text, font
 * and alignment setters are called. The loader at the end routes layout properties to the same
 * setters.
 */
#include "CoreFramework/CFLabelStroke.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/gl/GL.h"

using namespace engine;

namespace coreframework {

namespace {
// Should divide 360 evenly, or the gap between the last stamp and the first differs from the
// others.
constexpr int kDirectionStep = 15;  // degrees: 24 directions
constexpr double kPi = 3.14159265358979323846;
}  // namespace

CFLabelStroke* CFLabelStroke::create() { return createAutoreleased<CFLabelStroke>(); }

CFLabelStroke* CFLabelStroke::create(const std::string& text, const Size& dimensions, TextAlignment hAlignment,
                                     VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize) {
    return createAutoreleasedWith<CFLabelStroke>([&](CFLabelStroke* label) {
        return label->initWithString(text, dimensions, hAlignment, vAlignment, fontName, fontSize);
    });
}

CFLabelStroke* CFLabelStroke::create(const std::string& text, const Size& dimensions, TextAlignment hAlignment,
                                     const std::string& fontName, float fontSize) {
    return create(text, dimensions, hAlignment, VerticalTextAlignment::Top, fontName, fontSize);
}

CFLabelStroke* CFLabelStroke::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, Size(), TextAlignment::Center, VerticalTextAlignment::Top, fontName, fontSize);
}

// Goes through the full initWithString, so a label without text still has its text child and the
// setters have something to forward to.
bool CFLabelStroke::init() { return initWithString("", LabelTTF::kDefaultFontName, 12.f); }

bool CFLabelStroke::initWithString(const std::string& text, const Size& dimensions, TextAlignment hAlignment,
                                   VerticalTextAlignment vAlignment, const std::string& fontName, float fontSize) {
    if (!Sprite::init()) return false;
    LabelTTF* label = LabelTTF::create(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    // The former label is removed only once the new one exists, so a failed call keeps the old
    // text, and a second call swaps the child instead of stacking two.
    if (!label) return false;
    if (m_lblText) m_lblText->removeFromParent();
    m_lblText = label;
    m_tOrgDimensions = label->getDimensions();
    addChild(label);
    updateTexture();
    return true;
}

bool CFLabelStroke::initWithString(const std::string& text, const Size& dimensions, TextAlignment hAlignment,
                                   const std::string& fontName, float fontSize) {
    return initWithString(text, dimensions, hAlignment, VerticalTextAlignment::Top, fontName, fontSize);
}

bool CFLabelStroke::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    return initWithString(text, Size(), TextAlignment::Left, VerticalTextAlignment::Top, fontName, fontSize);
}

void CFLabelStroke::setStroke(float width, const Color3B& color) {
    // A refused call also keeps the former width and colour, so an outline already drawn stays as
    // it is.
    if (!m_bCanStroke) return;
    m_fLineWidth = width;
    m_tLineColor = color;
    updateTexture();
}

void CFLabelStroke::setEnableGradient(bool enable) {
    m_bEnableGradient = enable;
    updateTexture();
}

void CFLabelStroke::setGradientValue(std::uint8_t value) {
    m_nGradientValue = value;
    updateTexture();
}

void CFLabelStroke::setAutoSize(bool autoSize) {
    m_bAutoSize = autoSize;
    updateTexture();
}

void CFLabelStroke::setString(const std::string& text) {
    m_lblText->setString(text);
    updateTexture();
}

const std::string& CFLabelStroke::getString() const { return m_lblText->getString(); }

void CFLabelStroke::setHorizontalAlignment(TextAlignment alignment) {
    m_lblText->setHorizontalAlignment(alignment);
    updateTexture();
}

void CFLabelStroke::setVerticalAlignment(VerticalTextAlignment alignment) {
    m_lblText->setVerticalAlignment(alignment);
    updateTexture();
}

void CFLabelStroke::setFontName(const std::string& fontName) {
    m_lblText->setFontName(fontName);
    updateTexture();
}

const std::string& CFLabelStroke::getFontName() const { return m_lblText->getFontName(); }

void CFLabelStroke::setFontSize(float size) {
    m_lblText->setFontSize(size);
    updateTexture();
}

float CFLabelStroke::getFontSize() const { return m_lblText->getFontSize(); }

void CFLabelStroke::setDimensions(const Size& dimensions) {
    m_tOrgDimensions = dimensions;
    m_lblText->setDimensions(dimensions);
    updateTexture();
}

void CFLabelStroke::setVisible(bool visible) {
    Sprite::setVisible(visible);
    m_lblText->setVisible(visible);
    // The canvas exists only while there is an outline; one made later copies the visible flag in
    // updateTexture.
    if (m_rtStroke) m_rtStroke->setVisible(visible);
    updateTexture();
}

// Until initWithString has made the label, the opacity and colour methods fall back to the
// sprite's own values. A value set that early is not handed on to the label.
std::uint8_t CFLabelStroke::getOpacity() const { return m_lblText ? m_lblText->getOpacity() : Sprite::getOpacity(); }

void CFLabelStroke::setOpacity(std::uint8_t opacity) {
    if (!m_lblText) return Sprite::setOpacity(opacity);
    m_lblText->setOpacity(opacity);
    // With the gradient off the stamps are drawn at the label's opacity, so the old outline would
    // keep the former one.
    updateTexture();
}

const Color3B& CFLabelStroke::getColor() const { return m_lblText ? m_lblText->getColor() : Sprite::getColor(); }

void CFLabelStroke::setColor(const Color3B& color) {
    if (!m_lblText) return Sprite::setColor(color);
    // No redraw is needed: the stamps use m_tLineColor, and updateTexture puts the text's own
    // colour back after stamping.
    m_lblText->setColor(color);
}

void CFLabelStroke::setOpacityModifyRGB(bool modify) {
    if (!m_lblText) return Sprite::setOpacityModifyRGB(modify);
    m_lblText->setOpacityModifyRGB(modify);
}

bool CFLabelStroke::isOpacityModifyRGB() const {
    return m_lblText ? m_lblText->isOpacityModifyRGB() : Sprite::isOpacityModifyRGB();
}

// The child list owns the canvas and m_rtStroke is a plain pointer, so it is cleared together with
// the removal; otherwise the next redraw would use a canvas that may be gone.
void CFLabelStroke::removeStroke() {
    if (!m_rtStroke) return;
    m_rtStroke->removeFromParentAndCleanup(true);
    m_rtStroke = nullptr;
}

void CFLabelStroke::updateTexture() {
    // Settings made before the label exists are only stored; initWithString redraws at its end and
    // picks them up.
    if (!m_lblText) return;
    LabelTTF* label = m_lblText.get();
    const float w = m_fLineWidth;
    if (w <= 0) {
        // No outline: the text alone, at the node's origin.
        removeStroke();
        setContentSize(label->getContentSize());
        label->setAnchorPoint(Point(0, 0));
        label->setPosition(Point(0, 0));
        return;
    }

    // Shrink a text wider than the base width; a text that fits is shown at full size again.
    float scale = 1.f;
    // Starts from the base dimensions, not the label's current ones, which an earlier redraw may
    // have widened. Measured against a widened 200 instead of a base of 100, a text 190 wide would
    // seem to fit and lose its scaling.
    Size dimensions = m_tOrgDimensions;
    const float baseWidth = m_tOrgDimensions.width;
    if (m_bAutoSize && baseWidth > 0) {
        // A throwaway label without dimensions gives the width the text takes when nothing
        // constrains it.
        const LabelTTF* measure = LabelTTF::create(label->getString(), label->getFontName(), label->getFontSize());
        const float natural = measure ? measure->getContentSize().width : 0.f;
        if (natural > baseWidth) {
            // Half a font size is added as slack. Base width 100, natural width 190 and font size
            // 20 give 100 / 200 = 0.5; the label then gets a width of 100 / 0.5 = 200, which comes
            // to 100 again once scaled.
            scale = baseWidth / (natural + label->getFontSize() / 2);
            dimensions = Size(baseWidth / scale, m_tOrgDimensions.height);
        }
    }
    label->setScale(scale);
    label->setDimensions(dimensions);

    // An outline of nothing: a former outline must not stay behind.
    Texture2D* texture = label->getTexture();
    if (!texture) return removeStroke();
    const Size textureSize = texture->getContentSize();
    const Point anchor = label->getAnchorPoint();
    // A margin of w on every side makes room for the stamps: a 100 by 20 texture with w = 2 needs
    // a 104 by 24 canvas. The cast drops fractions, so the size test below compares whole numbers.
    const int canvasW = static_cast<int>(textureSize.width + 2 * w);
    const int canvasH = static_cast<int>(textureSize.height + 2 * w);
    if (canvasW <= 0 || canvasH <= 0) return removeStroke();

    // Only a changed size costs a new canvas. One that still fits is wiped to transparent, since
    // stamps of the former text would otherwise show among the new ones.
    if (m_rtStroke && (m_rtStroke->getWidth() != canvasW || m_rtStroke->getHeight() != canvasH)) removeStroke();
    if (m_rtStroke) {
        m_rtStroke->clear(0, 0, 0, 0);
    } else {
        m_rtStroke = RenderTexture::create(canvasW, canvasH);
        // This exit comes before the label is altered, so there is nothing to restore.
        if (!m_rtStroke) return;
        m_rtStroke->setContentSize(Size(static_cast<float>(canvasW), static_cast<float>(canvasH)));
        m_rtStroke->setVisible(isVisible());
        addChild(m_rtStroke, -1);
    }

    // What the stamping changes on the label is saved here and put back after end(). A return in
    // between would leave the visible text in the outline colour with additive blending.
    const Point position = label->getPosition();
    const Color3B color = label->getColor();
    const BlendFunc blend = label->getBlendFunc();
    const std::uint8_t opacity = label->getOpacity();
    label->setColor(m_tLineColor);
    label->setBlendFunc(kBlendFuncAdditive);

    // Where the label's anchor must go for its texture to sit in the middle of the canvas. The sum
    // comes to w + size * anchor: for a texture 100 wide with w = 2, anchor 0 gives 2 and anchor
    // 0.5 gives 52.
    const Point centre(textureSize.width / 2 + w + textureSize.width * (anchor.x - 0.5f),
                       textureSize.height / 2 + w + textureSize.height * (anchor.y - 0.5f));
    // More than 255 would wrap for widths below 1.
    const std::uint8_t stampOpacity = static_cast<std::uint8_t>(std::min(255.f, std::floor(m_nGradientValue / w)));
    m_rtStroke->begin();
    for (int degrees = 0; degrees < 360; degrees += kDirectionStep) {
        const double a = degrees * kPi / 180.0;
        // One stamp per whole step of radius, so a wide outline is filled from the text outwards
        // and not just ringed at its edge. w = 2 uses radii 1 and 2, which makes 48 draws over the
        // 24 directions; the cost of a redraw grows with the width.
        for (int r = 0; static_cast<float>(r) < w; ++r) {
            const float radius = static_cast<float>(r + 1);
            label->setPosition(
                centre + Point(radius * static_cast<float>(std::sin(a)), radius * static_cast<float>(std::cos(a))));
            if (m_bEnableGradient) label->setOpacity(stampOpacity);
            label->visit();
        }
    }
    m_rtStroke->end();

    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setColor(color);
    label->setBlendFunc(blend);
    label->setOpacity(opacity);

    setContentSize(Size(static_cast<float>(canvasW), static_cast<float>(canvasH)));
    // The halves are integer divisions, so a canvas 105 wide is placed at the whole coordinate 52.
    m_rtStroke->setPosition(Point(static_cast<float>(canvasW / 2), static_cast<float>(canvasH / 2)));
    label->setAnchorPoint(Point(0, 0));
    // With the anchor at (0, 0) this is the point the stamps were centred on, so the text lies in
    // the middle of its outline.
    label->setPosition(Point(w, w));
}

// The loader.

void CFLabelStrokeLoader::registerWith(NodeLoaderLibrary* library) {
    if (library) library->registerLoader(kClassName, loader());
}

// The handlers share one pattern: unless both the node's type and the property name match, the
// sprite loader gets the call unchanged. A null node fails the cast and takes that path too.
void CFLabelStrokeLoader::onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                                        LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "color") return SpriteLoader::onHandleColor(node, parent, name, value, reader);
    label->setColor(value);
}

void CFLabelStrokeLoader::onHandleByte(Node* node, Node* parent, const std::string& name, std::uint8_t value,
                                       LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "opacity") return SpriteLoader::onHandleByte(node, parent, name, value, reader);
    label->setOpacity(value);
}

void CFLabelStrokeLoader::onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                                            unsigned int destination, LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "blendFunc")
        return SpriteLoader::onHandleBlendFunc(node, parent, name, source, destination, reader);
    label->setBlendFunc(BlendFunc{source, destination});
}

void CFLabelStrokeLoader::onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                                       LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "fontName") return SpriteLoader::onHandleFont(node, parent, name, value, reader);
    label->setFontName(value);
}

void CFLabelStrokeLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                       LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "string") return SpriteLoader::onHandleText(node, parent, name, value, reader);
    // The setter redraws at once, but while the width is still its default 0 updateTexture takes
    // the short path and makes no canvas.
    label->setString(value);
}

void CFLabelStrokeLoader::onHandleFloat(Node* node, Node* parent, const std::string& name, float value,
                                        LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "fontSize") return SpriteLoader::onHandleFloat(node, parent, name, value, reader);
    label->setFontSize(value);
}

void CFLabelStrokeLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                                          LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    const bool horizontal = name == "horizontalAlignment";
    if (!label || (!horizontal && name != "verticalAlignment"))
        return SpriteLoader::onHandleInteger(node, parent, name, value, reader);
    // Checked before the cast, so a number outside 0 to 2 does not become an alignment. It is
    // logged and dropped, the label keeps its former alignment, and the sprite loader is not
    // asked.
    if (value < 0 || value > 2) {
        log("layout: %s has no %s %d", node->getClassName().c_str(), name.c_str(), value);
        return;
    }
    if (horizontal) {
        label->setHorizontalAlignment(static_cast<TextAlignment>(value));
    } else {
        label->setVerticalAlignment(static_cast<VerticalTextAlignment>(value));
    }
}

void CFLabelStrokeLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                       LayoutReader* reader) {
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label || name != "dimensions") return SpriteLoader::onHandleSize(node, parent, name, value, reader);
    label->setDimensions(value);
}

}  // namespace coreframework
