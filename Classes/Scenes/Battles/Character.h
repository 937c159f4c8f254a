#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

enum CHARACTER_ANIMATION_ACT {
    CHARACTER_ANIMATION_NONE = 0,
    CHARACTER_ANIMATION_STAND = 1,   // looped
    CHARACTER_ANIMATION_ATTACK = 2,  // once, then standing again
};

// One unit on the battle screen: its body (a picture, or a model with a
// standing and an attacking animation), shadow, HP and SP bars, the floating
// figures of its changes, its small motions and death, and the pop-up with
// its name, level, portrait, values and buff icons. It keeps the HP and SP the
// replay shows and the buffs it holds; it knows nothing of commands.
//
// A unit of an empty model file has no body, shadow or bars: its changes
// change the values only.
class Character : public engine::Sprite {
public:
    static constexpr const char* kBattleSheet = "Scene/BattleScene/BattleScene.plist";
    static constexpr const char* kArtFontSheet = "ArtFont.plist";
    static constexpr int kShadowTag = -1;
    static constexpr int kHPBarTag = 1;
    static constexpr int kSPBarTag = 2;
    static constexpr int kInformationZ = 999;
    // The body's standing or attacking animation.
    static constexpr int kActTag = 7001;

    static Character* characterWithAPFile(const std::string& file, const engine::Rect& rect);
    ~Character() override;

    virtual bool initWithAPFile(const std::string& file, const engine::Rect& rect);
    virtual std::vector<GLOBAL_BUFF_DETAIL_INFO> getBuffInfo() const { return m_buffs; }
    virtual std::vector<GLOBAL_BUFF_DETAIL_INFO> getDebuffInfo() const { return m_debuffs; }
    virtual const std::string& getAnimFile() const { return m_animFile; }
    virtual engine::Sprite* getBody() const { return m_body; }
    virtual engine::Rect getCoreArea() const { return m_coreArea; }
    virtual void setCoreArea(const engine::Rect& area) { m_coreArea = area; }
    // After the children are drawn the body is put back over the unit's position.
    void visit() override;

    void initHP(std::int32_t hp, std::int32_t maxHP);
    void initSP(std::int32_t sp, std::int32_t maxSP);
    // Keeps the record and level and builds the pop-up on `parent`; a hero
    // (series 10) is shown with the player's name.
    void setInformation(const GLOBAL_NPC_INFO& record, std::uint32_t level, const std::string& playerName,
                        engine::Node* parent);
    void setOriginPos(const engine::Point& origin) { m_origin = origin; }
    const engine::Point& getOriginPos() const { return m_origin; }
    void setSpriteFlipX(bool flip);
    bool getSpriteFlipX() const { return m_bFlipX; }
    // The core area's size centred on the unit's position.
    engine::Rect getSpriteRect() const;
    GLOBAL_NPC_INFO getInfomation() const { return m_info; }
    bool isDeath() const { return m_hp <= 0; }

    // The lunge of a still unit (an animated one waits instead).
    void attack();
    // Animated units only.
    void playAnimation(CHARACTER_ANIMATION_ACT act);
    void returnStandCallback() { playAnimation(CHARACTER_ANIMATION_STAND); }

    // An HP change by `attacker`: at once only the bar moves; otherwise the
    // unit is hit, then the bar, the figure and the restrain label show.
    void setHP(const GLOBAL_NPC_INFO& attacker, std::int32_t amount, bool atOnce, bool critical);
    void setSP(std::int32_t amount, bool atOnce);
    // A buff tick's HP change, with its figure.
    void setBuffHP(std::int32_t amount);
    // A buff tick: HP ticks show a figure, SP ticks move the bar at once.
    void setBuffLabelEffect(const GLOBAL_BUFF_DETAIL_INFO& buff);

    void addBuff(const GLOBAL_BUFF_DETAIL_INFO& buff) { m_buffs.push_back(buff); }
    void addDebuff(const GLOBAL_BUFF_DETAIL_INFO& buff) { m_debuffs.push_back(buff); }
    void deleteBuff(std::uint32_t buffId) { eraseFirst(m_buffs, buffId); }
    void deleteDebuff(std::uint32_t buffId) { eraseFirst(m_debuffs, buffId); }

    // The pop-up beside the unit standing at `point`.
    void showInformation(const engine::Point& point);
    void hideInformation();
    void removeInformation();

    // The figure of a value in the battle art font (autoreleased): green
    // with "+" above 0, red with "-" below, empty for 0; a critical one
    // carries the badge.
    static engine::Sprite* createBattleFontSprite(std::int64_t value, bool critical, int spacing);

    std::int32_t getHP() const { return m_hp; }
    std::int32_t getMaxHP() const { return m_maxHP; }
    std::int32_t getSP() const { return m_sp; }
    std::int32_t getMaxSP() const { return m_maxSP; }
    float getHPRatio() const { return m_hpRatio; }
    float getSPRatio() const { return m_spRatio; }
    std::uint32_t getLevel() const { return m_level; }
    bool isAnimated() const { return m_bAnimated; }
    CHARACTER_ANIMATION_ACT getCurrentAct() const { return m_currentAct; }
    engine::Sprite* getBarBackground() const { return m_barBackground; }
    engine::Sprite* getInformationSprite() const { return m_information.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getShownIcons() const { return m_shownIcons; }
    // The upper edge of the bars, where figures start.
    float getBarTop() const;

private:
    static void eraseFirst(std::vector<GLOBAL_BUFF_DETAIL_INFO>& list, std::uint32_t buffId);
    // Algorithm of a change: bounded by 0 and the maximum, the ratio moved along.
    static void changeValue(std::int32_t& value, std::int32_t maximum, float& ratio, std::int32_t amount);
    engine::Sprite* bar(int tag) const;
    void moveBar(int tag, float ratio, float seconds, bool thenDeath);
    void updateHPText();
    void updateSPText();
    void showFigure(std::int64_t value, bool critical);

    void beAttacked();
    void beAttackedEnd();
    void setSPEffect();
    void attackEnemy();
    void attackEnd();
    void death();
    void clearShownIcons();

    std::vector<GLOBAL_BUFF_DETAIL_INFO> m_buffs;
    std::vector<GLOBAL_BUFF_DETAIL_INFO> m_debuffs;
    std::string m_animFile;
    engine::Sprite* m_body = nullptr;           // child
    engine::Sprite* m_barBackground = nullptr;  // child
    engine::Rect m_coreArea;
    engine::RefPtr<engine::Sprite> m_information;  // on the battle layer
    engine::RefPtr<engine::Sprite> m_portrait;
    engine::RefPtr<engine::LabelTTF> m_lblHP;
    engine::RefPtr<engine::LabelTTF> m_lblSP;
    engine::Point m_origin;
    bool m_bFlipX = false;
    bool m_bShowing = false;
    bool m_bHiding = false;
    bool m_bDeathShown = false;
    float m_hpRatio = 1.f;
    float m_spRatio = 1.f;
    std::int32_t m_hp = 100;
    std::int32_t m_maxHP = 100;
    std::int32_t m_sp = 100;
    std::int32_t m_maxSP = 100;
    std::int32_t m_lastHPChange = 0;
    std::int32_t m_lastSPChange = 0;
    GLOBAL_NPC_INFO m_attacker;
    std::uint32_t m_level = 0;
    GLOBAL_NPC_INFO m_info;
    std::vector<engine::RefPtr<engine::Sprite>> m_shownIcons;
    bool m_bCritical = false;
    bool m_bAnimated = false;
    CHARACTER_ANIMATION_ACT m_currentAct = CHARACTER_ANIMATION_NONE;
    engine::RefPtr<engine::Animation> m_standAnimation;
    engine::RefPtr<engine::Animation> m_attackAnimation;
};
