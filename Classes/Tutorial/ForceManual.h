#pragma once

#include <cstdint>
#include <vector>

#include "Data/GlobalData.h"
#include "Shell/SceneManager.h"
#include "Widgets/AnimateEffect.h"
#include "engine/core/Node.h"

// The full-screen guide a main-line mission forces on the player in the
// town: everything but the target rectangle is dimmed, an effect marks the
// target and a speech box explains it. Touching the target opens the screen
// it stands for; the close button in the box dismisses the guide. It takes
// every touch while shown.
class ForceManual : public engine::Layer, public SceneManagerDelegate {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr std::uint8_t kDimOpacity = 125;
    static constexpr const char* kSheet = "Scene/Guide/Guide.plist";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";

    // The screen of a jump code, for jumpToScene: a name and its mask flag.
    // Code 1901 opens no screen (name nullptr); unlisted codes are area ids
    // for the area hub.
    struct JumpTarget {
        const char* name;
        bool withMask;
        bool isArea;  // the code (or the unlocked area for 1801) is the hub's area
    };
    static JumpTarget jumpTargetFor(std::uint32_t code);

    static ForceManual* createWithForceManualID(std::uint32_t blackId);
    static ForceManual* createWithForceManualInfo(const GLOBAL_FORCE_MANUAL_INFO& info);
    using Layer::init;
    virtual bool init(const GLOBAL_FORCE_MANUAL_INFO& info);

    virtual GLOBAL_FORCE_MANUAL_INFO getManualInfo() const { return m_tManualInfo; }
    virtual void setManualInfo(const GLOBAL_FORCE_MANUAL_INFO& info) { m_tManualInfo = info; }
    virtual std::vector<std::uint32_t> getNormalManual() const { return m_vNormalManual; }
    virtual void setNormalManual(const std::vector<std::uint32_t>& steps) { m_vNormalManual = steps; }
    virtual std::uint32_t getMissionID() const { return m_nMissionID; }
    virtual void setMissionID(std::uint32_t id) { m_nMissionID = id; }
    void onNextSceneCreate(engine::Scene* scene) override;

    void jumpToScene(std::uint32_t code);
    void remove();

    bool touchBegan(engine::Touch* touch) override;

    engine::LayerColor* getDimLayer(int index) const { return m_pDimLayers[index]; }
    AnimateEffect* getEffect() const { return m_pEffect; }
    const engine::Rect& getCloseRect() const { return m_tCloseRect; }
    std::uint32_t getAreaID() const { return m_nAreaID; }

private:
    void close();

    engine::LayerColor* m_pDimLayers[4] = {};  // children: left, right, above, below
    AnimateEffect* m_pEffect = nullptr;        // child, or none without its file
    engine::Rect m_tCloseRect;
    std::uint32_t m_nAreaID = 0;
    GLOBAL_FORCE_MANUAL_INFO m_tManualInfo;
    std::vector<std::uint32_t> m_vNormalManual;
    std::uint32_t m_nMissionID = 0;
    bool m_bClosing = false;
};
