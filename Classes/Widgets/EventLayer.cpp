/*
 * Plays a list of cutscene frames in order, drawing each one over what the previous frame left on
 * screen. init looks up the frame records, builds the background, icon, narrator and hint children
 * and loads frame 0. After that update adds up the time, and either a frame running out or a tap
 * leads to nextEvent, which advances m_nIndex, tells the delegate and then loads the next frame or
 * ends. Backgrounds overlap while one fades in, and fadeOutCallback drops the old one when the
 * fade is done. m_bEnded makes the end happen once.
 */
#include "Widgets/EventLayer.h"

#include <string>

#include "Widgets/AnimateEffect.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;
using coreframework::CFLabelStroke;

namespace {
const char* const kNone = "0";
const char* const kSkipText = "点击任意位置跳过";
const char* const kIconSheet = "EventMovie.plist";
constexpr std::uint8_t kPanelOpacity = 125;

// Whether the file exists, without the engine's missing-file notice.
std::string quietFullPath(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    const std::string full = files->fullPathForFilename(file);
    // The earlier value goes back, not a plain true: the flag lives on the shared FileUtils, and a
    // caller may have turned it off before.
    files->setPopupNotify(notify);
    return full;
}

// Opacity drops to 0 before the action starts, so the node does not flash at full strength first.
// `then` runs once the fade is over. The casts give both branches of the conditional one common
// pointer type.
void fadeInFromClear(Node* node, FiniteTimeAction* then = nullptr) {
    node->setOpacity(0);
    node->runAction(then ? static_cast<Action*>(Sequence::create(FadeIn::create(EventLayer::kFadeSeconds), then))
                         : static_cast<Action*>(FadeIn::create(EventLayer::kFadeSeconds)));
}
}  // namespace

EventLayer* EventLayer::create(const std::vector<std::uint32_t>& frameIds) {
    return createAutoreleased<EventLayer>(frameIds);
}

bool EventLayer::init(const std::vector<std::uint32_t>& frameIds) {
    if (!Layer::init()) return false;
    GlobalData* data = GlobalData::sharedData();
    for (std::uint32_t id : frameIds) m_vMovies.push_back(data->getMovieInfo(id));

    m_pBackgroundLayer = Layer::create();
    m_pIconLayer = Layer::create();
    // Starts with alpha 0; loadEvent brings it up to kPanelOpacity.
    m_pNarratorPanel = LayerColor::create(Color4B(0, 0, 0, 0), 480, 50);
    m_pNarratorPanel->setPosition(Point(0, 20));
    m_pNarratorLabel =
        CFLabelStroke::create("", Size(480, 50), TextAlignment::Center, VerticalTextAlignment::Center, kFont, 20);
    m_pSkipHint = CFLabelStroke::create(kSkipText, kFont, 16);
    if (!m_pNarratorLabel || !m_pSkipHint) return false;
    m_pNarratorLabel->setColor(Color3B(255, 255, 0));
    m_pNarratorLabel->setStroke(1, Color3B(0, 0, 0));
    m_pNarratorLabel->setPosition(Point(240, 25));
    m_pNarratorPanel->addChild(m_pNarratorLabel);
    m_pSkipHint->setStroke(1, Color3B(0, 0, 0));
    m_pSkipHint->setPosition(Point(410, 8));
    m_pSkipHint->setVisible(false);

    // Added from back to front, so the narrator and the hint lie over the pictures.
    addChild(m_pBackgroundLayer);
    addChild(m_pIconLayer);
    addChild(m_pNarratorPanel);
    addChild(m_pSkipHint);

    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    // An empty list is not ended here: no delegate can be set before create returns, so update
    // ends it on its first run.
    if (!m_vMovies.empty()) loadEvent(0);
    return true;
}

// Tries a sprite sheet named after the picture, then the loose picture. "cave.png" gives the base
// "cave", the sheet "MapBackground/cave.plist" with the frame "cave.png", and otherwise
// "Scene/SceneBackground/cave.png". If the sheet loads, its frame is the result and the loose
// picture is not tried.
Node* EventLayer::loadBackgroundPicture(const std::string& name) {
    const std::string base = name.substr(0, name.find('.'));
    const std::string plist = formatString("MapBackground/%s.plist", base.c_str());
    const std::string full = quietFullPath(plist);
    log("Frame start ----------------------");
    log("%s%s", full.empty() ? FileUtils::getInstance()->getResourceDirectory().c_str() : "",
        full.empty() ? plist.c_str() : full.c_str());
    log("Frame end ----------------------");
    if (!full.empty() && SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist))
        return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(formatString("Scene/SceneBackground/%s", name.c_str()));
}

void EventLayer::loadEvent(std::uint32_t index) {
    if (index >= m_vMovies.size()) return;
    const GLOBAL_MOVIE_INFO& movie = m_vMovies[index];
    const std::string background = movie.Background;
    const std::string icon = movie.InsertIcon;
    const std::string narrator = movie.Narrator;
    // Hiding the hint also locks skipping, since touchBegan goes by its visibility. The endless
    // blink has to be stopped as well, or it would run on while hidden.
    m_fFrameTime = 0.f;
    m_pSkipHint->stopAllActions();
    m_pSkipHint->setVisible(false);

    // A frame that names the same picture as the one before keeps it on screen without a new fade.
    // Mask frames leave m_pCurBackground null, so a picture after them is loaded again even if its
    // name was used earlier.
    if (!m_pCurBackground || m_pCurBackground->getString() != background) {
        m_pCurBackground = nullptr;
        Node* old = m_pBackgroundLayer->getChildrenCount() > 0 ? m_pBackgroundLayer->getChildAt(0) : nullptr;
        Node* fresh = nullptr;
        const Size win = Director::getInstance()->getWinSize();
        switch (movie.MaskType) {
            case MOVIE_MASK_NONE:
                // "0" names no picture: nothing is added, and a background already on screen stays
                // there.
                if (background != kNone) {
                    m_pCurBackground = String::create(background);
                    fresh = loadBackgroundPicture(background);
                    if (fresh) {
                        fresh->setAnchorPoint(Point(0, 0));
                        fresh->setPosition(Point(0, 0));
                    } else {
                        log("EventLayer: no background %s", background.c_str());
                    }
                }
                break;
            case MOVIE_MASK_BLACK:
                fresh = LayerColor::create(Color4B(0, 0, 0, 255), win.width, win.height);
                break;
            case MOVIE_MASK_WHITE:
                fresh = LayerColor::create(Color4B(255, 255, 255, 255), win.width, win.height);
                break;
            case MOVIE_MASK_CLEAR:
                // The first frame has nothing to fade. Later the old background fades out, and the
                // callback then empties the layer.
                if (index == 0) {
                    m_pBackgroundLayer->removeAllChildren();
                } else if (old) {
                    old->runAction(
                        Sequence::create(FadeOut::create(kFadeSeconds),
                                         CallFunc::create(this, callfunc_selector(EventLayer::fadeOutCallback))));
                }
                break;
            default:
                log("Unknown GLOBAL_MOVIE_MASK_TYPE!!");
                break;
        }
        if (fresh) {
            // The first background stands at once. Later ones fade in over the old one, which
            // stays at child 0 because the new one is added last; the callback then removes it.
            if (index > 0)
                fadeInFromClear(fresh, CallFunc::create(this, callfunc_selector(EventLayer::fadeOutCallback)));
            m_pBackgroundLayer->addChild(fresh);
        }
    }

    m_pIconLayer->removeAllChildren();
    if (icon != kNone) {
        Node* inserted = nullptr;
        // A name without a dot is an effect, one with a dot a frame of the icon sheet: "boom"
        // splits into one part and loops as an effect, "hero.png" into two and becomes a sprite.
        if (splitString(icon, '.').size() < 2) {
            AnimateEffect* effect = AnimateEffect::createWithConfig(icon);
            if (effect) {
                effect->playEffect(true);
                inserted = effect;
            }
        } else {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kIconSheet);
            inserted = Sprite::createWithSpriteFrameName(icon);
        }
        if (inserted) {
            inserted->setPosition(movie.InsertPosition);
            m_pIconLayer->addChild(inserted);
            if (index > 0) fadeInFromClear(inserted);
        } else {
            log("EventLayer: no picture or effect %s", icon.c_str());
        }
    }

    if (narrator == kNone) {
        m_pNarratorLabel->setString("");
        // The panel is hidden below as soon as the text is empty. This fade brings its opacity
        // back to 0, so that the next narrated frame fades in again.
        if (m_pNarratorPanel->getOpacity() != 0) {
            m_pNarratorPanel->runAction(FadeTo::create(kFadeSeconds, 0));
            m_pNarratorLabel->runAction(FadeTo::create(kFadeSeconds, 0));
        }
    } else {
        m_pNarratorLabel->setString(narrator);
        // With two narrated frames in a row the panel is already at 125, so the text changes
        // without a fade.
        if (m_pNarratorPanel->getOpacity() < kPanelOpacity) {
            m_pNarratorPanel->runAction(FadeTo::create(kFadeSeconds, kPanelOpacity));
            m_pNarratorLabel->runAction(FadeTo::create(kFadeSeconds, 255));
        }
    }
    // The first frame skips the fade. The actions started just above must be stopped first, or
    // their steps would overwrite these opacities.
    if (index == 0) {
        m_pNarratorPanel->stopAllActions();
        m_pNarratorLabel->stopAllActions();
        m_pNarratorPanel->setOpacity(kPanelOpacity);
        m_pNarratorLabel->setOpacity(255);
    }
    m_pNarratorPanel->setVisible(!m_pNarratorLabel->getString().empty());
    log("Event Movie index %d", static_cast<int>(index));
}

// Runs when a background fade ends. A clear frame empties the layer; otherwise the oldest child
// goes, but only if another remains: with old and new present the old one is removed, with a
// single one nothing happens. The index is checked because nextEvent can move it past the last
// frame.
void EventLayer::fadeOutCallback() {
    if (m_nIndex < m_vMovies.size() && m_vMovies[m_nIndex].MaskType == MOVIE_MASK_CLEAR) {
        m_pBackgroundLayer->removeAllChildren();
    } else if (m_pBackgroundLayer->getChildrenCount() >= 2) {
        m_pBackgroundLayer->removeChild(m_pBackgroundLayer->getChildAt(0));
    }
}

void EventLayer::update(float dt) {
    if (m_vMovies.empty()) {
        // Nothing to play: end at once rather than cover the screen for good.
        onEventEnded();
        return;
    }
    if (m_nIndex >= m_vMovies.size()) return;
    // Tested before dt is added, so the hint comes one update after the time is reached. A frame
    // with LastSecond 2 moves on before that and never offers a skip; one with 5 offers it for
    // about its last 3 seconds.
    if (m_fFrameTime >= kSkipAfterSeconds && !m_pSkipHint->isVisible()) {
        m_pSkipHint->setVisible(true);
        m_pSkipHint->runAction(
            RepeatForever::create(Sequence::create(FadeOut::create(kFadeSeconds), FadeIn::create(kFadeSeconds))));
    }
    m_fFrameTime += dt;
    // Keep this call last: it may end the cutscene and release the layer.
    if (m_fFrameTime >= static_cast<float>(m_vMovies[m_nIndex].LastSecond)) nextEvent();
}

bool EventLayer::touchBegan(Touch*) {
    // The blink changes opacity, not visibility, so a tap counts even while the hint is faded out.
    if (m_pSkipHint->isVisible()) nextEvent();
    return true;
}

// The delegate hears the new index before that frame is loaded. Three frames give the calls 1, 2
// and 3, the last followed by the end; frame 0 is not announced. `keep` holds the layer alive if
// the delegate lets go of it.
void EventLayer::nextEvent() {
    if (m_bEnded) return;
    RefPtr<EventLayer> keep(this);
    ++m_nIndex;
    if (m_pDelegate) m_pDelegate->onEventChanged(this, m_vMovies, m_nIndex);
    if (m_nIndex >= m_vMovies.size())
        onEventEnded();
    else
        loadEvent(m_nIndex);
}

void EventLayer::onEventEnded() {
    if (m_bEnded) return;
    // Set before the delegate is told, so a call to nextEvent or onEventEnded from inside its
    // callback returns at once.
    m_bEnded = true;
    RefPtr<EventLayer> keep(this);
    unscheduleUpdate();
    if (m_pDelegate) m_pDelegate->onEventEnded(this);
    removeFromParentAndCleanup(true);
    log("Event Ended!!!");
}
