#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

// The fate-stone smelting: a main stone, chosen from a grid of the fate-stone
// bag's 20 lattices, absorbs the stones marked as materials and gains their
// experience. The smelting (35,2) is answered by (35,3) with the resulting
// stone's position, after the item pushes of the stones changed.
class SmeltScene : public LayoutScreen<SmeltScene>,
                   public coreframework::CFNetworkDelegate,
                   public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "SmeltScene";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kLatticeFrame = "Com_Open_Commodity.png";
    static constexpr const char* kMarkerFrame = "IN_Equip_Select.png";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr const char* kScrollBar = "Scene/ScrollBar.png";
    static constexpr const char* kScrollMark = "Scene/ScrollMark.png";
    static constexpr int kLatticeCount = 20;
    static constexpr int kColumns = 6;
    static constexpr float kSpacing = 17.f;
    static constexpr int kIconTag = 888;
    static constexpr int kMarkerTag = 999;

    // The grid's content height for lattices h high: three rows (20 / 6 in
    // whole numbers) and 100 more, cut to a whole number.
    static float gridHeight(float h);
    // A lattice's centre in the grid's content, for lattices w by h.
    static engine::Point latticePosition(int i, float w, float h);

    SmeltScene();
    ~SmeltScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateFragmentList();
    void onFragmentClicked(engine::Ref* sender);
    void setSelMode(bool on);
    void setMainItem(int index);
    void setMainItemSelMode(bool on);
    void setResultItem(int position);

    void pressedButton(engine::Ref* sender);
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void keyBackClicked() override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    const std::vector<GLOBAL_ITEM_DETAIL_INFO>& getStones() const { return m_stones; }
    const std::vector<engine::RefPtr<engine::MenuItem>>& getCells() const { return m_cells; }
    engine::ScrollView* getGrid() const { return m_scrollView; }
    int getMainItem() const { return m_mainIndex; }
    const std::vector<int>& getMaterials() const { return m_materials; }
    bool isSelMode() const { return m_bSelMode; }
    bool isMainItemSelMode() const { return m_bMainSelMode; }
    const RequestOut& getRequest() const { return m_request; }

private:
    void start();
    engine::Node* markerOf(int cell) const;

    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnMainItem;
    engine::RefPtr<engine::MenuItem> m_btnStart;
    engine::RefPtr<engine::MenuItem> m_btnPutMaterial;
    engine::RefPtr<engine::LabelTTF> m_lblMainItemLevel;
    engine::RefPtr<engine::LabelTTF> m_lblMainItemExp;
    engine::RefPtr<engine::Sprite> m_spResultItem;
    engine::RefPtr<engine::LabelTTF> m_lblResultItemLevel;
    engine::RefPtr<engine::LabelTTF> m_lblResultItemExp;
    engine::RefPtr<engine::Layer> m_lyrScrollViewContainer;
    engine::RefPtr<engine::LabelTTF> m_lblPutHint;

    std::vector<GLOBAL_ITEM_DETAIL_INFO> m_stones;
    std::vector<engine::RefPtr<engine::MenuItem>> m_cells;
    engine::ScrollView* m_scrollView = nullptr;  // in m_lyrScrollViewContainer
    int m_mainIndex = -1;
    std::vector<int> m_materials;  // list indices, in marking order
    bool m_bSelMode = false;       // marking materials
    bool m_bMainSelMode = false;   // the next tap chooses the main stone
    RequestOut m_request;
};

using SmeltSceneLoader = SmeltScene::Loader;
