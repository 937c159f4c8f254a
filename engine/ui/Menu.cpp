/*
 * Provides touchable menu items and the menu that drives them. The menu follows one touch at a
 * time: it highlights the item under the finger, moves the highlight as the finger slides, and
 * activates the item if the touch ends on it. Activation calls the target's selector and then the
 * callback. The item types change their look by overriding selected(), unselected() and
 * setEnabled(), and they rely on the base versions to keep the flags. How an override orders its
 * own work around the base call matters wherever it compares the old flag with the new one.
 */
#include "engine/ui/Menu.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/ImageNames.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace engine {

// MenuItem

MenuItem* MenuItem::create() { return create(nullptr, nullptr); }

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    return createAutoreleasedWith<MenuItem>([&](MenuItem* i) { return i->initWithTarget(target, selector); });
}

MenuItem::MenuItem() { m_anchorPoint = Point(0.5f, 0.5f); }

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    setAnchorPoint(Point(0.5f, 0.5f));
    m_target = target;
    m_selector = selector;
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    m_target = target;
    m_selector = selector;
}

void MenuItem::activate() {
    if (!m_enabled) return;
    // The handler may drop the last reference to this item, and m_callback is still read after the
    // selector returns.
    RefPtr<MenuItem> keep(this);
    Ref* target = m_target;
    SEL_MenuHandler selector = m_selector;
    if (target && selector) (target->*selector)(this);
    if (m_callback) {
        // Runs a copy, so a callback that replaces or clears m_callback does not destroy the
        // function being executed.
        std::function<void(Ref*)> callback = m_callback;
        callback(this);
    }
}

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }

// The box in the parent's space, from the unscaled content size. An item of 40 x 20 at (100, 50)
// with a centred anchor starts at (80, 40).
Rect MenuItem::rect() const {
    return Rect(m_position.x - m_contentSize.width * m_anchorPoint.x,
                m_position.y - m_contentSize.height * m_anchorPoint.y, m_contentSize.width, m_contentSize.height);
}

// MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    return createAutoreleasedWith<MenuItemSprite>(
        [&](MenuItemSprite* i) { return i->initWithNormalSprite(normal, selected, disabled, target, selector); });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// slot refers to one of the three image members, so the assignment at the end updates that member.
// A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    // Setting the same image again must stop here, or the final removeChild() would take out the
    // node that was just added.
    if (image == slot) return;
    if (image) {
        image->setAnchorPoint(Point(0, 0));
        image->setPosition(0, 0);
        // A node can have one parent, so it has to leave its old one before addChild().
        if (image->getParent()) image->removeFromParent();
        addChild(image, zOrder);
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normalImage, image, 0);
    // The item's size follows the normal image alone. Larger selected or disabled images do not
    // change it, and clearing the normal image keeps the last size.
    if (m_normalImage) setContentSize(m_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image, 1);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabledImage, image, 2);
    updateImagesVisibility();
}

// Disabled takes precedence over selected, and a state without its own image falls back to the
// normal one. The result is null if that is unset too.
Node* MenuItemSprite::getShownImage() const {
    if (!m_enabled && m_disabledImage) return m_disabledImage;
    if (m_enabled && m_selected && m_selectedImage) return m_selectedImage;
    return m_normalImage;
}

// The images stay children throughout and a change of state just switches their visibility. This
// has to run after a change to a slot or flag that getShownImage() reads.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = getShownImage();
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setColor(const Color3B& color) {
    MenuItem::setColor(color);
    // Hidden images are tinted as well, so the colour does not jump when the state changes.
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage})
        if (image) image->setColor(color);
}

void MenuItemSprite::setOpacity(std::uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage})
        if (image) image->setOpacity(opacity);
}

// MenuItemImage

MenuItemImage* MenuItemImage::create() { return createAutoreleased<MenuItemImage>(); }

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    return create(normal, selected, std::string(), nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     SEL_MenuHandler selector) {
    return create(normal, selected, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleasedWith<MenuItemImage>(
        [&](MenuItemImage* i) { return i->initWithNormalImage(normal, selected, disabled, target, selector); });
}

// Makes a valid item without images; they can be supplied later through the sprite frame setters.
bool MenuItemImage::init() { return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr, nullptr); }

// The normal image is required and its absence fails the init. The other two are optional, and
// getShownImage() covers for them when they are left out.
bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    Sprite* normalSprite = spriteForImage(normal);
    if (!normalSprite) {
        log("MenuItemImage: no image \"%s\"", normal.c_str());
        return false;
    }
    auto optional = [](const std::string& name) -> Sprite* {
        // An empty name means the image is not wanted, so it is not logged as a missing one.
        if (name.empty()) return nullptr;
        Sprite* sprite = spriteForImage(name);
        if (!sprite) log("MenuItemImage: no image \"%s\", left out", name.c_str());
        return sprite;
    };
    return initWithNormalSprite(normalSprite, optional(selected), optional(disabled), target, selector);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

// MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, nullptr, nullptr); }

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleasedWith<MenuItemLabel>(
        [&](MenuItemLabel* i) { return i->initWithLabel(label, target, selector); });
}

bool MenuItemLabel::initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector)) return false;
    setLabel(label);
    return true;
}

// Passing null removes the current label and leaves the content size as it was.
void MenuItemLabel::setLabel(Node* label) {
    if (label == m_label) return;
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (!label) return;
    if (label->getParent()) label->removeFromParent();
    label->setAnchorPoint(Point(0, 0));
    label->setPosition(0, 0);
    addChild(label);
    setContentSize(label->getContentSize());
    // Recorded now so that enabling the item later has a colour to bring back.
    m_colorBackup = label->getColor();
}

void MenuItemLabel::setString(const std::string& text) {
    // The cast gives null for no label and for a node without the LabelProtocol interface, and the
    // call then does nothing. Otherwise the item's size is read again, because new text can change
    // the label's size.
    if (auto* label = dynamic_cast<LabelProtocol*>(m_label)) {
        label->setString(text);
        setContentSize(m_label->getContentSize());
    }
}

void MenuItemLabel::selected() {
    // The test for !m_selected keeps a repeated call from saving the enlarged scale: from 1.0, a
    // second pass would store 1.2 and grow the label to 1.44. The base call comes last because it
    // sets the flag tested here.
    if (m_enabled && !m_selected) {
        m_scaleBackup = getScale();
        setScale(m_scaleBackup * 1.2f);
    }
    MenuItem::selected();
}

void MenuItemLabel::unselected() {
    // Tests the flag before the base call clears it, so an unselected() without a matching
    // selected() does not apply an outdated scale.
    if (m_enabled && m_selected) setScale(m_scaleBackup);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Colours are swapped on a real change alone. Disabling twice would otherwise save the
    // disabled colour as the one to restore. The base call follows because it overwrites the old
    // value compared here.
    if (m_enabled != enabled && m_label) {
        if (!enabled) {
            m_colorBackup = m_label->getColor();
            m_label->setColor(m_disabledColor);
        } else {
            m_label->setColor(m_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// MenuItemToggle

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items) {
    return createAutoreleasedWith<MenuItemToggle>(
        [&](MenuItemToggle* t) { return t->initWithItems(target, selector, items); });
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    std::vector<MenuItem*> items;
    if (item) items.push_back(item);
    return create(nullptr, nullptr, items);
}

bool MenuItemToggle::initWithItems(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items) {
    if (!initWithTarget(target, selector)) return false;
    for (MenuItem* item : items) addSubItem(item);
    return true;
}

// Balances the retain() in addSubItem().
MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : m_subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // Sub-items that are not shown are not children, so the toggle needs its own reference to keep
    // them alive.
    item->retain();
    m_subItems.push_back(item);
    // The first sub-item is shown at once, which also gives the toggle its size.
    if (m_subItems.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::selectedItem() const {
    return m_selectedIndex < m_subItems.size() ? m_subItems[m_selectedIndex] : nullptr;
}

// Swaps the shown child and takes over its size. An index out of range is ignored.
void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= m_subItems.size()) return;
    // The old item is looked up before m_selectedIndex changes. The parent check covers the first
    // call, when index 0 already names an item that has not been added. The item leaves without
    // cleanup because it may be shown again.
    if (MenuItem* shown = selectedItem(); shown && shown->getParent() == this) removeChild(shown, false);
    m_selectedIndex = index;
    MenuItem* item = m_subItems[index];
    addChild(item);
    const Size size = item->getContentSize();
    setContentSize(size);
    item->setPosition(size.width / 2, size.height / 2);
}

void MenuItemToggle::activate() {
    if (!m_enabled) return;
    // Advances before the handler runs, so the handler sees the new choice. With three items,
    // index 2 goes to (2 + 1) % 3 = 0. The check for an empty list prevents a modulo by zero.
    if (!m_subItems.empty()) setSelectedIndex(static_cast<unsigned int>((m_selectedIndex + 1) % m_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // Reaches just the sub-item shown now, so a highlight has to be taken back before the toggle
    // switches to another one.
    if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are included, so one shown later already has the right state.
    for (MenuItem* item : m_subItems) item->setEnabled(enabled);
}

// Menu

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    return createAutoreleasedWith<Menu>([&](Menu* m) { return m->initWithItems(items); });
}

Menu* Menu::createWithItem(MenuItem* item) {
    std::vector<MenuItem*> items;
    if (item) items.push_back(item);
    return create(items);
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // The touch settings are in place before setTouchEnabled(true), so enabling finds the final
    // values.
    m_touchPriority = kMenuTouchPriority;
    m_swallowsTouches = true;
    m_touchMode = TouchMode::OneByOne;
    setTouchEnabled(true);
    m_enabled = true;
    const Size win = Director::getInstance()->getWinSize();
    // Puts the menu's origin at the middle of the window, the point around which the align methods
    // centre their items.
    setPosition(win.width / 2, win.height / 2);
    for (MenuItem* item : items) addChild(item);
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    // The topmost item first: the last child is drawn last.
    for (std::size_t i = m_children->count(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(m_children->objectAtIndex(i));
        // Hidden and disabled items are passed over, so an item underneath can take the touch.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // While one touch is being followed a second is refused, since there is a single
    // m_selectedItem to track. Returning true claims the touch, so its later events come to this
    // menu.
    if (m_tracking || !m_enabled || !isRunning() || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_tracking = true;
    m_selectedItem = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!m_tracking) return;
    MenuItem* item = itemForTouch(touch);
    // No change of item means no repeated selected() call. When the finger slides off,
    // m_selectedItem becomes null but tracking goes on, so sliding back or onto another item
    // highlights it.
    if (item == m_selectedItem.get()) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!m_tracking) return;
    // The tracking state is reset before item code runs. If the handler takes the menu off the
    // scene, onExit() then finds nothing to undo. The local references keep the menu and the item
    // alive until this method returns.
    m_tracking = false;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    if (!item) return;
    // Must come before activate(): a toggle changes its shown sub-item there, and the highlight
    // has to leave the old one first.
    item->unselected();
    // Only an item still in this menu and under the finger fires.
    if (item->getParent() == this && itemForTouch(touch) == item.get()) item->activate();
}

// Drops the highlight as touchEnded() does, but without activating the item.
void Menu::touchCancelled(Touch*) {
    if (!m_tracking) return;
    m_tracking = false;
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    if (item) item->unselected();
}

void Menu::onExit() {
    // If the menu leaves mid-touch, a leftover m_tracking would make touchBegan() refuse new
    // touches after it returns, and the item would stay highlighted.
    if (m_tracking) {
        m_tracking = false;
        if (m_selectedItem) m_selectedItem->unselected();
        m_selectedItem = nullptr;
    }
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starts at -padding because the loop adds one padding per child, while n children have n - 1
    // gaps. Heights 20 and 30 with padding 10 give 60, so y starts at 30 and the children are
    // placed at 20 and -15, the first on top.
    float height = -padding;
    for (Ref* r : *m_children)
        height += static_cast<Node*>(r)->getContentSize().height * static_cast<Node*>(r)->getScaleY() + padding;
    float y = height / 2;
    for (Ref* r : *m_children) {
        auto* child = static_cast<Node*>(r);
        const float h = child->getContentSize().height * child->getScaleY();
        // Positions the child by its middle, which fits the centred anchor that menu items start
        // with.
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Works like the vertical version, but from left to right: widths 20 and 30 with padding 10
    // total 60, x starts at -30, and the children are placed at -20 and 15.
    float width = -padding;
    for (Ref* r : *m_children)
        width += static_cast<Node*>(r)->getContentSize().width * static_cast<Node*>(r)->getScaleX() + padding;
    float x = -width / 2;
    for (Ref* r : *m_children) {
        auto* child = static_cast<Node*>(r);
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

}  // namespace engine
