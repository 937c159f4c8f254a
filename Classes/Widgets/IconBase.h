#pragma once

#include <cstdint>
#include <string>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Texture.h"

class IconBase;

// Told of taps on an icon.
class IconBaseDelegate {
public:
    virtual void onIconSelected(IconBase* /*icon*/) {}

protected:
    ~IconBaseDelegate() = default;
};

// A tappable picture of a pet or an item. The picture loads in the
// background and then fades in as a three-state button centred on the icon's
// position; until then the icon shows nothing and takes no taps. A tap opens
// the detail pop-up first (unless detail is disabled) and then tells the
// delegate. Colour, touch and detail settings may be made before the picture
// has loaded.
class IconBase : public engine::Layer {
public:
    static IconBase* create(const std::string& picture);
    IconBase() = default;
    using Layer::init;
    virtual bool init(const std::string& picture);

    virtual IconBaseDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(IconBaseDelegate* delegate) { m_pDelegate = delegate; }
    // The button, or nullptr until the picture has loaded.
    virtual engine::MenuItemSprite* getIcon() const { return m_pIcon; }
    virtual engine::Texture2D* getTexture() const { return m_pTexture.get(); }
    // Opens the detail pop-up; whether the tap counts (the delegate is then told).
    virtual bool showIconDetail() { return true; }
    virtual void onImageLoaded(engine::Texture2D* /*texture*/) {}

    // The picture's tint; the pressed and disabled images get it darkened to 125/255.
    void setColor(const engine::Color3B& color) override;
    const engine::Color3B& getColor() const override { return m_tColor; }
    // Whether the button takes touches (the icon layer itself never does).
    void setTouchEnabled(bool enabled) override;
    bool isIconTouchEnabled() const { return m_bTouchEnabled; }
    void setEnabledDetail(bool enabled) { m_bEnabledDetail = enabled; }
    bool isEnabledDetail() const { return m_bEnabledDetail; }

    // Where the pop-ups go: the topmost ancestor of the icon, or of `node`.
    engine::Node* getRootParent();
    static engine::Node* getRootParent(engine::Node* node);

    void onIconPressed(engine::Ref* sender);
    void onTextureLoaded(engine::Ref* texture);

protected:
    // The holder of an open pop-up, added to the topmost ancestor.
    void addDetailHolder(engine::Node* holder);

private:
    bool m_bEnabledDetail = true;
    bool m_bTouchEnabled = true;
    engine::Color3B m_tColor{255, 255, 255};
    IconBaseDelegate* m_pDelegate = nullptr;    // not owned
    engine::MenuItemSprite* m_pIcon = nullptr;  // in its own menu, a child
    engine::RefPtr<engine::Texture2D> m_pTexture;
    engine::Menu* m_pMenu = nullptr;  // child
};

// A pet: the pet's table id and, for a pet the player owns, its key
// (kNotOwned otherwise). A tap opens the pet detail pop-up, read-only.
class NPCIcon : public IconBase {
public:
    static constexpr std::uint32_t kNotOwned = 65535;

    static NPCIcon* create(const std::string& picture, std::uint32_t npcId, std::uint32_t npcPos = kNotOwned);

    bool showIconDetail() override;
    virtual std::uint32_t getNPCID() const { return m_nNPCID; }
    virtual std::uint32_t getNPCPos() const { return m_nNPCPos; }
    virtual GLOBAL_NPC_DETAIL_INFO getNPCDetailInfo() const { return m_tNPCDetailInfo; }

    // The open pop-up's holder, or nullptr once it closed.
    engine::Node* getDetailHolder();

private:
    engine::RefPtr<engine::Node> m_pDetailHolder;
    std::uint32_t m_nNPCID = 0;
    std::uint32_t m_nNPCPos = kNotOwned;
    GLOBAL_NPC_DETAIL_INFO m_tNPCDetailInfo;
};

// An item: its table id and, for one the player holds, its position
// (kNotOwned otherwise). A tap opens the equipment pop-up (subtypes 0 to 4)
// or the item pop-up, read-only, with the extra message under the item.
class ItemIcon : public IconBase {
public:
    static constexpr std::uint32_t kNotOwned = 65535;
    static constexpr std::size_t kExtraMessageSize = 256;

    static ItemIcon* create(const std::string& picture, std::uint32_t itemId, std::uint32_t pos = kNotOwned);
    static bool isEquipment(const GLOBAL_ITEM_DETAIL_INFO& detail) { return detail.Subtype <= 4; }

    bool showIconDetail() override;
    virtual std::uint32_t getItemID() const { return m_nItemID; }
    virtual std::uint32_t getPos() const { return m_nPos; }
    virtual GLOBAL_ITEM_DETAIL_INFO getItemDetail() const { return m_tItemDetail; }

    // Kept (up to 255 bytes, cut at a character) and shown in the open pop-up at once.
    void setExtraMessage(const std::string& text);
    const char* getExtraMessage() const { return m_szExtraMessage; }
    engine::Node* getDetailHolder();

private:
    void passExtraMessage();

    engine::RefPtr<engine::Node> m_pDetailHolder;
    char m_szExtraMessage[kExtraMessageSize] = {};
    std::uint32_t m_nItemID = 0;
    std::uint32_t m_nPos = kNotOwned;
    GLOBAL_ITEM_DETAIL_INFO m_tItemDetail;
};
