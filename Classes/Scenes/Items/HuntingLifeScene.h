#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVItemScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The main character's four fate-stone slots: its figure, the stone in each
// slot with its bonus, and the stones of the fate-stone bag as a list. A
// stone tapped in the list goes into the selected empty slot (35,4); the
// stone of a selected slot comes out (35,6). Each is answered by (35,5) or
// (35,7) after the item push that moved the stone.
class HuntingLifeScene : public LayoutScreen<HuntingLifeScene>,
                         public SysIntroductionBase,
                         public coreframework::CFNetworkDelegate,
                         public SVItemScrollBase {
public:
    static constexpr const char* kClassName = "HuntingLifeScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kMarkerFrame = "IN_Equip_Select.png";
    static constexpr int kSlotCount = 4;
    static constexpr int kIconTag = 888;
    static constexpr int kMarkerTag = 999;
    static constexpr std::uint16_t kNoSlot = 0xffff;
    static constexpr float kListWidth = 150.f;

    // A slot's bonus label: the last of "HP", "SP", "Att", "Def", "Spd" that is not 0.
    static std::string bonusText(const GLOBAL_ITEM_DETAIL_INFO& stone);

    HuntingLifeScene();
    ~HuntingLifeScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The list.
    bool onItemScrollViewDefaultSelected() override { return false; }
    void onItemScrollViewSelected(unsigned long position) override;

    void updateFragmentList();
    void updateSetupedFragment(int slot);
    void updateAllSetupedFragment();
    void updateButtonState();

    void pressedButton(engine::Ref* sender);
    void pressedSlot(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    std::uint16_t getSelectedSlot() const { return m_selectedSlot; }
    const GLOBAL_NPC_DETAIL_INFO& getHero() const { return m_hero; }
    const std::vector<SItemInfoToClient>& getEntries() const { return m_entries; }
    // The position tapped in the list, while a stone of the list is there; POSITION_NONE otherwise.
    std::uint32_t tappedStone() const;
    const RequestOut& getRequest() const { return m_request; }

private:
    void absorb();
    void unload();

    engine::RefPtr<engine::MenuItem> m_btnAlchemy;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnRefine;
    engine::RefPtr<engine::MenuItem> m_btnUnload;
    engine::RefPtr<engine::MenuItem> m_btnAbsorb;
    engine::RefPtr<engine::MenuItem> m_btnSlot[kSlotCount];
    engine::RefPtr<engine::Node> m_ndCharacterImg;
    engine::RefPtr<engine::LabelTTF> m_lblPropertyUp[kSlotCount];
    engine::RefPtr<engine::Layer> m_lyrScrollViewContainer;

    GLOBAL_ITEM_DETAIL_INFO m_slots[kSlotCount];
    GLOBAL_NPC_DETAIL_INFO m_hero;
    std::uint16_t m_selectedSlot = kNoSlot;
    std::vector<SItemInfoToClient> m_entries;
    RequestOut m_request;  // by its answer's id
};

using HuntingLifeSceneLoader = HuntingLifeScene::Loader;
