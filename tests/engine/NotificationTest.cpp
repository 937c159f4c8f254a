/*
 * Checks which observers a post reaches, in what order, and what happens when the observer list
 * changes while a post is being delivered. Listeners append to the shared g_heard log, which the
 * fixture empties before each test, so a whole delivery can be compared as one list. The center is
 * a shared instance that outlives a test, so each test takes its observers off again before its
 * stack-held listeners go out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"

using namespace engine;

namespace {
std::vector<std::string> g_heard;

class Listener : public Ref {
public:
    explicit Listener(std::string name) : m_name(std::move(name)) {}
    void onNote(Ref* object) {
        auto* s = dynamic_cast<String*>(object);
        // A null object, or one that is not a String, logs the name alone; otherwise the text
        // follows a colon, as in "any:1".
        g_heard.push_back(m_name + (s ? ":" + s->getString() : std::string()));
        // Runs after the entry is logged, so a listener that removes itself here has still been
        // heard.
        if (action) action();
    }
    std::function<void()> action;

private:
    std::string m_name;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }
    NotificationCenter* center() { return NotificationCenter::getInstance(); }
};
}  // namespace

TEST_F(NotificationTest, DeliversByNameAndObjectFilter) {
    Listener any("any"), filtered("filtered");
    String* one = String::create("1");
    one->retain();
    center()->addObserver(&any, callfuncO_selector(Listener::onNote), "ITEMINFO", nullptr);
    center()->addObserver(&filtered, callfuncO_selector(Listener::onNote), "ITEMINFO", one);
    center()->addObserver(&any, callfuncO_selector(Listener::onNote), "ITEMINFO", nullptr);  // ignored twice
    center()->postNotification("ITEMINFO", one);
    // Not the object that "filtered" was registered with, so only "any" hears it.
    center()->postNotification("ITEMINFO", String::create("2"));
    center()->postNotification("NPCINFO");
    EXPECT_EQ(g_heard, (std::vector<std::string>{"any:1", "filtered:1", "any:2"}));
    center()->removeAllObservers(&any);
    center()->removeAllObservers(&filtered);
    EXPECT_EQ(center()->observerCount(), 0u);
    one->release();
}

TEST_F(NotificationTest, ObserversMayChangeTheListDuringDelivery) {
    Listener a("a"), b("b"), c("c"), late("late");
    a.action = [&] {
        center()->removeObserver(&a, "X");  // itself
        center()->removeObserver(&c, "X");  // one not yet called
        center()->addObserver(&late, callfuncO_selector(Listener::onNote), "X", nullptr);
    };
    center()->addObserver(&a, callfuncO_selector(Listener::onNote), "X", nullptr);
    center()->addObserver(&b, callfuncO_selector(Listener::onNote), "X", nullptr);
    center()->addObserver(&c, callfuncO_selector(Listener::onNote), "X", nullptr);
    center()->postNotification("X");
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a", "b"}));
    g_heard.clear();
    center()->postNotification("X");
    // By now "a" is gone, so its action does not run again and "late" is registered just once,
    // behind "b".
    EXPECT_EQ(g_heard, (std::vector<std::string>{"b", "late"}));
    center()->removeAllObservers(&b);
    center()->removeAllObservers(&late);
}
