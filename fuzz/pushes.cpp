// Arbitrary server messages, one input a stream of frames as the wire has
// them, through the network front's delivery into the launched application
// and so into GlobalData, the saved settings and the dialogs. Besides the
// sanitizers' checks: the state of one input never outlives it (no dialog,
// queued send or partial frame is left behind).
//
// Input: frames (two-byte little-endian length, body), cut into chunks at
// the bytes the network front is handed at once: a chunk ends after each
// frame whose body's last byte is odd, so sequences arrive both together and
// apart. A body of the store's lists grows the store only within one input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/SceneTable.h"
#include "Shell/GameApplication.h"
#include "Shell/SaveData.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "tools/resgen/BuildResources.h"

using coreframework::CFNetwork;
using coreframework::NetSocket;

namespace {

std::string makeDataFolder() {
    char pattern[] = "/tmp/fc-fuzz-pushes-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

struct World {
    World() {
        engine::setLogSink([](const std::string&) {});
        resgen::useBuildResources();
        const std::string folder = makeDataFolder();
        engine::FileUtils::getInstance()->setWritablePath(folder);
        engine::UserDefault::getInstance()->setStoragePath(folder);
        engine::Director* director = engine::Director::getInstance();
        director->getOpenGLView()->setFrameSize(480, 320);
        registerGameScreens();
        if (application.run() != 0) std::abort();
        director->mainLoop();  // the login screen goes on the stage
        data = GlobalData::sharedData();
        SaveData::sharedData()->setActiveUser("fuzz");
        area = data->getAreaInfo(1001);
    }

    // Back to the state of a new login, so that no input sees another's.
    void reset() {
        data->clear();
        data->clearNewItemList();
        data->clearBattleCommand();
        data->setUnreadChatMsg(0);
        data->setAvatarCDInfo(SAvatarCDInfoToClient{});
        const std::uint32_t noTechs[kTechListCount] = {};
        data->setTechList(noTechs, kTechListCount);
        SaveData::sharedData()->setLastEnterAreaInfo(area);
    }

    // Takes its dialogs off the screen.
    static void removeDialogs() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) std::abort();
        std::vector<engine::Node*> dialogs;
        for (unsigned int i = 0; i < scene->getChildrenCount(); ++i)
            if (dynamic_cast<coreframework::CFDialog*>(scene->getChildAt(i))) dialogs.push_back(scene->getChildAt(i));
        for (engine::Node* dialog : dialogs) scene->removeChild(dialog, true);
    }

    GameApplication application;
    GlobalData* data = nullptr;
    GLOBAL_AREA_INFO area;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static World world;
    world.reset();
    CFNetwork* net = CFNetwork::sharedNetwork();
    NetSocket* socket = NetSocket::sharedSocket();

    std::size_t chunkStart = 0;
    std::size_t at = 0;
    const auto deliver = [&](std::size_t end) {
        if (end <= chunkStart) return;
        engine::RefPtr<engine::ByteBuffer> chunk(engine::ByteBuffer::create(bytes + chunkStart, end - chunkStart));
        net->onSocketDidReadData(socket, chunk.get(), 0);
        chunkStart = end;
    };
    while (size - at >= 2) {
        const std::size_t length = bytes[at] | (std::size_t{bytes[at + 1]} << 8);
        if (size - at - 2 < length) break;
        at += 2 + length;
        if (length > 0 && (bytes[at - 1] & 1)) deliver(at);
    }
    deliver(size);

    // Whatever the input did, nothing of it stays behind but the store's
    // fixed records: the dialogs, the sends and the partial frame go.
    World::removeDialogs();
    net->disconnect();
    net->onSocketUpdate(0);
    engine::AutoreleasePool::shared().drain();
    if (net->getLeftoverLength() != 0 || socket->getWriteQueueCount() != 0) std::abort();
    return 0;
}
