#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "Widgets/IconBase.h"
#include "engine/ui/Menu.h"

// The entry of the pet list: a button showing a pet's icon, name and level.
// Screens that list stages with the pet list rewrite all three.
class SVPetCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "Pet_SelectBtn_Normal.png";
    static constexpr const char* kPressFrame = "Pet_SelectBtn_Press.png";

    // An empty icon path leaves the cell without an icon; level 0 leaves the
    // level label empty. Null when the cell's images are not in the frame cache.
    static SVPetCell* create(const std::string& iconPath, const std::string& name, unsigned int level,
                             unsigned short quality, engine::Ref* target, engine::SEL_MenuHandler selector);
    using engine::MenuItemSprite::init;
    bool init(const std::string& iconPath, const std::string& name, unsigned int level, unsigned short quality,
              engine::Ref* target, engine::SEL_MenuHandler selector);

    void setName(const std::string& text);
    // Replaces the icon with one of that picture.
    void setIcon(const std::string& iconPath);
    // "LV %u", level 0 included.
    void setLevel(std::uint16_t level);

    NPCIcon* getIcon() const { return m_pIcon; }
    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }
    coreframework::CFLabelStroke* getLevelLabel() const { return m_lblLevel; }

private:
    NPCIcon* m_pIcon = nullptr;  // children, or none
    coreframework::CFLabelStroke* m_lblName = nullptr;
    coreframework::CFLabelStroke* m_lblLevel = nullptr;
};
