#pragma once

#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "Data/DetailRecords.h"
#include "Data/ServerRecords.h"
#include "Widgets/IconBase.h"
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"

// The entry of the item list: a button showing an owned item's icon, name
// and required level, and for equipment "激活" with one star per quality
// point, lit for each strengthening bonus unlocked. Its pressed image is the
// highlighted look of the list's selected entry.
class SVItemCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "Pet_SelectBtn_Normal.png";
    static constexpr const char* kPressFrame = "Pet_SelectBtn_Press.png";
    static constexpr const char* kLitStarFrame = "BES_Light_Star.png";
    static constexpr const char* kDarkStarFrame = "BES_Dark_Star.png";

    // Null when the cell's images are not in the frame cache.
    static SVItemCell* create(const SItemInfoToClient& item, engine::Ref* target, engine::SEL_MenuHandler selector);
    using engine::MenuItemSprite::init;
    bool init(const SItemInfoToClient& item, engine::Ref* target, engine::SEL_MenuHandler selector);

    // The texts of the name label and of the second label.
    void setName(const std::string& text);
    void setProperties(const std::string& text);

    ItemIcon* getIcon() const { return m_pIcon; }
    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }
    coreframework::CFLabelStroke* getPropertiesLabel() const { return m_lblProperties; }
    coreframework::CFLabelStroke* getActiveLabel() const { return m_lblActive; }
    engine::Layer* getStarLayer() const { return m_lyrStars; }

private:
    ItemIcon* m_pIcon = nullptr;  // children, or none
    coreframework::CFLabelStroke* m_lblName = nullptr;
    coreframework::CFLabelStroke* m_lblProperties = nullptr;
    coreframework::CFLabelStroke* m_lblActive = nullptr;
    engine::Layer* m_lyrStars = nullptr;
};
