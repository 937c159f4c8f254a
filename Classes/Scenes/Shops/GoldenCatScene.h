#pragma once

#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The golden cat: a pop-up the town adds over itself that sells one paid
// silver collect at a time, from the same daily allowance, at the same price
// and with the same request as the collecting screen. The town holds back its
// touches while it is open; closing it gives them back.
class GoldenCatScene : public LayoutScreen<GoldenCatScene>,
                       public coreframework::CFNetworkDelegate,
                       public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "GoldenCatScene";
    static constexpr int kRechargeDialogTag = 701;

    // Paid collects left today, the town's badge: the VIP level's allowance
    // less the ones used, negative when more were used than it allows.
    static int getGoldenNum();

    GoldenCatScene();
    ~GoldenCatScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void updateGoldenCatData();
    void pressedButton(engine::Ref* sender);
    // Closes the pop-up when it is the town's: its holder leaves the town,
    // which gets its touches back. Anywhere else it does nothing.
    void keyBackClicked() override;
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A collect still out went down with the connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    bool isCollectOutstanding() const { return m_bCollectOutstanding; }

private:
    void use();

    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnUse;
    // (21,62) is out and (21,63) not yet in.
    bool m_bCollectOutstanding = false;
};

using GoldenCatSceneLoader = GoldenCatScene::Loader;
