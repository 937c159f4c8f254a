/*
 * Shows a picture that loads in the background, turns it into a button and opens a detail pop-up
 * when tapped. init starts the load and onTextureLoaded builds the button, then applies the colour
 * and touch settings stored so far. A press goes through onIconPressed to showIconDetail, where
 * the pet and item icons fetch their record, build a holder scene through WidgetScreenHooks, fill
 * its first child and add the holder to the topmost ancestor. They keep a reference to the holder
 * and drop it once it has left its parent.
 */
#include "Widgets/IconBase.h"

#include <cstring>

#include "Widgets/WidgetScreens.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {
constexpr std::uint8_t kDarkened = 125;

Color3B darkened(const Color3B& c) {
    // The product is computed as int, so it does not wrap at 255: 200 * 125 / 255 gives 98, and
    // 255 gives 125.
    auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * kDarkened / 255); };
    return Color3B(scale(c.r), scale(c.g), scale(c.b));
}

// The pop-up's layer: the holder's first child.
template <class Screen>
Screen* popupOf(Node* holder) {
    // Null for a missing or empty holder and for a first child of another type. The icons then
    // skip filling the pop-up but still show the holder.
    return holder && holder->getChildrenCount() > 0 ? dynamic_cast<Screen*>(holder->getChildAt(0)) : nullptr;
}

Scene* buildHolder(const std::function<Scene*()>& factory, const char* what) {
    Scene* holder = factory ? factory() : nullptr;
    if (!holder) log("%s: no pop-up to open", what);
    return holder;
}
}  // namespace

// IconBase

IconBase* IconBase::create(const std::string& picture) { return createAutoreleased<IconBase>(picture); }

bool IconBase::init(const std::string& picture) {
    if (!Layer::init()) return false;
    setContentSize(Size());
    TextureCache::getInstance()->addImageAsync(picture, this, callfuncO_selector(IconBase::onTextureLoaded));
    return true;
}

void IconBase::onTextureLoaded(Ref* object) {
    auto* texture = dynamic_cast<Texture2D*>(object);
    // Without a texture the icon stays empty. A second call is ignored, so there is never a second
    // menu.
    if (!texture || m_pTexture) return;
    m_pTexture = texture;
    const Size size = texture->getContentSize();
    setContentSize(size);

    // Three sprites share the one texture because each state carries its own tint.
    Sprite* normal = Sprite::createWithTexture(texture);
    Sprite* selected = Sprite::createWithTexture(texture);
    Sprite* disabled = Sprite::createWithTexture(texture);
    selected->setColor(Color3B(kDarkened, kDarkened, kDarkened));
    disabled->setColor(Color3B(kDarkened, kDarkened, kDarkened));
    m_pIcon = MenuItemSprite::create(normal, selected, disabled, this, menu_selector(IconBase::onIconPressed));
    m_pMenu = Menu::createWithItem(m_pIcon);
    m_pMenu->setContentSize(size);
    m_pMenu->setPosition(Point(0, 0));
    addChild(m_pMenu);

    m_pIcon->setOpacity(0);
    m_pIcon->runAction(FadeIn::create(0.1f));
    // Both setters only store their value while the button is missing, so they are run again here,
    // after m_pIcon and m_pMenu exist.
    setColor(m_tColor);
    setTouchEnabled(m_bTouchEnabled);
    // Comes last, so an override finds the button finished.
    onImageLoaded(texture);
}

void IconBase::setColor(const Color3B& color) {
    m_tColor = color;
    if (!m_pIcon) return;
    m_pIcon->getNormalImage()->setColor(color);
    m_pIcon->getSelectedImage()->setColor(darkened(color));
    m_pIcon->getDisabledImage()->setColor(darkened(color));
}

void IconBase::setTouchEnabled(bool enabled) {
    m_bTouchEnabled = enabled;
    if (m_pMenu) m_pMenu->setTouchEnabled(enabled);
}

Node* IconBase::getRootParent() { return getRootParent(this); }

Node* IconBase::getRootParent(Node* node) { return node ? node->getRoot() : nullptr; }

void IconBase::onIconPressed(Ref*) {
    // The pop-up or the delegate may release the icon while this runs. Each showIconDetail here
    // returns true even when no pop-up opens, so the delegate is told of those taps too.
    RefPtr<IconBase> keep(this);
    if (m_bEnabledDetail && !showIconDetail()) return;
    if (m_pDelegate) m_pDelegate->onIconSelected(this);
}

void IconBase::addDetailHolder(Node* holder) {
    if (Node* root = getRootParent()) root->addChild(holder);
}

// NPCIcon

NPCIcon* NPCIcon::create(const std::string& picture, std::uint32_t npcId, std::uint32_t npcPos) {
    NPCIcon* icon = createAutoreleased<NPCIcon>(picture);
    if (icon) {
        icon->m_nNPCID = npcId;
        icon->m_nNPCPos = npcPos;
    }
    return icon;
}

bool NPCIcon::showIconDetail() {
    if (m_nNPCID == 0) return true;
    GlobalData* data = GlobalData::sharedData();
    if (m_nNPCPos == kNotOwned) {
        // The reset clears what an earlier tap left. The cast then assigns just the base part from
        // the pet table, and petKey marks the pet as not owned.
        m_tNPCDetailInfo = GLOBAL_NPC_DETAIL_INFO();
        static_cast<GLOBAL_NPC_INFO&>(m_tNPCDetailInfo) = data->getNPCInfo(m_nNPCID);
        m_tNPCDetailInfo.petKey = kNotOwned;
    } else {
        // Fetched again on each tap, so the pop-up shows the pet's present state.
        m_tNPCDetailInfo = data->getNPCDetailInfo(m_nNPCPos);
    }
    Scene* holder = buildHolder(WidgetScreenHooks::shared().npcInfoScene, "NPCIcon");
    if (!holder) return true;
    m_pDetailHolder = holder;
    if (NPCInfoScreen* popup = popupOf<NPCInfoScreen>(holder)) {
        popup->setNPCInfo(m_tNPCDetailInfo);
        popup->setEnableControl(false);
    }
    addDetailHolder(holder);
    return true;
}

// The reference is cleared only here or replaced by the next pop-up, so a closed holder stays in
// memory until then.
Node* NPCIcon::getDetailHolder() {
    // The pop-up closes itself by leaving its parent.
    if (m_pDetailHolder && !m_pDetailHolder->getParent()) m_pDetailHolder = nullptr;
    return m_pDetailHolder.get();
}

// ItemIcon

ItemIcon* ItemIcon::create(const std::string& picture, std::uint32_t itemId, std::uint32_t pos) {
    ItemIcon* icon = createAutoreleased<ItemIcon>(picture);
    if (icon) {
        icon->m_nItemID = itemId;
        icon->m_nPos = pos;
    }
    return icon;
}

bool ItemIcon::showIconDetail() {
    if (m_nItemID == 0) return true;
    GlobalData* data = GlobalData::sharedData();
    if (m_nPos == kNotOwned) {
        // An item not held has no record of its own: an all-zero one with just the type from the
        // item table stands in for it.
        SItemInfoToClient item{};
        item.itemType = data->getItemInfo(m_nItemID).Itemtype;
        m_tItemDetail = data->getItemDetailInfo(item);
    } else {
        m_tItemDetail = data->getItemDetailInfo(m_nPos);
    }
    const WidgetScreenHooks& hooks = WidgetScreenHooks::shared();
    // The detail must be fetched first, since its subtype picks the screen: 4 opens the equipment
    // pop-up, 5 the item one.
    Scene* holder = isEquipment(m_tItemDetail) ? buildHolder(hooks.equipInfoScene, "ItemIcon")
                                               : buildHolder(hooks.commodityInfoScene, "ItemIcon");
    if (!holder) return true;
    m_pDetailHolder = holder;
    if (ItemInfoScreen* popup = popupOf<ItemInfoScreen>(holder)) {
        popup->setItemDetail(m_tItemDetail);
        popup->setEnableControl(false);
    }
    addDetailHolder(holder);
    // Must follow addDetailHolder: getDetailHolder drops a holder without a parent, so an earlier
    // call would lose both the reference and the message.
    passExtraMessage();
    return true;
}

void ItemIcon::setExtraMessage(const std::string& text) {
    // Cut to the field, never inside a character, whatever its length.
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t width = utf8CharacterBytes(text, length);
        // One byte is kept for the terminator. Three-byte characters fill exactly 255 bytes with
        // 85 of them; with one single-byte character in front, the cut falls at 253, since the
        // next would reach 256.
        if (length + width > kExtraMessageSize - 1) break;
        length += width;
    }
    std::memcpy(m_szExtraMessage, text.data(), length);
    m_szExtraMessage[length] = '\0';
    passExtraMessage();
}

void ItemIcon::passExtraMessage() {
    // With no pop-up open this does nothing; the text stays in the field, and showIconDetail
    // passes it on at the next opening.
    if (ItemInfoScreen* popup = popupOf<ItemInfoScreen>(getDetailHolder())) popup->setExtraMessage(m_szExtraMessage);
}

Node* ItemIcon::getDetailHolder() {
    if (m_pDetailHolder && !m_pDetailHolder->getParent()) m_pDetailHolder = nullptr;
    return m_pDetailHolder.get();
}
