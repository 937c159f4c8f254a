#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Lists/SVItemScrollBase.h"
#include "Lists/SVPetScrollBase.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/IconBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The skill tab of the pet group: the owned pets, the chosen pet's four
// skill slots and the first frame of its model; a skill learnt from a book
// into an open slot (silver), a skill forgotten (gold), a locked slot opened
// (gold). The pet list and, after a press on an open empty slot, the pet's
// skill books share one place on the left.
//
// A learn or forget (21,43) and an opening (21,35) are answered by (21,44)
// after the pushes that carry them; the screen redraws from the store.
class SkillScene : public LayoutScreen<SkillScene>,
                   public SVPetScrollBase,
                   public SVItemScrollBase,
                   public coreframework::CFNetworkDelegate,
                   public coreframework::CFDialogDelegate,
                   public SystemOpenBase,
                   public ManualBase,
                   public SysIntroductionBase,
                   public PetItemBackBase,
                   public IconBaseDelegate {
public:
    static constexpr const char* kClassName = "SkillScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kMarkerImage = "Scene/Skill_Sel.png";
    static constexpr const char* kLockImage = "Scene/lock.png";
    static constexpr std::uint16_t kNoSlot = 0xffff;
    static constexpr std::uint32_t kNoOwner = 0xffff;
    static constexpr int kLearnDialogTag = 1;
    static constexpr int kForgetDialogTag = 2;
    static constexpr int kOpenDialogTag = 702;
    static constexpr std::uint32_t kConfirmLearnFrom = 16;  // main-city level
    static constexpr std::uint32_t kFirstSlotLevel = 5;
    static constexpr std::uint32_t kBookSubtype = 8;
    static constexpr std::uint32_t kHeroSeries = 10;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 161.f;
    static constexpr float kListX = 16.5f;
    static constexpr float kListY = 82.f;

    // The gold that opens one more slot with that many open: 20, 50, 100; 0 for none to open.
    static std::uint32_t slotPrice(int openSlots);

    static engine::Scene* sharedScene() { return scene(); }

    SkillScene();
    ~SkillScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onEnter() override;
    void onExit() override;

    // The lists.
    bool onPetScrollViewDefaultSelected() override { return false; }
    bool onItemScrollViewDefaultSelected() override { return false; }
    void onPetScrollViewSelected(unsigned long petId) override;
    void onItemScrollViewSelected(unsigned long position) override;
    void createSkillBookList();

    // A slot, and the panel of the skill shown.
    void readSkillData(std::uint32_t petId, std::uint16_t slot);
    void setSkillData(std::uint32_t petId, const GLOBAL_SKILL_INFO& skill);

    void pressedButton(engine::Ref* sender);
    void pressedSkillButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    // A tap on a lock: the opening of a slot.
    void onIconSelected(IconBase* icon) override;
    void keyBackClicked() override;

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isOnStage() const { return m_bOnStage; }
    std::uint16_t getSelectedSlot() const { return m_selectedSlot; }
    const std::vector<SItemInfoToClient>& getBooks() const { return m_books; }
    engine::Sprite* getMarker() const { return m_marker.get(); }
    const RequestOut& getRequest() const { return m_request; }

private:
    void learn();
    void forget();
    void sendLearn();
    void sendForget();
    void sendOpen();
    bool isSlot(std::uint16_t slot) const { return slot >= 1 && slot <= 4; }
    bool ownsSelectedPet() const;
    engine::Sprite* slotHolder(std::uint16_t slot) const;
    void placeMarker(engine::Node* at);
    void emptyPanel();

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnEmbattle;
    engine::RefPtr<engine::MenuItem> m_btnPet;
    engine::RefPtr<engine::MenuItem> m_btnEquip;
    engine::RefPtr<engine::MenuItem> m_btnStudy;
    engine::RefPtr<engine::MenuItem> m_btnForget;
    engine::RefPtr<engine::MenuItem> m_btnSkill[4];
    engine::RefPtr<engine::Sprite> m_spSkill1Icon;
    engine::RefPtr<engine::Sprite> m_spSkill2Icon;
    engine::RefPtr<engine::Sprite> m_spSkill3Icon;
    engine::RefPtr<engine::Sprite> m_spSkill4Icon;
    engine::RefPtr<engine::Sprite> m_spNPCModel;
    engine::RefPtr<engine::Sprite> m_spSkillDetailIcon;
    engine::RefPtr<engine::LabelTTF> m_lblSkillDetailName;
    engine::RefPtr<engine::LabelTTF> m_lblSkillDetailSP;
    engine::RefPtr<engine::LabelTTF> m_lblSkillDetailCost;
    engine::RefPtr<engine::LabelTTF> m_lblSkillDetailDesc;

    bool m_bOnStage = false;
    std::uint16_t m_selectedSlot = 1;
    engine::RefPtr<engine::Sprite> m_marker;
    GLOBAL_ITEM_INFO m_learningBook;
    GLOBAL_NPC_DETAIL_INFO m_detail;
    std::vector<SItemInfoToClient> m_books;
    std::uint32_t m_bookListOwner = kNoOwner;
    RequestOut m_request;
    bool m_learnOut = false;  // the (21,43) out learns; else it forgets
};

using SkillSceneLoader = SkillScene::Loader;
