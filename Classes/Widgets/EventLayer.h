#pragma once

#include <cstdint>
#include <vector>

#include "CoreFramework/CFLabelStroke.h"
#include "Data/GlobalData.h"
#include "engine/base/String.h"
#include "engine/core/Node.h"

class EventLayer;

// Told by the cutscene player as it goes.
class EventLayerDelegate {
public:
    // After every advance, also past the last frame (index == frames.size()).
    virtual void onEventChanged(EventLayer* /*layer*/, std::vector<GLOBAL_MOVIE_INFO> /*frames*/,
                                std::uint32_t /*index*/) {}
    // The last frame is over; the layer then takes itself off its parent.
    virtual void onEventEnded(EventLayer* /*layer*/) {}

protected:
    ~EventLayerDelegate() = default;
};

// The story cutscene player: frames of "Config/movie.txt" one after another,
// each with a background (a picture, black, white or cleared), an inserted
// picture or looping effect, a narrator line and a display time. From 2 s
// into a frame a tap skips to the next one. It covers the window and
// swallows every touch.
//
//     EventLayer* movie = EventLayer::create(mission.DoneMovie);
//     movie->setDelegate(this);
//     addChild(movie, topmost);
//     GlobalData::sharedData()->setMovieShown(true);
class EventLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kSkipAfterSeconds = 2.f;
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";

    static EventLayer* create(const std::vector<std::uint32_t>& frameIds);
    using Layer::init;
    virtual bool init(const std::vector<std::uint32_t>& frameIds);

    virtual EventLayerDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(EventLayerDelegate* delegate) { m_pDelegate = delegate; }

    void loadEvent(std::uint32_t index);
    void nextEvent();
    void fadeOutCallback();
    void onEventEnded();

    void update(float dt) override;
    bool touchBegan(engine::Touch* touch) override;

    std::uint32_t getIndex() const { return m_nIndex; }
    float getFrameTime() const { return m_fFrameTime; }
    engine::Layer* getBackgroundLayer() const { return m_pBackgroundLayer; }
    engine::Layer* getIconLayer() const { return m_pIconLayer; }
    engine::LayerColor* getNarratorPanel() const { return m_pNarratorPanel; }
    coreframework::CFLabelStroke* getNarratorLabel() const { return m_pNarratorLabel; }
    coreframework::CFLabelStroke* getSkipHint() const { return m_pSkipHint; }

private:
    engine::Node* loadBackgroundPicture(const std::string& name);

    std::vector<GLOBAL_MOVIE_INFO> m_vMovies;
    engine::RefPtr<engine::String> m_pCurBackground;
    std::uint32_t m_nIndex = 0;
    engine::Layer* m_pBackgroundLayer = nullptr;               // child, oldest background first
    engine::Layer* m_pIconLayer = nullptr;                     // child
    engine::LayerColor* m_pNarratorPanel = nullptr;            // child
    coreframework::CFLabelStroke* m_pNarratorLabel = nullptr;  // child of the panel
    coreframework::CFLabelStroke* m_pSkipHint = nullptr;       // child
    float m_fFrameTime = 0.f;
    EventLayerDelegate* m_pDelegate = nullptr;
    bool m_bEnded = false;
};
