/*
 * Runs the skill screen as a chain of choices, each feeding the next. Choosing a pet copies its
 * record into m_detail, pressing a slot button sets m_selectedSlot and shows the books if that
 * slot is empty, and choosing a book makes a learn possible. Learning, forgetting and opening pass
 * their checks, and a question where one is needed, before a send method hands the request to
 * m_request. A matching answer brings back the pet list and drops the book list. m_detail is a
 * copy, so it must be read again after a change before anything is drawn from it.
 */
#include "Scenes/Pets/SkillScene.h"

#include <algorithm>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Pets/RaiseMessages.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// The first three are manual steps that a choice of pet, a press on a slot and a choice of book
// complete; each handler moves the guide on only while its own step is the current one.
constexpr std::uint32_t kPetChosenStep = 18004;
constexpr std::uint32_t kSlotPressedStep = 18005;
constexpr std::uint32_t kBookChosenStep = 18006;
constexpr std::uint32_t kForgetPrice = 10;  // gold, whatever the skill and the level

bool atGuideStep(std::uint32_t step) { return ManualManager::sharedManager()->getCurStepManualID() == step; }

}  // namespace

// The argument is the count of slots already open, not the number of the slot to open. A pet with
// two open slots pays 50 for its third; 0 and 4 both fall to the default, and onIconSelected takes
// that 0 as no sale.
std::uint32_t SkillScene::slotPrice(int openSlots) {
    switch (openSlots) {
        case 1:
            return 20;
        case 2:
            return 50;
        case 3:
            return 100;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- life cycle

SkillScene::SkillScene() {
    // The scene listens from construction to destruction, not just while it is shown, which is why
    // onSocketDidReadData has to test m_bOnStage itself.
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The list cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    // If the image fails to load, an empty sprite stands in, because placeMarker and onEnter use
    // m_marker without a null test.
    m_marker = engine::Sprite::create(kMarkerImage);
    if (!m_marker) m_marker = engine::Sprite::create();
}

// The network holds a plain pointer to this scene; without the removal it would call into a
// destroyed object.
SkillScene::~SkillScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

// Connects the callback names written in the layout to methods of this class. A name that matches
// none of them gets nullptr.
engine::SEL_MenuHandler SkillScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SkillScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedSkillButton", SkillScene::pressedSkillButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", SkillScene::pressedIntro);
    return nullptr;
}

// The names must match the layout letter for letter. The buttons count from 0 and the icon sprites
// from 1, so slot 1 is m_btnSkill[0] together with m_spSkill1Icon. A member the layout does not
// name stays null, hence the null tests throughout.
bool SkillScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnEmbattle", engine::MenuItem, m_btnEmbattle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPet", engine::MenuItem, m_btnPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnEquip", engine::MenuItem, m_btnEquip);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStudy", engine::MenuItem, m_btnStudy);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnForget", engine::MenuItem, m_btnForget);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSkill[0]", engine::MenuItem, m_btnSkill[0]);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSkill[1]", engine::MenuItem, m_btnSkill[1]);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSkill[2]", engine::MenuItem, m_btnSkill[2]);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSkill[3]", engine::MenuItem, m_btnSkill[3]);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSkill1Icon", engine::Sprite, m_spSkill1Icon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSkill2Icon", engine::Sprite, m_spSkill2Icon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSkill3Icon", engine::Sprite, m_spSkill3Icon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSkill4Icon", engine::Sprite, m_spSkill4Icon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spNPCModel", engine::Sprite, m_spNPCModel);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSkillDetailIcon", engine::Sprite, m_spSkillDetailIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSkillDetailName", engine::LabelTTF, m_lblSkillDetailName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSkillDetailSP", engine::LabelTTF, m_lblSkillDetailSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSkillDetailCost", engine::LabelTTF, m_lblSkillDetailCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSkillDetailDesc", engine::LabelTTF, m_lblSkillDetailDesc);
    return false;
}

void SkillScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void SkillScene::onEnter() {
    LayoutScreen<SkillScene>::onEnter();
    m_bOnStage = true;
    // With no owner recorded, the first slot press builds the book list anew.
    m_bookListOwner = kNoOwner;
    m_selectedSlot = 1;
    // Taken off without cleanup because the same sprite is added again by placeMarker; m_marker
    // keeps it alive in between.
    m_marker->removeFromParentAndCleanup(false);
    emptyPanel();

    const std::size_t pets = GlobalData::sharedData()->getNPCList().size();
    // The first size is the window, which stays fixed; the second is the content, whose height
    // follows the number of pets.
    if (engine::ScrollView* view = createPetScrollView(engine::Size(kListWidth, kListHeight),
                                                       engine::Size(kListWidth, svscroll::listHeight(pets)), true)) {
        view->setPosition(kListX, kListY);
        addChild(view);
    }
    // Before a pet is chosen all four slots show a lock. These are plain sprites without a
    // delegate, so a tap on one does not reach onIconSelected, unlike the locks that
    // onPetScrollViewSelected puts in.
    for (std::uint16_t slot = 1; slot <= 4; ++slot) {
        if (engine::Sprite* holder = slotHolder(slot)) {
            holder->removeAllChildrenWithCleanup(true);
            placeInHolder(holder, engine::Sprite::create(kLockImage));
        }
        if (m_btnSkill[slot - 1]) m_btnSkill[slot - 1]->setEnabled(false);
    }
    // No pet is chosen yet: nothing to forget.
    if (m_btnForget) m_btnForget->setEnabled(false);
    pettabs::lock(*this, {m_btnEmbattle.get(), m_btnPet.get(), m_btnEquip.get()});
    checkDisplayManual(this, kClassName);
}

void SkillScene::onExit() {
    // Cleared first, so that an answer arriving from here on is ignored instead of being drawn on
    // a screen whose lists are gone.
    m_bOnStage = false;
    removeItemScrollView();
    removePetScrollView();
    LayoutScreen<SkillScene>::onExit();
}

// ------------------------------------------------------------------ the pets

engine::Sprite* SkillScene::slotHolder(std::uint16_t slot) const {
    // Slots count from 1 here. Any other number, kNoSlot included, gives null, so callers test the
    // result before using it.
    switch (slot) {
        case 1:
            return m_spSkill1Icon.get();
        case 2:
            return m_spSkill2Icon.get();
        case 3:
            return m_spSkill3Icon.get();
        case 4:
            return m_spSkill4Icon.get();
        default:
            return nullptr;
    }
}

bool SkillScene::ownsSelectedPet() const {
    const std::uint32_t petId = getSelectedPetID();
    // The list is held in a local so that begin and end belong to the same vector.
    const std::vector<SNPCStateInfoToClient> pets = GlobalData::sharedData()->getNPCList();
    return std::any_of(pets.begin(), pets.end(), [petId](const SNPCStateInfoToClient& p) { return p.key == petId; });
}

// Moves the one marker to a node; null just takes it off. The node's position is copied unchanged
// while the marker becomes a child of the scene, so the two must share a coordinate space.
void SkillScene::placeMarker(engine::Node* at) {
    m_marker->removeFromParentAndCleanup(false);
    if (!at) return;
    m_marker->setPosition(at->getPosition());
    addChild(m_marker.get());
}

void SkillScene::emptyPanel() {
    if (m_spSkillDetailIcon) m_spSkillDetailIcon->removeAllChildrenWithCleanup(true);
    for (engine::LabelTTF* label :
         {m_lblSkillDetailName.get(), m_lblSkillDetailSP.get(), m_lblSkillDetailCost.get(), m_lblSkillDetailDesc.get()})
        if (label) label->setString("");
}

// Makes a pet the one the whole screen works on. A skill value of 0 is a locked slot, 1 an open
// slot with nothing in it, and anything above 1 a skill's id. Values of 305, 1, 0, 0 give one
// skill icon, one bare slot and two locks.
void SkillScene::onPetScrollViewSelected(unsigned long petId) {
    GlobalData* data = GlobalData::sharedData();
    emptyPanel();
    m_marker->removeFromParentAndCleanup(false);
    // The slot, cost and book code reads this copy rather than the store, so it has to be in place
    // before readSkillData is called below.
    m_detail = data->getNPCDetailInfo(static_cast<std::uint32_t>(petId));

    for (std::uint16_t slot = 1; slot <= 4; ++slot) {
        const std::uint32_t value = m_detail.skill[slot - 1];
        engine::Sprite* holder = slotHolder(slot);
        if (holder) holder->removeAllChildrenWithCleanup(true);
        if (value > 1) {
            if (IconBase* icon = IconBase::create(data->getSkillInfo(value).Icon_for)) {
                // The icon is for show; it must not take the touches meant for the slot.
                icon->setTouchEnabled(false);
                placeInHolder(holder, icon);
            }
        } else if (value == 0) {
            if (IconBase* lock = IconBase::create(kLockImage)) {
                lock->setTag(slot);
                // As the lock's delegate, this scene gets the tap in onIconSelected and can offer
                // to open a slot.
                lock->setDelegate(this);
                placeInHolder(holder, lock);
            }
        }
        // A locked slot cannot be pressed, so pressedSkillButton normally sees slots that are
        // open, empty or filled.
        if (m_btnSkill[slot - 1]) m_btnSkill[slot - 1]->setEnabled(value != 0);
    }

    if (m_spNPCModel) {
        m_spNPCModel->removeAllChildrenWithCleanup(true);
        placeInHolder(m_spNPCModel.get(),
                      GlobalData::getAnimationFirstFrame(m_detail.Model_for, m_detail.ActPosition, "stand"));
    }
    // An open first slot is chosen at once. With a locked one the panel stays empty and the marker
    // stays off, as set at the top.
    if (m_detail.skill[0] != 0) {
        m_selectedSlot = 1;
        readSkillData(static_cast<std::uint32_t>(petId), 1);
        placeMarker(m_spSkill1Icon.get());
    }
    // These two come after readSkillData because they replace what it set: an empty first slot has
    // nothing to forget, and a learn has to wait for a slot press and a book.
    if (m_btnForget) m_btnForget->setEnabled(m_detail.skill[0] > 1);
    if (m_btnStudy) m_btnStudy->setEnabled(false);
    // The step test stands first, so nextManualStep is not called by a choice of pet made at
    // another point of the guide.
    if (atGuideStep(kPetChosenStep) && nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

// ------------------------------------------------------------------ the books

void SkillScene::createSkillBookList() {
    // Collects the books the chosen pet can use, which needs m_detail to hold that pet already.
    // The previous list is removed before the new one is made.
    GlobalData* data = GlobalData::sharedData();
    removeItemScrollView();
    m_books.clear();
    for (const SItemInfoToClient& item : data->getItemList()) {
        const GLOBAL_ITEM_INFO row = data->getItemInfo(item.itemType);
        if (row.Subtype != kBookSubtype) continue;
        // A book's D_value is the id of the skill it teaches, and that skill carries the series it
        // asks for.
        const std::int32_t series = data->getSkillInfo(row.D_value).Series_Req;
        // Series 0 suits every pet; a skill asking for series 3 is listed just for a pet of series
        // 3.
        if (series == 0 || series == static_cast<std::int32_t>(m_detail.Series)) m_books.push_back(item);
    }
    const auto count = static_cast<unsigned int>(m_books.size());
    if (engine::ScrollView* view =
            createItemScrollView(m_books, engine::Size(kListWidth, kListHeight),
                                 engine::Size(kListWidth, svscroll::listHeight(count)), count, false)) {
        view->setPosition(kListX, kListY);
        addChild(view);
    }
}

void SkillScene::onItemScrollViewSelected(unsigned long position) {
    // An enabled forget button means the chosen slot holds a skill. A book goes into an empty
    // slot, so the two buttons are not offered together here.
    const bool forgetOn = m_btnForget && m_btnForget->isEnabled();
    // A learn needs a slot to go into.
    if (m_btnStudy) m_btnStudy->setEnabled(!forgetOn && isSlot(m_selectedSlot));
    GlobalData* data = GlobalData::sharedData();
    // The panel previews the skill the book would teach, with its cost worked out for the pet on
    // screen.
    setSkillData(getSelectedPetID(),
                 data->getSkillInfo(data->getItemDetailInfo(static_cast<std::uint32_t>(position)).D_value));
    if (atGuideStep(kBookChosenStep) && nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

// ------------------------------------------------------------- the slot shown

void SkillScene::readSkillData(std::uint32_t petId, std::uint16_t slot) {
    // The slot is tested before it is used as an index: kNoSlot is 65535 and would otherwise read
    // entry 65534 of a four-entry array. A number that is no slot gets a default record instead.
    const GLOBAL_SKILL_INFO skill =
        isSlot(slot) ? GlobalData::sharedData()->getSkillInfo(m_detail.skill[slot - 1]) : GLOBAL_SKILL_INFO();
    if (m_btnForget) m_btnForget->setEnabled(skill.SkillID != 0);
    // Without a slot there is nothing to learn into.
    if (m_btnStudy) m_btnStudy->setEnabled(isSlot(slot) && getSelectedItemID() != POSITION_NONE);
    setSkillData(petId, skill);
}

void SkillScene::setSkillData(std::uint32_t, const GLOBAL_SKILL_INFO& skill) {
    // Id 0 stands for no skill, so the panel is cleared instead of keeping the last skill shown.
    if (skill.SkillID == 0) return emptyPanel();
    if (m_spSkillDetailIcon) {
        m_spSkillDetailIcon->removeAllChildrenWithCleanup(true);
        if (IconBase* icon = IconBase::create(skill.Icon_for)) {
            icon->setTouchEnabled(false);
            placeInHolder(m_spSkillDetailIcon.get(), icon);
        }
    }
    if (m_lblSkillDetailName) m_lblSkillDetailName->setString(skill.Name);
    // The cost is worked out in fractions and shown whole.
    const int cost = static_cast<int>(GlobalData::getSkillCost(m_detail.hp, m_detail.sp, skill));
    if (m_lblSkillDetailSP) m_lblSkillDetailSP->setString(engine::formatString("%d", cost));
    if (m_lblSkillDetailDesc) m_lblSkillDetailDesc->setString(skill.Overview);
    // The amount has been written by now, so type 0, a skill without cost, has to blank it again.
    // Types 1 and 2 change just the caption that says whether HP or SP is spent.
    switch (skill.Costtype) {
        case 0:
            if (m_lblSkillDetailSP) m_lblSkillDetailSP->setString("");
            if (m_lblSkillDetailCost) m_lblSkillDetailCost->setString("无消耗");
            break;
        case 1:
            if (m_lblSkillDetailCost) m_lblSkillDetailCost->setString("消耗HP：");
            break;
        case 2:
            if (m_lblSkillDetailCost) m_lblSkillDetailCost->setString("消耗SP：");
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------------- buttons

void SkillScene::pressedSkillButton(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    if (atGuideStep(kSlotPressedStep) && nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
    const int tag = button->getTag();
    // The tag less one becomes an index into m_detail.skill further down, so anything outside 1 to
    // 4 stops here.
    if (tag < 1 || tag > 4) return;
    m_selectedSlot = static_cast<std::uint16_t>(tag);
    // The two lists share one place, so the pets are hidden before the books can appear. The
    // answer to a request brings them back.
    if (engine::ScrollView* pets = getPetScrollView()) pets->setVisible(false);
    readSkillData(getSelectedPetID(), m_selectedSlot);
    // The book list is built once for a pet and then shown or hidden. Pressing slot 1 and then
    // slot 2 of one pet reuses it; another pet, or an answer that resets the owner, makes the next
    // press build it again.
    if (m_bookListOwner != getSelectedPetID()) {
        createSkillBookList();
        m_bookListOwner = getSelectedPetID();
    }
    engine::ScrollView* books = getItemScrollView();
    // Value 1, open and empty, is the one state a book can be learnt into. For the others the
    // study button is turned off again, since readSkillData enables it whenever an item is still
    // selected.
    if (m_detail.skill[m_selectedSlot - 1] == 1) {
        if (books) books->setVisible(true);
    } else {
        if (books) books->setVisible(false);
        if (m_btnStudy) m_btnStudy->setEnabled(false);
    }
    placeMarker(button);
}

void SkillScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The guide is told before the button acts, because several of the branches below can lead
    // away from this scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnEmbattle)) {
        pettabs::open(pettabs::kEmbattleScene);
    } else if (press.is(m_btnPet)) {
        pettabs::open(pettabs::kPetScene);
    } else if (press.is(m_btnEquip)) {
        pettabs::open(pettabs::kEquipScene);
    } else if (press.is(m_btnStudy)) {
        learn();
    } else if (press.is(m_btnForget)) {
        forget();
    }
}

void SkillScene::learn() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO book = data->getItemDetailInfo(getSelectedItemID());
    const std::uint32_t level = data->getNPCDetailInfo(getSelectedPetID()).level;
    // The price depends on both the skill in the book and the pet's level, so it is worked out at
    // each press.
    const std::uint32_t cost = data->getSkillStudyCost(book.D_value, level);
    // Having exactly the cost is enough. The cast to void lets a function without a result return
    // straight from a call that has one.
    if (data->getAvatarInfo().silver < cost)
        return (void)CFDialog::showAlert(this, engine::formatString("银两不够,需要%u银两! ", cost));
    if (getSelectedItemID() == POSITION_NONE || book.itemTypeId == 0 || !ownsSelectedPet() || !isSlot(m_selectedSlot))
        return (void)CFDialog::showAlert(this, "请先选择要学习技能的角色与要学习的技能! ");
    // Below main-city level 16 the request goes out without a question; at 16 and above the player
    // confirms the silver first.
    if (data->getMainCityLevel() < kConfirmLearnFrom) return sendLearn();
    CFDialog* question =
        CFDialog::createPrompt(engine::formatString("学习技能需要%u银两，确定？", cost), "取消", "确定", nullptr);
    if (!question) return;
    // The tag is how dialogClickedButtonAtIndex recognises this question when the player answers
    // it.
    question->setTag(kLearnDialogTag);
    question->setDelegate(this);
    question->show(this, engine::Point(0, 0));
}

void SkillScene::sendLearn() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO book = data->getItemDetailInfo(getSelectedItemID());
    // Checked again because this also runs from the dialog's answer, by which time the book, the
    // pet or the slot may have changed.
    if (book.itemTypeId == 0 || !ownsSelectedPet() || !isSlot(m_selectedSlot)) return;
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LEARN_SKILL request;
    request.bookPosition = static_cast<std::uint16_t>(getSelectedItemID());
    request.petId = static_cast<std::uint16_t>(getSelectedPetID());
    // Slots count from 0 in the message and from 1 on the screen: slot 3 is sent as 2.
    request.slot = static_cast<std::uint8_t>(m_selectedSlot - 1);
    // The book's record is kept now, since a learnt book may have left the inventory when the
    // answer comes and its D_value is still needed for the new icon.
    m_learningBook = data->getItemInfo(book.itemTypeId);
    // Learning and forgetting use the same operation code, so the answer cannot tell which it was.
    // This flag does, and it must be set before each send.
    m_learnOut = true;
    m_request.send(this, request, NPC_HANDLE_LEARN_SKILL);
}

void SkillScene::forget() {
    // Only a skill of an owned pet's chosen slot can go.
    if (!isSlot(m_selectedSlot) || !ownsSelectedPet()) return;
    // Reads the store, not m_detail, for the latest state. Values 0 and 1, locked and empty, hold
    // no skill to forget.
    if (GlobalData::sharedData()->getNPCDetailInfo(getSelectedPetID()).skill[m_selectedSlot - 1] <= 1) return;
    const SpendQuestion question{kForgetDialogTag, engine::formatString("遗忘技能需要%u仙石，确定？", kForgetPrice),
                                 "取消", "确定"};
    // sendForget can be reached through this callback or through the confirmation dialog's answer,
    // and makes its own checks in both cases.
    gateGoldSpend(this, this, kForgetPrice, rechargetag::kSkillScene, question, [this] { sendForget(); });
}

void SkillScene::sendForget() {
    if (!isSlot(m_selectedSlot) || !ownsSelectedPet()) return;
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LEARN_SKILL request;
    // A forget is a learn request with kNoBook where the book's position would be.
    request.bookPosition = raisemsg::kNoBook;
    request.petId = static_cast<std::uint16_t>(getSelectedPetID());
    request.slot = static_cast<std::uint8_t>(m_selectedSlot - 1);
    // Drops the chosen book too; otherwise readSkillData would find an item selected and could
    // enable the study button for it.
    setSelectedItemID(POSITION_NONE);
    m_learnOut = false;
    m_request.send(this, request, NPC_HANDLE_LEARN_SKILL);
}

// Goes by the number of open slots and not by which lock was tapped. Hero-series characters and
// pets under level 5 get an explanation instead of an offer, as their slots open in another way.
void SkillScene::onIconSelected(IconBase*) {
    if (!ownsSelectedPet()) return;
    if (m_detail.Series == kHeroSeries) return (void)CFDialog::showAlert(this, "主角技能格升至一定级别后会自动开启!");
    if (m_detail.level < kFirstSlotLevel) return (void)CFDialog::showAlert(this, "宠物达到5级将自动开放首个技能格!");
    // Any value but 0 counts as open, filled or not. Values of 305, 1, 0, 0 count two, so the next
    // slot costs 50.
    const int open = static_cast<int>(std::count_if(std::begin(m_detail.skill), std::end(m_detail.skill),
                                                    [](std::uint32_t value) { return value != 0; }));
    const std::uint32_t price = slotPrice(open);
    if (price == 0) return;
    const SpendQuestion question{kOpenDialogTag, engine::formatString("打开技能格子需要%d仙石，确定？", price), "取消",
                                 "确定"};
    gateGoldSpend(
        this, this, price, rechargetag::kSkillScene, question, [this] { sendOpen(); },
        engine::formatString("需要%d仙石,您的仙石不足,是否充值？ ", price));
}

void SkillScene::sendOpen() {
    if (!ownsSelectedPet()) return;
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_NPC_SKILL request;
    // The message names the pet but no slot.
    request.petId = static_cast<std::uint16_t>(getSelectedPetID());
    m_request.send(this, request, NPC_HANDLE_OPEN_NPC_SKILL);
}

void SkillScene::keyBackClicked() { goBack(); }

void SkillScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    // A GoldTipsDialog may carry the same tag, so the type is tested as well and such a dialog
    // goes on to the handlers below.
    if (dialog->getTag() == kLearnDialogTag && !dynamic_cast<GoldTipsDialog*>(dialog)) {
        // Index 1 is the second button, confirm; cancelling sends nothing.
        if (index == 1) sendLearn();
        return;
    }
    // Each helper returns true once it has dealt with the dialog, so at most one of them answers
    // it. What neither spending question claims is tried as the recharge prompt.
    if (answerSpendConfirmation(dialog, index, kForgetDialogTag, [this] { sendForget(); })) return;
    if (answerSpendConfirmation(dialog, index, kOpenDialogTag, [this] { sendOpen(); })) return;
    answerRechargePrompt(dialog, index, rechargetag::kSkillScene);
}

// ------------------------------------------------------------------- answers

void SkillScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void SkillScene::onSocketDidReadData(engine::ByteBuffer* data) {
    if (!m_bOnStage) return;
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Goes on just for an operation this scene has asked for and not yet had answered.
    if (!m_request.take(answer.operation)) return;

    if (engine::ScrollView* pets = getPetScrollView()) pets->setVisible(true);
    // A learn can change which books are owned, so the list is dropped and its owner reset with
    // it; keeping the owner would stop the next slot press from building a new one.
    removeItemScrollView();
    m_bookListOwner = kNoOwner;
    GlobalData* store = GlobalData::sharedData();
    const std::uint32_t petId = getSelectedPetID();
    switch (answer.operation) {
        case NPC_HANDLE_LEARN_SKILL:
            // A learn that was carried out but did not succeed is told apart from a refused
            // request, which shows its operation and result codes.
            if (answer.result == NPC_HANDLE_LEARN_FAILED) {
                TipsDialog::sharedTipsDialog("很遗憾,技能学习失败!")->show(this);
            } else if (answer.result != NPC_HANDLE_SUCCESS) {
                CFDialog::showAlert(
                    this, engine::formatString("技能操作失败，系统错误（%d-%d）", static_cast<int>(answer.operation),
                                               static_cast<int>(answer.result)));
            } else if (!m_learnOut) {
                CFDialog::showAlert(this, "遗忘技能成功");
                // The copy is renewed before readSkillData, which takes the slot's skill from it.
                m_detail = store->getNPCDetailInfo(petId);
                readSkillData(petId, kNoSlot);
                // m_selectedSlot still names the forgotten slot, even though the panel was just
                // given kNoSlot, so the right icon goes.
                if (engine::Sprite* holder = slotHolder(m_selectedSlot)) holder->removeAllChildrenWithCleanup(true);
            } else {
                TipsDialog::sharedTipsDialog("恭喜!技能学习成功!")->show(this);
                if (engine::Sprite* holder = slotHolder(m_selectedSlot)) {
                    holder->removeAllChildrenWithCleanup(true);
                    placeInHolder(holder, engine::Sprite::create(store->getSkillInfo(m_learningBook.D_value).Icon_for));
                }
                m_detail = store->getNPCDetailInfo(petId);
                // The panel shows the new skill, so this has to run while m_selectedSlot is still
                // the learnt slot; the choice is dropped two lines further on.
                readSkillData(petId, m_selectedSlot);
                setSelectedItemID(POSITION_NONE);
                m_selectedSlot = kNoSlot;
                // No slot is chosen now: neither button has one to act on.
                if (m_btnForget) m_btnForget->setEnabled(false);
                if (m_btnStudy) m_btnStudy->setEnabled(false);
            }
            return;
        case NPC_HANDLE_OPEN_NPC_SKILL:
            if (answer.result != NPC_HANDLE_SUCCESS) return (void)CFDialog::showAlert(this, "打开技能格子失败");
            selectPetListItem(petId);
            CFDialog::showAlert(this, "打开技能格子成功");
            return;
        default:
            return;
    }
}
