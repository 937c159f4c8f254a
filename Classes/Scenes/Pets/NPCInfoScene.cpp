/*
 * Shows one creature's detail record in a pop-up and closes it again. The loader binds the
 * layout's named nodes and then calls onNodeLoaded, while the record comes in through setNPCInfo.
 * Both paths draw through readNPCInfo, which passes over an empty record and any node the layout
 * did not bind, so the screen bears either order. Closing by the button ends in keyBackClicked,
 * which deals with the host before the pop-up is taken down.
 */
#include "Scenes/Pets/NPCInfoScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Pets/PetPanel.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"

namespace {

// The layout's names of the six values; the aptitudes add "Ex".
const char* const kValueNames[] = {"m_lblHP", "m_lblSP", "m_lblAtk", "m_lblDef", "m_lblSpd", "m_lblPcp"};

}  // namespace

engine::SEL_MenuHandler NPCInfoScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", NPCInfoScene::pressedButton);
    return nullptr;
}

bool NPCInfoScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_pMenu", engine::Menu, m_pMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExtraMsg", engine::LabelTTF, m_lblExtraMsg);
    // Index i ties a layout name to its place in both arrays: i = 0 binds "m_lblHP" to m_values[0]
    // and "m_lblHPEx" to m_aptitudes[0]. readNPCInfo fills the values in the same order, so
    // kValueNames must not be reordered alone.
    for (int i = 0; i < 6; ++i) {
        const std::string value = kValueNames[i];
        LAYOUT_ASSIGN_MEMBER(this, value, engine::LabelTTF, m_values[i]);
        LAYOUT_ASSIGN_MEMBER(this, value + "Ex", engine::LabelTTF, m_aptitudes[i]);
    }
    return false;
}

void NPCInfoScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    startPopUp();
    readNPCInfo();
}

void NPCInfoScene::setNPCInfo(GLOBAL_NPC_DETAIL_INFO info) {
    m_info = info;
    readNPCInfo();
}

void NPCInfoScene::readNPCInfo() {
    // A record with npctype 0 counts as no creature: nothing is drawn and what the labels held
    // stays.
    if (m_info.npctype == 0) return;
    if (m_spIcon) {
        // The old picture goes first, or a second record would stack its icon on the first.
        m_spIcon->removeAllChildrenWithCleanup(true);
        const std::string file = recordText(m_info.Icon_for);
        if (engine::Sprite* icon = file.empty() ? nullptr : engine::Sprite::create(file)) {
            const engine::Size holder = m_spIcon->getContentSize();
            icon->setPosition(holder.width / 2, holder.height / 2);
            m_spIcon->addChild(icon);
        }
    }
    if (m_lblName) {
        m_lblName->setString(recordText(m_info.name));
        m_lblName->setColor(GlobalData::getQualityColor(m_info.Qual));
    }
    // Level 0 means there is no level to show, so the label is emptied instead of reading 0.
    if (m_lblLevel)
        m_lblLevel->setString(m_info.level != 0 ? engine::formatString("LV：%u", unsigned{m_info.level})
                                                : std::string());
    if (m_lblExplain) m_lblExplain->setString(recordText(m_info.Overview));

    // A petKey of 0xffff marks a creature the player does not own. With hp 350 and HP_Bone 120, an
    // owned pet shows 350 and any other 120.
    const bool owned = m_info.petKey != kNotOwned;
    const std::uint32_t values[6] = {
        owned ? m_info.hp : m_info.HP_Bone,      owned ? m_info.sp : m_info.SP_Bone,
        owned ? m_info.attack : m_info.Att_Bone, owned ? m_info.defence : m_info.Def_Bone,
        owned ? m_info.speed : m_info.Spd_Bone,  owned ? m_info.perception : m_info.Perc_Bone};
    for (int i = 0; i < 6; ++i) {
        if (m_values[i]) m_values[i]->setString(engine::formatString("%u", values[i]));
        // Value and aptitude labels are tested apart, so a layout may leave out either one.
        if (!m_aptitudes[i]) continue;
        if (owned) {
            petpanel::setAbilityExLabel(m_aptitudes[i].get(), m_info.aptitude[i], m_info.aptitudeLimit[i]);
        } else {
            m_aptitudes[i]->setString(kHiddenAptitude);
        }
    }
}

void NPCInfoScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // The sender is matched by tag, not by pointer, so the close button's tag must differ from
    // that of other items wired to this handler.
    if (item && m_btnClose && item->getTag() == m_btnClose->getTag()) keyBackClicked();
}

void NPCInfoScene::keyBackClicked() {
    // Removing the pop-up can drop the last outside reference to it; this one keeps the object
    // alive until the method returns.
    engine::RefPtr<NPCInfoScene> keep(this);
    // The bag gives its grid back; any other host is left alone.
    ItemPopUpHost* host = getHost();
    if (host && !host->keepsFateStones()) host->setForbidTouch(true);
    removePopUp();
}
