#pragma once

// What the three trading-house pages write the same way: the lines of a
// good (its name in its quality's colour, "种族: ...", "价格: ...仙石", an
// aptitude graded by its maximum) and the small steps on optional members.

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"

namespace tradelabels {

// Each does nothing for a member the layout lacks.
void setText(engine::LabelTTF* label, const std::string& text);
void setColouredText(engine::LabelTTF* label, const std::string& text, const engine::Color3B& colour);
void setShown(engine::Node* node, bool shown);
void clearHolder(engine::Node* holder);

engine::Color3B qualityColor(std::uint32_t quality);
// "种族: " and the series' name.
std::string seriesLine(std::uint32_t series);
// "价格: " and the stones.
std::string priceLine(std::uint32_t price);
// "grade(value/maximum)" in the colour of the maximum's grade: the grade
// follows the maximum, not the value.
void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum);

}  // namespace tradelabels
