#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Scenes/ScreenScene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"

// Character creation, over the open gateway connection: a sex, one of the
// three roles of that sex and a name, typed or drawn at random. Once the
// gateway accepts the login of the new character the screen enters the game
// and opens the first game screen when the initial data is in.
class CreateScene : public LayoutScreen<CreateScene>,
                    public engine::TextFieldDelegate,
                    public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kClassName = "CreateScene";
    static constexpr float kNameFontSize = 18.f;
    // Units of a name: a three-byte character counts 2, any other byte 1.
    static constexpr int kMaxNameUnits = 12;
    static constexpr float kKeyboardRise = 120.f;
    static constexpr float kKeyboardMoveTime = 0.1f;

    // The six roles: head picture 1 to 6 and the starter pet of each.
    struct Role {
        bool male;
        std::int32_t headPicIdx;
        std::int32_t petID;
        const char* description;
    };
    static const Role kRoles[6];

    CreateScene();
    ~CreateScene() override;

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedButton(engine::Ref* sender);
    void selectRole(engine::Ref* sender);
    void setSelectRole(bool male, int headPicIdx);
    void changeSexy(bool male);
    void setRoleDefaultSelect(bool male);
    void keyBackClicked() override;
    // The units of a name by the rule above; a character cut short at the end counts 2.
    static int nameUnits(const std::string& name);

    bool onTextFieldAttachWithIME(engine::TextField* field) override;
    bool onTextFieldDetachWithIME(engine::TextField* field) override;
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    void onSocketDidWriteData(long tag) override;

    // Choosing; Creating: (11,5) out; Created: the gateway took the name;
    // Entering: (11,1) out; Leaving: back to the login screen once (2,1) is
    // written; Done: the first game screen is on its way.
    enum class Step { Choosing, Creating, Created, Entering, Leaving, Done };
    Step getStep() const { return m_step; }
    std::int32_t getHeadPicIdx() const { return m_headPicIdx; }
    std::int32_t getPetID() const { return m_petID; }

private:
    void createPlayer();
    void showAlert(const std::string& message, bool withCancel = false);
    void onCreatePlayerResult(const coreframework::CFMessageReader& in);
    void onGatewayLoginResult(const coreframework::CFMessageReader& in);
    void onDataLoaded();
    void drawRandomName();
    engine::MenuItem* roleButton(int index) const;

    engine::RefPtr<engine::MenuItem> m_backBtn;
    engine::RefPtr<engine::MenuItem> m_okBtn;
    engine::RefPtr<engine::MenuItem> m_randBtn;
    engine::RefPtr<engine::MenuItem> m_maleBtn;
    engine::RefPtr<engine::MenuItem> m_femaleBtn;
    engine::RefPtr<engine::Menu> m_maleMenu;
    engine::RefPtr<engine::MenuItem> m_maleSwordsman;
    engine::RefPtr<engine::MenuItem> m_maleImmortal;
    engine::RefPtr<engine::MenuItem> m_maleAlchemist;
    engine::RefPtr<engine::Menu> m_femaleMenu;
    engine::RefPtr<engine::MenuItem> m_femaleSwordsman;
    engine::RefPtr<engine::MenuItem> m_femaleImmortal;
    engine::RefPtr<engine::MenuItem> m_femaleAlchemist;
    engine::RefPtr<engine::TextField> m_playerName;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;

    std::int32_t m_headPicIdx = -1;
    std::int32_t m_petID = -1;
    Step m_step = Step::Choosing;
};

using CreateSceneLoader = CreateScene::Loader;
