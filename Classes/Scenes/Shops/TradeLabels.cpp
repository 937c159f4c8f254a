/*
 * Writes the text and colours of a trading-house good onto labels and holders that may be null.
 * The label and holder helpers return quietly on null, so callers pass optional members straight
 * in, while the rest turn 32-bit record fields into arguments for GlobalData's lookups and into
 * text.
 */
#include "Scenes/Shops/TradeLabels.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "engine/base/String.h"

namespace tradelabels {

void setText(engine::LabelTTF* label, const std::string& text) {
    if (label) label->setString(text);
}

void setColouredText(engine::LabelTTF* label, const std::string& text, const engine::Color3B& colour) {
    if (!label) return;
    label->setString(text);
    label->setColor(colour);
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

void clearHolder(engine::Node* holder) {
    if (holder) holder->removeAllChildrenWithCleanup(true);
}

// Clamped before the cast, since narrowing alone would wrap: 65541 would be looked up as quality
// 5, not as 65535.
engine::Color3B qualityColor(std::uint32_t quality) {
    return GlobalData::getQualityColor(static_cast<std::uint16_t>(std::min<std::uint32_t>(quality, 0xffff)));
}

std::string seriesLine(std::uint32_t series) {
    return engine::formatString("种族: %s", GlobalData::getSeriesName(static_cast<GLOBAL_NPC_SERIES>(series)).c_str());
}

std::string priceLine(std::uint32_t price) { return engine::formatString("价格: %u仙石", price); }

void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum) {
    if (!label) return;
    // Only the lookup uses the clamped maximum; the text prints the full one, so 70000 is graded
    // as 65535 but still shown as 70000.
    const GLOBAL_ABILITY_STYLE style =
        GlobalData::getAbilityExStyle(static_cast<std::uint16_t>(std::min<std::uint32_t>(maximum, 0xffff)));
    setColouredText(label, engine::formatString("%s(%u/%u)", style.text, unsigned{value}, maximum), style.color);
}

}  // namespace tradelabels
