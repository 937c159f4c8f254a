// The chat window with a long history: building its view from a store of
// 10 000 lines against one of 100 (a rebuild shows the last hundred only, so
// the two should cost about the same), and one frame of the window showing
// 101 line blocks against one showing none.
#include <benchmark/benchmark.h>

#include <string>

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/ChatScene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "tools/resgen/BuildResources.h"

namespace {

MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT worldLine(std::size_t i) {
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat;
    chat.channel = i % 7 == 0 ? CHAT_CHANNEL_PRIVATE : CHAT_CHANNEL_WORLD;
    setRecordText(chat.senderName, "青云子" + std::to_string(i % 13));
    setRecordText(chat.text, "今晚谁一起去打世界BOSS？第" + std::to_string(i) + "次召集，速来集合！");
    return chat;
}

// A chat window on the stage over a store of `lines` chat lines.
struct ChatWindow {
    explicit ChatWindow(std::size_t lines) {
        engine::setLogSink([](const std::string&) {});
        resgen::useBuildResources();
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setClock([this] { return now; });
        GlobalData* data = GlobalData::sharedData();
        data->clear();
        for (std::size_t i = 0; i < lines; ++i) data->addChatInfo(worldLine(i));
        director->runWithScene(ChatScene::scene());
        director->mainLoop();
        engine::Scene* scene = director->getRunningScene();
        chat = scene && scene->getChildrenCount() ? dynamic_cast<ChatScene*>(scene->getChildAt(0)) : nullptr;
    }
    ~ChatWindow() {
        engine::Director::getInstance()->reset();
        GlobalData::sharedData()->clear();
        engine::AutoreleasePool::shared().drain();
        engine::setLogSink(nullptr);
    }
    void frame() {
        now += 1.0 / 60.0;
        engine::Director::getInstance()->mainLoop();
    }
    double now = 0.0;
    ChatScene* chat = nullptr;
};

void BM_ChatViewFromTheStore(benchmark::State& state) {
    ChatWindow window(static_cast<std::size_t>(state.range(0)));
    if (!window.chat) {
        state.SkipWithError("no chat window");
        return;
    }
    for (auto _ : state) {
        window.chat->createChatView(false);
        engine::AutoreleasePool::shared().drain();
    }
    state.counters["blocks"] = static_cast<double>(window.chat->getLineCount());
}
BENCHMARK(BM_ChatViewFromTheStore)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChatFrame(benchmark::State& state) {
    ChatWindow window(0);
    if (!window.chat) {
        state.SkipWithError("no chat window");
        return;
    }
    for (std::int64_t i = 0; i < state.range(0); ++i)
        window.chat->addChat(worldLine(static_cast<std::size_t>(i)), true);
    window.frame();
    for (auto _ : state) window.frame();
    state.counters["blocks"] = static_cast<double>(window.chat->getLineCount());
}
BENCHMARK(BM_ChatFrame)->Arg(0)->Arg(101)->Unit(benchmark::kMicrosecond);

}  // namespace
