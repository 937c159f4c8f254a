#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/core/Node.h"

namespace engine {

class SpriteFrame;

// Touch priority of menus, just behind modal layers (-129).
constexpr int kMenuTouchPriority = -128;

// Something a menu can tap. The menu selects it while a finger rests on it
// and activates it when the finger leaves it there. Activation calls the
// target's selector with the item as the sender; the target is not retained
// (it is usually the screen that holds the menu).
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    MenuItem();
    bool init() override { return initWithTarget(nullptr, nullptr); }
    virtual bool initWithTarget(Ref* target, SEL_MenuHandler selector);

    void setTarget(Ref* target, SEL_MenuHandler selector);
    Ref* getTarget() const { return m_target; }
    SEL_MenuHandler getSelector() const { return m_selector; }
    // A callback instead of (or beside) the target; called after it.
    void setCallback(std::function<void(Ref*)> callback) { m_callback = std::move(callback); }

    // Calls the target when the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The item's box in its parent's space.
    Rect rect() const;

protected:
    Ref* m_target = nullptr;  // not retained
    SEL_MenuHandler m_selector = nullptr;
    std::function<void(Ref*)> m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// An item shown by three images (any nodes, usually sprites): normal, and
// optionally selected and disabled; the state's image is shown, the normal
// one where the state has none. Its size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);

    virtual void setNormalImage(Node* image);
    virtual void setSelectedImage(Node* image);
    virtual void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }
    // The image shown now.
    Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Colour and opacity reach every image.
    void setColor(const Color3B& color) override;
    void setOpacity(std::uint8_t opacity) override;

protected:
    void replaceImage(Node*& slot, Node* image, int zOrder);
    void updateImagesVisibility();

    Node* m_normalImage = nullptr;  // children of the item
    Node* m_selectedImage = nullptr;
    Node* m_disabledImage = nullptr;
};

// A sprite item from images named as layouts name them (a sprite-frame name,
// else a file). Fails to create (nullptr) when the normal image is missing;
// a missing selected or disabled image is logged and left out.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Ref* target, SEL_MenuHandler selector);
    bool init() override;
    bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             Ref* target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

// An item showing a label node (a LabelTTF, a bitmap label or any node).
// Selected, it is shown 1.2 times larger; disabled, in the disabled colour.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, Ref* target, SEL_MenuHandler selector);
    bool initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector);

    virtual void setLabel(Node* label);
    Node* getLabel() const { return m_label; }
    // The label's text when it is a label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { m_disabledColor = color; }
    const Color3B& getDisabledColor() const { return m_disabledColor; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    Node* m_label = nullptr;  // child of the item
    Color3B m_disabledColor{126, 126, 126};
    Color3B m_colorBackup;
    float m_scaleBackup = 1.f;
};

// An item that steps through sub-items; activation shows the next one first,
// then calls the target.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
    static MenuItemToggle* create(MenuItem* item);
    bool initWithItems(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return m_subItems; }
    // Out-of-range indices are ignored.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return m_selectedIndex; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    std::vector<MenuItem*> m_subItems;  // retained
    unsigned int m_selectedIndex = 0;
};

// A layer of menu items. It takes touches at kMenuTouchPriority and swallows
// those it claims: a touch that begins on an enabled, visible item while the
// menu and all its ancestors are visible and the menu is enabled. The item
// under the finger is shown selected; lifting the finger on it activates it;
// a cancelled touch only unselects. A menu stands at the window's centre
// unless placed; its items are placed relative to its position.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    // A disabled menu takes no touches but stays registered.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setHandlerPriority(int priority) { setTouchPriority(priority); }

    // Layout helpers.
    void alignItemsVertically(float padding = 5.f);
    void alignItemsHorizontally(float padding = 5.f);

    // The item held by the current touch, if any.
    MenuItem* getSelectedItem() const { return m_selectedItem.get(); }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    MenuItem* itemForTouch(Touch* touch) const;

    bool m_enabled = true;
    RefPtr<MenuItem> m_selectedItem;
    bool m_tracking = false;
};

}  // namespace engine
