#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsItems.h"
#include "Data/DetailRecords.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The equipment tab of the pet group: a pet chosen from the list, its
// figure, its six values and its five worn items. A slot lists the bag's
// items of its kind with the change they would make to the values; the
// chosen one is put on, the worn one taken off into the bag, or taken to
// strengthening. Nothing is chosen by itself.
//
// A put-on (21,4) and a take-off (21,5) are answered by the item result
// (21,17) after the pushes that carry them; the screen redraws the pet from
// the store.
class EquipScene : public LayoutScreen<EquipScene>,
                   public coreframework::CFNetworkDelegate,
                   public SVPetScrollBase,
                   public SystemOpenBase,
                   public ManualBase,
                   public SysIntroductionBase,
                   public PetItemBackBase {
public:
    static constexpr const char* kClassName = "EquipScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kMarkerImage = "Scene/Skill_Sel.png";
    static constexpr const char* kStrengthenScene = "StrengthenScene";
    static constexpr const char* kItemNotification = "ITEMINFO";
    static constexpr int kSlotCount = 5;
    static constexpr std::int32_t kNoWornItem = -1;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 161.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 82.f;
    static constexpr std::uint32_t kSavePoint = 15007;

    static engine::Scene* sharedScene() { return scene(); }

    EquipScene();
    ~EquipScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;

    // The pet list.
    bool onPetScrollViewDefaultSelected() override { return false; }
    void onPetScrollViewSelected(unsigned long petId) override;

    // A worn item's icon in the holder of its kind; an empty row (type id 0)
    // empties the holder of `shownSlot`.
    void setEquipIcon(const GLOBAL_ITEM_INFO& row, bool animate, std::uint32_t shownSlot);
    // The bag's items for a slot; whether there is any.
    bool createEquipList(std::uint32_t slot);

    void pressedButton(engine::Ref* sender);
    void pressedEquementButton(engine::Ref* sender);
    void selectEquipList(engine::Ref* sender);
    // The comparison labels for a pet now and with the chosen item: a gain
    // "↑" in green, a loss "↓" in red, no change empty in white; perception
    // is left alone (no item carries it).
    void showComparison(const GLOBAL_NPC_DETAIL_INFO& now, const GLOBAL_NPC_DETAIL_INFO& with);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    // "ITEMINFO": the screen redraws on its own answers only.
    void onItemReloaded(engine::Ref*) {}

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isOnStage() const { return m_bOnStage; }
    engine::ScrollView* getEquipList() const { return m_equipList.get(); }
    engine::Array* getEquipCells() const { return m_equipCells.get(); }
    engine::Sprite* getMarker() const { return m_marker.get(); }
    std::uint32_t getChosenSlot() const { return m_chosenSlot; }
    std::int32_t getChosenWornPosition() const { return m_chosenWornPos; }
    std::uint32_t getChosenBagPosition() const { return m_chosenBagPos; }
    std::uint32_t getChosenItemType() const { return m_chosenItemType; }
    const RequestOut& getRequest() const { return m_request; }
    // The holder of a slot (0 to 4), or nullptr.
    engine::Node* slotHolder(std::uint32_t slot) const;

private:
    void putOn();
    void takeOff();
    void removeEquipList();
    void clearComparison();
    void showAlert(const std::string& text);

    engine::RefPtr<engine::MenuItem> m_closeBtn;
    engine::RefPtr<engine::MenuItem> m_embattleBtn;
    engine::RefPtr<engine::MenuItem> m_petBtn;
    engine::RefPtr<engine::MenuItem> m_equipBtn;
    engine::RefPtr<engine::MenuItem> m_skillBtn;
    engine::RefPtr<engine::MenuItem> m_btnChange;
    engine::RefPtr<engine::MenuItem> m_btnSlotOut;
    engine::RefPtr<engine::MenuItem> m_btnStrength;
    engine::RefPtr<engine::ScrollView> m_equipList;
    engine::RefPtr<engine::Node> m_equipLyr;
    engine::RefPtr<engine::Node> m_eqPet;
    engine::RefPtr<engine::Node> m_eqTalisman;
    engine::RefPtr<engine::Node> m_eqAccessory;
    engine::RefPtr<engine::Node> m_eqWeapon;
    engine::RefPtr<engine::Node> m_eqArmor;
    engine::RefPtr<engine::Node> m_eqHelmet;
    engine::RefPtr<engine::LabelTTF> m_eqHP;
    engine::RefPtr<engine::LabelTTF> m_eqSP;
    engine::RefPtr<engine::LabelTTF> m_eqAttack;
    engine::RefPtr<engine::LabelTTF> m_eqDefense;
    engine::RefPtr<engine::LabelTTF> m_eqSpeed;
    engine::RefPtr<engine::LabelTTF> m_eqPerception;
    engine::RefPtr<engine::LabelTTF> m_eqUpHP;
    engine::RefPtr<engine::LabelTTF> m_eqUpSP;
    engine::RefPtr<engine::LabelTTF> m_eqUpAttack;
    engine::RefPtr<engine::LabelTTF> m_eqUpDefense;
    engine::RefPtr<engine::LabelTTF> m_eqUpSpeed;
    engine::RefPtr<engine::LabelTTF> m_eqUpPerception;
    engine::RefPtr<engine::Menu> m_eqMenu;

    bool m_bOnStage = false;
    engine::RefPtr<engine::Array> m_equipCells;
    engine::RefPtr<engine::Sprite> m_marker;
    std::uint32_t m_chosenSlot = 0;
    std::int32_t m_chosenWornPos = 0;
    std::uint32_t m_chosenBagPos = 0;
    std::uint32_t m_chosenItemType = 0;
    RequestOut m_request;
};

using EquipSceneLoader = EquipScene::Loader;
