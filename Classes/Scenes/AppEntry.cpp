// It lives with the screens because it registers them before the
// application starts: the shell itself knows screens by name only.
#include "Scenes/AppEntry.h"

#include <jni.h>

#include "Scenes/SceneTable.h"
#include "Shell/GameApplication.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/Texture.h"

void gameNativeInit(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    if (!director->isViewAttached()) {
        director->getOpenGLView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        registerGameScreens();
        // Lives to the end of the process.
        auto* application = new GameApplication();
        application->run();
        return;
    }
    // A new surface after the GL context was lost: the game state, the
    // connection and the screens stay as they are.
    engine::GLRecorder::shared().invalidateStateCache();
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    director->setGLDefaultValues();
}

extern "C" JNIEXPORT void JNICALL Java_com_core_engine_EngineRenderer_nativeInit(JNIEnv* /*env*/, jclass /*cls*/,
                                                                                 jint width, jint height) {
    gameNativeInit(width, height);
}
