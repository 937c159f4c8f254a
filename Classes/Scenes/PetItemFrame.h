#pragma once

// What the pet and item screens share: the generic pet result (21,44), the
// one request a screen waits for, the pet group's tabs, the way back to the
// area hub or the town, the recharge prompt and the spend confirmation (the
// last two also serve the other screens that spend gold).
//
// A screen that sends a pet request and waits for (21,44):
//
//     m_request.send(this, request, NPC_HANDLE_FREE_NPC);  // the (21,27) record
//     ...
//     void PetScene::onSocketDidReadData(engine::ByteBuffer* data) {
//         MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
//         if (!m_bOnStage || !readNpcResult(CFMessageReader(data), kClassName, answer)) return;
//         LoadingDialog::sharedDialog()->dismiss(0, true);
//         if (!m_request.take(answer.operation)) return;  // nobody's answer
//         ...
//     void PetScene::onSocketWillDisconnectWithError(NetSocketError) { m_request.forget(); }

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "Shell/SceneManager.h"

namespace engine {
class MenuItem;
class Node;
class Scene;
}  // namespace engine
class GoldTipsDialog;
class SystemOpenBase;

// ------------------------------------------------------- the pet result (21,44)

// Which request a (21,44) answers.
enum NPC_HANDLE_OPERATION : std::uint32_t {
    NPC_HANDLE_SET_BATTLE_POS = 0,   // (21,26)
    NPC_HANDLE_FREE_NPC = 2,         // (21,27)
    NPC_HANDLE_REFINE = 3,           // (21,28)
    NPC_HANDLE_TRAIN = 4,            // (21,30)
    NPC_HANDLE_TRAIN_QUICK = 5,      // (21,31)
    NPC_HANDLE_TRAIN_CALC_EXP = 6,   // (21,32)
    NPC_HANDLE_COMPOSE = 7,          // (21,36), (21,37)
    NPC_HANDLE_FINISH_COMPOSE = 8,   // (21,38)
    NPC_HANDLE_HELP_COMPOSE = 9,     // (21,39)
    NPC_HANDLE_LEARN_SKILL = 11,     // (21,43), learn or forget
    NPC_HANDLE_COMPOSE_INFO = 12,    // (21,41) with no refining record after it
    NPC_HANDLE_COMPOSE_LIST = 13,    // (21,40), (21,42) with no list after it
    NPC_HANDLE_OPEN_TRAIN_BAG = 15,  // (21,33)
    NPC_HANDLE_OPEN_PET_BAG = 16,    // (21,34)
    NPC_HANDLE_OPEN_NPC_SKILL = 17,  // (21,35)
};

// Its results; every value not named here is a failure the screen words itself.
enum NPC_HANDLE_RESULT : std::uint32_t {
    NPC_HANDLE_SUCCESS = 0,
    NPC_HANDLE_FULL = 4,          // the refining has all its helpers (operation 9)
    NPC_HANDLE_LIST_END = 5,      // the page holds nothing (operation 13)
    NPC_HANDLE_NOT_FOUND = 6,     // no such player or refining (operations 9, 12)
    NPC_HANDLE_LEARN_FAILED = 8,  // the learning roll failed (operation 11)
    NPC_HANDLE_TRAIN_CRIT = 9,    // quick training with a critical bonus (operation 5)
};

#pragma pack(push, 1)
struct MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT {
    static constexpr std::uint8_t kCategory = 21;
    static constexpr std::uint8_t kId = 44;

    coreframework::MSG_BASE_FORWARD head{kCategory, kId};
    std::uint32_t result = NPC_HANDLE_SUCCESS;  // an NPC_HANDLE_RESULT
    std::uint32_t operation = 0;                // an NPC_HANDLE_OPERATION
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT) == 18, "(21,44) is 18 bytes");

// Reads a (21,44) into `out`. False for any other message, and for one
// shorter than its 18 bytes, which is logged with the screen's name and
// dropped: nothing is read past its end.
bool readNpcResult(const coreframework::CFMessageReader& in, const char* screen,
                   MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT& out);

// ------------------------------------------------------ the request a screen waits for

// The one request a screen has out, by the operation its answer names. An
// answer counts only while its request is out; a lost connection ends it, so
// an answer on a later connection is nobody's.
class RequestOut {
public:
    // Sends the record, shows the loading dialog over the screen and waits
    // for the answer of `operation`.
    template <class Record>
    void send(engine::Node* screen, const Record& record, std::uint32_t operation) {
        send(screen, coreframework::CFMessageWriter().record(record), operation);
    }
    void send(engine::Node* screen, const coreframework::CFMessageWriter& message, std::uint32_t operation);

    bool isOut() const { return m_bOut; }
    bool isOut(std::uint32_t operation) const { return m_bOut && m_operation == operation; }
    // True, once, for the answer of the request out, which is then over.
    bool take(std::uint32_t operation);
    void forget() { m_bOut = false; }

private:
    bool m_bOut = false;
    std::uint32_t m_operation = 0;
};

// ----------------------------------------------------------- the pet group's tabs

// The four screens of the pet group. Each tab button's tag is the feature id
// of its screen, so that a locked feature locks its tab.
namespace pettabs {
constexpr const char* kEmbattleScene = "EmbattleScene";  // feature 1104
constexpr const char* kPetScene = "PetScene";            // feature 1101
constexpr const char* kEquipScene = "EquipScene";        // feature 1102
constexpr const char* kSkillScene = "SkillScene";        // feature 1103

// Replaces the running screen with the tab's; nothing is handed over, the
// new screen starts from the store.
void open(const char* screen);
// The other tabs of a screen as they are open: a tab of a locked feature is
// disabled and shows its selected look.
void lock(SystemOpenBase& screen, std::initializer_list<engine::MenuItem*> tabs);
}  // namespace pettabs

// ---------------------------------------------------------------- the way back

// The way back of the pet and item screens. A screen opened from one of the
// area hub's functions (the store's function-enter id is not 0) goes back to
// the hub, which gets the area that function was entered from; the id is
// then cleared. Any other screen goes back to the town. A screen in the
// hub's place that is not an area hub (its placeholder) gets nothing, and
// the id stays.
class PetItemBackBase : public SceneManagerDelegate {
public:
    static constexpr const char* kAreaHubScene = "SelBattleScene";
    static constexpr const char* kTownScene = "MainScene";

    // To the hub when the function-enter id is set, else to the town.
    void goBack();
    // The two ways, for a screen with a rule of its own.
    void goBackToAreaHub();
    static void goBackToTown();

    // The hub's hand-over; a screen that hands other screens data of its own
    // calls handAreaOver from its override.
    void onNextSceneCreate(engine::Scene* scene) override { handAreaOver(scene); }
    // Whether the scene's screen was an area hub and got its area.
    static bool handAreaOver(engine::Scene* scene);

protected:
    ~PetItemBackBase() = default;
};

// ------------------------------------------- the recharge prompt and the spend question

// The tags of the screens' recharge prompts.
namespace rechargetag {
constexpr int kPetScene = 801;
constexpr int kInheritScene = 801;
constexpr int kSkillScene = 701;
constexpr int kUpgradeScene = 701;
constexpr int kCommodityScene = 701;
constexpr int kStrengthenScene = 701;
constexpr int kSpiritScene = 7001;
constexpr int kAlchemyScene = 60001;
}  // namespace rechargetag

constexpr const char* kRechargeText = "您的仙石不足,是否充值？ ";
constexpr const char* kRechargeScene = "VipScene";

// The prompt shown instead of a request whose gold price the player cannot
// pay: "否 " and "是 " under the text, the tag and delegate given, centred on
// the screen. Null when it cannot be made.
coreframework::CFDialog* showRechargePrompt(engine::Node* screen, coreframework::CFDialogDelegate* delegate, int tag,
                                            const std::string& text = kRechargeText);
// "是 " on the recharge prompt of that tag pushes the recharge screen over
// the current one; whether it was that press.
bool answerRechargePrompt(coreframework::CFDialog* dialog, int index, int tag);

// A spend confirmation: its tag, the question naming the price, its cancel
// and confirm buttons.
struct SpendQuestion {
    int tag = 0;
    std::string question;
    std::string cancel;
    std::string confirm;
};

// The confirmation before gold is spent, centred on the screen; its box for
// not asking again starts ticked. Null when it cannot be made.
GoldTipsDialog* showSpendConfirmation(engine::Node* screen, coreframework::CFDialogDelegate* delegate,
                                      const SpendQuestion& question);
// The confirm press on the confirmation of that tag: `spend` sends the
// request, then the dialog's tick becomes the gold-tips setting, which is
// saved. Whether it was that press.
bool answerSpendConfirmation(coreframework::CFDialog* dialog, int index, int tag, const std::function<void()>& spend);

// What a gold price led to.
enum class GoldGate {
    Recharge,  // too little gold: the recharge prompt, nothing sent
    Asked,     // the spend confirmation is up
    Spent,     // gold tips are off: `spend` ran at once
};

// The way to a gold price: gold below it shows the recharge prompt of
// `rechargeTag`; with gold tips on the confirmation asks first; with them
// off `spend` runs at once. Gold equal to the price is enough.
GoldGate gateGoldSpend(engine::Node* screen, coreframework::CFDialogDelegate* delegate, std::uint64_t price,
                       int rechargeTag, const SpendQuestion& question, const std::function<void()>& spend,
                       const std::string& rechargeText = kRechargeText);

// The recharge prompt that names the price: "需要N仙石，您的仙石不够\n是否充值？"
// over "取消" and "确定", the tag and delegate given, centred on the screen.
// Null when it cannot be made.
coreframework::CFDialog* showPricedRechargePrompt(engine::Node* screen, coreframework::CFDialogDelegate* delegate,
                                                  int tag, std::uint32_t price);
// The way to a gold price of the screens that name it when it is short
// (the arena, the resource war, the money tree, the spirit): gateGoldSpend
// with the priced prompt.
GoldGate gatePricedGoldSpend(engine::Node* screen, coreframework::CFDialogDelegate* delegate, std::uint32_t price,
                             int rechargeTag, const SpendQuestion& question, const std::function<void()>& spend);
