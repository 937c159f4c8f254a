/*
 * Lays out one formula row around the middle of its background: the plus sign at the centre, a pet
 * frame on either side and the name at the left. The background and the name label are required;
 * without one of them init returns false. The plus, the frames and the pet pictures are optional,
 * and their pointers stay null when absent.
 */
#include "Lists/SVFormulaCell.h"

#include <string>

#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"

using namespace engine;

namespace {

constexpr float kPetOffset = 60;
const Color3B kNameColour(221, 214, 37);

}  // namespace

SVFormulaCell* SVFormulaCell::create(const GLOBAL_FOMULA_INFO& formula) {
    return createAutoreleased<SVFormulaCell>(formula);
}

bool SVFormulaCell::init(const GLOBAL_FOMULA_INFO& formula) {
    if (!initWithSpriteFrameName(kBackgroundFrame)) return false;
    const Size size = getContentSize();
    const float midY = size.height / 2;

    m_spPlus = svscroll::frameSprite(kPlusFrame);
    if (m_spPlus) {
        m_spPlus->setPosition(size.width / 2, midY);
        addChild(m_spPlus);
    }
    m_spLeftFrame = addPetFrame(size.width / 2 - kPetOffset, formula.Npctype_Req1, m_spLeftPet);
    m_spRightFrame = addPetFrame(size.width / 2 + kPetOffset, formula.Npctype_Req2, m_spRightPet);

    m_lblName = svscroll::createLabel(recordText(formula.Name), Size(100, 40), TextAlignment::Left,
                                      VerticalTextAlignment::Center, 20, kNameColour);
    if (!m_lblName) return false;
    m_lblName->setAnchorPoint(Point(0, 0.5f));
    m_lblName->setPosition(10, midY);
    addChild(m_lblName);
    return true;
}

Sprite* SVFormulaCell::addPetFrame(float x, std::uint32_t npcType, Sprite*& picture) {
    // Reset before the early returns, so the caller's pointer is null whenever no picture is made.
    picture = nullptr;
    Sprite* frame = svscroll::frameSprite(kPetFrame);
    if (!frame) return nullptr;
    frame->setPosition(x, getContentSize().height / 2);
    addChild(frame);

    const GLOBAL_NPC_INFO pet = GlobalData::sharedData()->getNPCInfo(npcType);
    const std::string file = recordText(pet.Icon_for);
    // A record whose npctype is 0 counts as not found; the empty frame is still returned.
    if (pet.npctype == 0 || file.empty()) return frame;
    picture = Sprite::create(file);
    if (picture) {
        const Size frameSize = frame->getContentSize();
        // Coordinates are the frame's own, so half its size centres the picture: a frame of 80 by
        // 80 gives 40, 40.
        picture->setPosition(frameSize.width / 2, frameSize.height / 2);
        frame->addChild(picture);
    }
    return frame;
}
