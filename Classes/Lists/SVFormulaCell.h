#pragma once

#include "CoreFramework/CFLabelStroke.h"
#include "Data/ConfigRecordsItems.h"
#include "engine/ui/Sprite.h"

// The entry of the refining-formula list: a picture (not a button) with the
// formula's name and the two pets it needs side by side around a plus sign.
// The list puts a use button beside it.
class SVFormulaCell : public engine::Sprite {
public:
    static constexpr const char* kBackgroundFrame = "OFS_Select_BG.png";
    static constexpr const char* kPlusFrame = "OFS_imgAdd.png";
    static constexpr const char* kPetFrame = "Com_Open_Commodity.png";

    // Null when the background is not in the frame cache.
    static SVFormulaCell* create(const GLOBAL_FOMULA_INFO& formula);
    using Sprite::init;
    bool init(const GLOBAL_FOMULA_INFO& formula);

    engine::Sprite* getLeftFrame() const { return m_spLeftFrame; }
    engine::Sprite* getRightFrame() const { return m_spRightFrame; }
    // A pet type missing from the table, or its picture, leaves its frame empty.
    engine::Sprite* getLeftPet() const { return m_spLeftPet; }
    engine::Sprite* getRightPet() const { return m_spRightPet; }
    engine::Sprite* getPlus() const { return m_spPlus; }
    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }

private:
    // The frame at x and the picture of that pet type inside it.
    engine::Sprite* addPetFrame(float x, std::uint32_t npcType, engine::Sprite*& picture);

    engine::Sprite* m_spLeftFrame = nullptr;  // children, or none
    engine::Sprite* m_spRightFrame = nullptr;
    engine::Sprite* m_spLeftPet = nullptr;  // children of the frames
    engine::Sprite* m_spRightPet = nullptr;
    engine::Sprite* m_spPlus = nullptr;
    coreframework::CFLabelStroke* m_lblName = nullptr;
};
