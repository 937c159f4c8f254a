#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Sprite.h"

namespace engine {

// A horizontal slider: a track, the progress drawn over its left part up to
// the value, and a thumb at the value. Its box is the track's. A touch that
// begins in the box (on the thumb or anywhere on the track) moves the value
// to the touch's x and drags it on while it moves; every change of the value
// by a touch or by setValue sends value-changed (256). The value stays
// between the minimum and the maximum.
class ControlSlider : public Control {
public:
    // nullptr when a picture cannot be loaded.
    static ControlSlider* create(const std::string& trackFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    static ControlSlider* create(Sprite* track, Sprite* progress, Sprite* thumb);
    virtual bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    float getValue() const { return m_value; }
    virtual void setValue(float value);
    float getMinimumValue() const { return m_minimumValue; }
    float getMaximumValue() const { return m_maximumValue; }
    // A range that would be empty moves the other end with it; the value is kept inside.
    virtual void setMinimumValue(float value);
    virtual void setMaximumValue(float value);

    Sprite* getTrackSprite() const { return m_track.get(); }
    Sprite* getProgressSprite() const { return m_progress.get(); }
    Sprite* getThumbSprite() const { return m_thumb.get(); }
    // The value a touch at that x of the slider's own space stands for.
    float valueForLocationX(float x) const;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;
    void setEnabled(bool enabled) override;

protected:
    void needsLayout() override;
    void moveTo(Touch* touch);

    RefPtr<Sprite> m_track;
    RefPtr<Sprite> m_progress;
    RefPtr<Sprite> m_thumb;
    Size m_progressSize;  // the whole picture's: the progress shows its left part
    float m_value = 0.f;
    float m_minimumValue = 0.f;
    float m_maximumValue = 1.f;
    int m_touchId = -1;
};

}  // namespace engine
