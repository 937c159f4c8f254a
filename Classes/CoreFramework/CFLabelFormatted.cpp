/*
 * Draws text whose colour changes at {r,g,b} codes, wrapped to a box when one is given. The
 * marked-up text is kept, and updateLabel() rebuilds everything from it: it makes one small label
 * per character, gathers these into line layers and leaves updateAlignment() to place the lines.
 * The setters store their value and rebuild at once, so each costs a full layout. With dimensions,
 * drawing is clipped to the box.
 */
#include "CoreFramework/CFLabelFormatted.h"

#include <algorithm>

#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/gl/GL.h"

using namespace engine;

namespace coreframework {

namespace {

std::uint8_t colourValue(const std::string& text) {
    // Clamped before narrowing, so a parsed 300 becomes 255 instead of wrapping to 44.
    const std::int64_t v = parseInt64(text);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

}  // namespace

CFLabelFormatted* CFLabelFormatted::create(const std::string& text, const Size& dimensions, TextAlignment hAlignment,
                                           VerticalTextAlignment vAlignment, const std::string& fontName,
                                           float fontSize) {
    return createAutoreleasedWith<CFLabelFormatted>([&](CFLabelFormatted* label) {
        return label->initWithFormattedString(text, dimensions, hAlignment, vAlignment, fontName, fontSize);
    });
}

CFLabelFormatted* CFLabelFormatted::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, Size(0, 0), TextAlignment::Center, VerticalTextAlignment::Center, fontName, fontSize);
}

// Made once here and afterwards only emptied and refilled, so updateLabel() can count on it.
CFLabelFormatted::CFLabelFormatted() : m_pLines(Array::create()) {}

bool CFLabelFormatted::initWithFormattedString(const std::string& text, const Size& dimensions,
                                               TextAlignment hAlignment, VerticalTextAlignment vAlignment,
                                               const std::string& fontName, float fontSize) {
    if (!Layer::init()) return false;
    m_strFormat = text;
    m_tDimensions = dimensions;
    m_eHAlignment = hAlignment;
    m_eVAlignment = vAlignment;
    m_strFontName = fontName;
    m_fFontSize = fontSize;
    // Has to come last, since the rebuild reads the text, font, box and alignments stored above.
    updateLabel();
    return true;
}

bool CFLabelFormatted::initWithFormattedString(const std::string& text, const std::string& fontName, float fontSize) {
    return initWithFormattedString(text, Size(0, 0), TextAlignment::Center, VerticalTextAlignment::Center, fontName,
                                   fontSize);
}

void CFLabelFormatted::setDimensions(const Size& dimensions) {
    m_tDimensions = dimensions;
    // A new width can move every line break, so the characters are laid out afresh.
    updateLabel();
}

void CFLabelFormatted::setHorizontalAlignment(TextAlignment alignment) {
    m_eHAlignment = alignment;
    updateLabel();
}

void CFLabelFormatted::setVerticalAlignment(VerticalTextAlignment alignment) {
    m_eVAlignment = alignment;
    updateLabel();
}

// Splits at the commas: "255,128,0" has them at 3 and 7 and yields 255, 128 and 0. Without exactly
// two commas the result is white, so an empty pair of braces switches back to white.
Color3B CFLabelFormatted::phaseColor3(const std::string& code) {
    if (std::count(code.begin(), code.end(), ',') != 2) return colors::white;
    const std::size_t first = code.find(',');
    const std::size_t second = code.find(',', first + 1);
    return Color3B(colourValue(code.substr(0, first)), colourValue(code.substr(first + 1, second - first - 1)),
                   colourValue(code.substr(second + 1)));
}

void CFLabelFormatted::startLine() {
    m_pCurrentLine = Layer::create();
    // createSingleLabel() grows this size with each character, so any starting size would be
    // counted into the line.
    m_pCurrentLine->setContentSize(Size(0, 0));
}

void CFLabelFormatted::updateLabel() {
    m_tPen = Point(0, 0);
    removeAllChildrenWithCleanup(true);
    // Old lines left in the array would be put back on the label by updateAlignment(), which walks
    // it.
    m_pLines->removeAllObjects();
    m_pCurrentLine.reset();

    Color3B colour = colors::white;
    const std::string& text = m_strFormat;
    for (std::size_t i = 0; i < text.size();) {
        // In "{255,0,0}Hi{}!" the first code makes H and i red and the empty one returns to white
        // for the exclamation mark. A colour holds until the next code, across line breaks too.
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i + 1);
            // A colour code that is never closed hides the rest of the text.
            if (close == std::string::npos) break;
            colour = phaseColor3(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (text[i] == '}') {
            ++i;  // a closing brace without its opening one is mark-up all the same
        } else {
            // Steps by whole UTF-8 characters, so a multi-byte one is not cut between two labels.
            const std::size_t n = utf8CharacterBytes(text, i);
            createSingleLabel(text.data() + i, n, colour);
            i += n;
        }
    }
    // Wrapping stores a line only when the next one starts, so the last is still open here. It
    // must be in the array before updateAlignment() sums the heights. Text without visible
    // characters has no line at all.
    if (m_pCurrentLine) {
        m_pLines->addObject(m_pCurrentLine.get());
        m_pCurrentLine.reset();
    }
    updateAlignment();

    // Without a box nothing wraps, so there is at most one line and the label takes its size, or 0
    // by 0 for no text.
    if (hasDimensions()) {
        setContentSize(m_tDimensions);
    } else {
        float widest = 0.f;
        float height = 0.f;
        for (Ref* r : *m_pLines) {
            const Size& s = static_cast<Layer*>(r)->getContentSize();
            widest = std::max(widest, s.width);
            height += s.height;
        }
        setContentSize(Size(widest, height));
    }
}

void CFLabelFormatted::createSingleLabel(const char* start, std::size_t length, const Color3B& colour) {
    if (length == 0) return;
    if (!m_pCurrentLine) startLine();
    LabelTTF* label = LabelTTF::create(std::string(start, length), m_strFontName, m_fFontSize);
    if (!label) return;
    // With the anchor at the lower left corner, the pen marks the character's left edge and a
    // line's characters share their bottom.
    label->setAnchorPoint(Point(0, 0));
    const Size size = label->getContentSize();
    // With a box 100 wide and the pen at 90, a character 15 wide would reach 105 and so opens a
    // new line at 0; one 10 wide ends exactly at 100 and stays.
    if (hasDimensions() && m_tPen.x + size.width > m_tDimensions.width) {
        m_tPen.x = 0;
        m_pLines->addObject(m_pCurrentLine.get());
        startLine();
    }
    label->setPosition(m_tPen);
    label->setColor(colour);
    m_pCurrentLine->addChild(label);
    m_tPen.x += size.width;
    const Size& line = m_pCurrentLine->getContentSize();
    // Widths add up while the height follows the tallest character; both are what
    // updateAlignment() later places the line by.
    m_pCurrentLine->setContentSize(Size(line.width + size.width, std::max(line.height, size.height)));
}

void CFLabelFormatted::updateAlignment() {
    float total = 0.f;
    // The whole height is needed before the first line is placed, because centre and bottom
    // alignment start from it.
    for (Ref* r : *m_pLines) total += static_cast<Layer*>(r)->getContentSize().height;
    float y = 0.f;
    bool first = true;
    for (Ref* r : *m_pLines) {
        auto* line = static_cast<Layer*>(r);
        line->removeFromParentAndCleanup(true);
        addChild(line);
        const Size& size = line->getContentSize();
        float x = 0.f;
        // In a box 200 wide, a line of 60 gets x = 70 when centred and 140 at the right; otherwise
        // x stays 0.
        if (m_eHAlignment == TextAlignment::Center) x = (m_tDimensions.width - size.width) / 2;
        if (m_eHAlignment == TextAlignment::Right) x = m_tDimensions.width - size.width;
        if (hasDimensions()) {
            if (first) {
                // The alignment picks y for the first line only, and each later line goes down by
                // its own height. In a box 100 high with two lines of 20, the first y is 80 for
                // top, 50 for centre and 20 for bottom, and the second is 20 lower.
                switch (m_eVAlignment) {
                    case VerticalTextAlignment::Top:
                        y = m_tDimensions.height - size.height;
                        break;
                    case VerticalTextAlignment::Center:
                        y = m_tDimensions.height / 2 + total / 2 - size.height;
                        break;
                    case VerticalTextAlignment::Bottom:
                        y = total - size.height;
                        break;
                }
            } else {
                y -= size.height;
            }
        }
        first = false;
        line->setPosition(Point(x, y));
    }
}

Point CFLabelFormatted::getPositionWorldPlace(const Node* node) const {
    Point p;
    // Adds up plain positions to the root, leaving out scale, rotation and anchors: a node at (10,
    // 5) in a root at (100, 50) gives (110, 55). A null node means this label.
    for (const Node* n = node ? node : this; n; n = n->getParent()) p = p + n->getPosition();
    return p;
}

Rect CFLabelFormatted::getClippingRectInFrame() const {
    // The box goes from label space to world space and then to frame pixels, the units the scissor
    // in visit() works in.
    const Rect world = nodeToWorldTransform().apply(Rect(0, 0, m_tDimensions.width, m_tDimensions.height));
    return pixelsCovering(Director::getInstance()->getOpenGLView()->designToFrame(world));
}

void CFLabelFormatted::visit() {
    if (!isVisible()) return;
    if (!hasDimensions()) return Layer::visit();
    // The clip lasts until this scope ends, so it has to be a named local that outlives the
    // drawing of the children below.
    ScissorScope clip(getClippingRectInFrame());
    Layer::visit();
}

}  // namespace coreframework
