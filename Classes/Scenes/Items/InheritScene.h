#pragma once

#include <cstdint>
#include <string>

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
#include "engine/ui/Sprite.h"

// The inheritance of strengthening: a strengthened item put in the first
// slot passes its strengthening, for 30 gold, to an unstrengthened item of
// a higher required level put in the second, which shows the level it will
// have.
//
// An inheritance (21,7) is answered by the item result (21,17) after the
// pushes that carry it; the list is rebuilt on every answer and on "ITEMINFO".
class InheritScene : public LayoutScreen<InheritScene>,
                     public SVItemScrollBase,
                     public coreframework::CFNetworkDelegate,
                     public SystemOpenBase,
                     public SysIntroductionBase,
                     public coreframework::CFDialogDelegate,
                     public PetItemBackBase {
public:
    static constexpr const char* kClassName = "InheritScene";
    static constexpr const char* kListSheet = "Scene/Common/Common.plist";
    static constexpr const char* kStrengthenScene = "StrengthenScene";
    static constexpr const char* kItemNotification = "ITEMINFO";
    static constexpr std::uint32_t kPrice = 30;  // gold
    static constexpr std::uint32_t kNoSource = 0xffffffff;
    static constexpr float kListWidth = 150.f;
    static constexpr float kListHeight = 161.f;
    static constexpr float kListX = 22.f;
    static constexpr float kListY = 75.f;

    InheritScene();
    ~InheritScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The equipment list; a selection changes nothing else.
    void createItemList(bool animated);
    void updateItemList();
    void onItemScrollViewSelected(unsigned long) override {}

    // The labels of one side (1 the source, 2 the target) while its slot is filled.
    void setSelectInfo(const GLOBAL_ITEM_DETAIL_INFO& item, int slot);
    void clearSelect();

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;
    void onItemReloaded(engine::Ref*);

    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    int getChosenSlot() const { return m_chosenSlot; }
    bool isFirstFilled() const { return m_bFirstFilled; }
    bool isSecondFilled() const { return m_bSecondFilled; }
    const GLOBAL_ITEM_DETAIL_INFO& getSource() const { return m_source; }
    const GLOBAL_ITEM_DETAIL_INFO& getTarget() const { return m_target; }
    const GLOBAL_ITEM_DETAIL_INFO& getResult() const { return m_result; }
    const RequestOut& getRequest() const { return m_request; }

private:
    void chooseSlot(int slot);
    void put();
    void fill(engine::Sprite* slot, const GLOBAL_ITEM_DETAIL_INFO& item);
    void inherit();
    void showAlert(const std::string& text);

    engine::RefPtr<engine::Node> m_spBefore;
    engine::RefPtr<engine::Node> m_spAfter;
    engine::RefPtr<engine::LabelTTF> m_lblBeName;
    engine::RefPtr<engine::LabelTTF> m_lblBeComLv;
    engine::RefPtr<engine::LabelTTF> m_lblBePrp;
    engine::RefPtr<engine::LabelTTF> m_lblAfName;
    engine::RefPtr<engine::LabelTTF> m_lblAfComLv;
    engine::RefPtr<engine::LabelTTF> m_lblAfPrp;
    engine::RefPtr<engine::LabelTTF> m_lblDescription;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnStrengthen;
    engine::RefPtr<engine::MenuItem> m_btnInherit;
    engine::RefPtr<engine::MenuItem> m_btnPut;
    engine::RefPtr<engine::MenuItem> m_btnClear;
    engine::RefPtr<engine::Sprite> m_spFirst;
    engine::RefPtr<engine::Sprite> m_spSecond;
    engine::RefPtr<engine::MenuItem> m_btnFirst;
    engine::RefPtr<engine::MenuItem> m_btnSecond;

    int m_chosenSlot = 0;
    std::uint32_t m_sourceReqLv = kNoSource;
    bool m_bFirstFilled = false;
    bool m_bSecondFilled = false;
    GLOBAL_ITEM_DETAIL_INFO m_source;
    GLOBAL_ITEM_DETAIL_INFO m_target;
    GLOBAL_ITEM_DETAIL_INFO m_result;
    RequestOut m_request;
};

using InheritSceneLoader = InheritScene::Loader;
