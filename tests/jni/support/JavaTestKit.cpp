/*
 * Runs one JVM inside the test program and lets tests call Java classes and read back what the
 * Java side saw. The first use of javaVM starts it; after that the calling helpers find class and
 * method by name through the current thread's env. A missing class or method aborts the program,
 * while a Java exception only fails the current test. The fixture clears the Java call log and the
 * JVM's messages before a test and fails the test afterwards if new messages have come in.
 */
#include "jni/support/JavaTestKit.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CoreFramework/CFJniHelper.h"
#include "Shell/ApplicationConfig.h"
#include "engine/io/FileUtils.h"

namespace testkit {

namespace {

// Guards the messages, since the JVM may print from threads of its own.
std::mutex g_jvmMessagesMutex;
std::string g_jvmMessages;

// Takes the place of the JVM's vfprintf. A text over 4095 characters is cut in the buffer, yet the
// return value is the full length, as vfprintf would give.
jint JNICALL collectJvmMessage(FILE*, const char* format, va_list args) {
    char text[4096];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> lock(g_jvmMessagesMutex);
    g_jvmMessages += text;
    return length;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "Embedded JVM: %s\n", what);
    std::abort();
}

JavaVM* startJvm() {
    // The options hold plain pointers into these two strings, so both must live unchanged until
    // JNI_CreateJavaVM returns.
    std::string classPath = std::string("-Djava.class.path=") + FC_JAVA_CLASS_PATH;
    std::string library = std::string("-Dfc.native.library=") + FC_NATIVE_LIBRARY;
    JavaVMOption options[] = {
        {&classPath[0], nullptr},
        {&library[0], nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collectJvmMessage)},
    };
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the JVM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) fail("could not start");

    // The app's start: its Java part loads the native library.
    jclass loader = env->FindClass("testkit/NativeLibrary");
    // This runs inside the initialiser of javaVM's static, so it uses the local env; the function
    // env() would enter that initialiser again.
    jmethodID load = loader ? env->GetStaticMethodID(loader, "load", "()V") : nullptr;
    if (load) env->CallStaticVoidMethod(loader, load);
    if (!load || env->ExceptionCheck()) {
        env->ExceptionDescribe();
        fail("could not load the native library");
    }
    env->DeleteLocalRef(loader);
    return vm;
}

// Returns a local reference that the caller deletes. The test's thread was attached from native
// code, so no return to Java would free it.
jclass findClass(const char* className) {
    jclass cls = env()->FindClass(className);
    if (!cls) {
        env()->ExceptionDescribe();
        fail(className);
    }
    return cls;
}

jmethodID findStatic(jclass cls, const char* method, const char* signature) {
    jmethodID id = env()->GetStaticMethodID(cls, method, signature);
    if (!id) {
        env()->ExceptionDescribe();
        fail(method);
    }
    return id;
}

// Called straight after a Java call, because most JNI functions must not be used while an
// exception is pending.
void expectNoException(const char* method) {
    if (env()->ExceptionCheck()) {
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << method;
    }
}

}  // namespace

// The static lets the first caller start the JVM and makes others wait for it. The first caller's
// thread is the one that the start attaches.
JavaVM* javaVM() {
    static JavaVM* vm = startJvm();
    return vm;
}

// Does not attach a thread the JVM does not know, but aborts.
JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (javaVM()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4) != JNI_OK) fail("thread not attached");
    return e;
}

std::string takeJvmMessages() {
    std::lock_guard<std::mutex> lock(g_jvmMessagesMutex);
    std::string messages;
    messages.swap(g_jvmMessages);
    return messages;
}

JavaString::JavaString(const std::string& utf8) : m_ref(coreframework::CFJniHelper::newJavaString(env(), utf8)) {}

// A local reference belongs to the thread that made it, so the string must be dropped on that
// thread.
JavaString::~JavaString() { env()->DeleteLocalRef(m_ref); }

// The compiler does not check the arguments against the signature, so they must fit it exactly: a
// jint for I, and for a string the jstring from get(), not the JavaString.
void callStaticVoid(const char* className, const char* method, const char* signature, ...) {
    jclass cls = findClass(className);
    jmethodID id = findStatic(cls, method, signature);
    va_list args;
    va_start(args, signature);
    env()->CallStaticVoidMethodV(cls, id, args);
    va_end(args);
    expectNoException(method);
    env()->DeleteLocalRef(cls);
}

jint callStaticInt(const char* className, const char* method, const char* signature, ...) {
    jclass cls = findClass(className);
    jmethodID id = findStatic(cls, method, signature);
    va_list args;
    va_start(args, signature);
    // After a Java exception this value means nothing; the test is marked as failed but goes on
    // with it.
    const jint result = env()->CallStaticIntMethodV(cls, id, args);
    va_end(args);
    expectNoException(method);
    env()->DeleteLocalRef(cls);
    return result;
}

std::vector<std::string> takeJavaCalls() {
    jclass cls = findClass("testkit/CallLog");
    jmethodID take = findStatic(cls, "take", "()[Ljava/lang/String;");
    auto calls = static_cast<jobjectArray>(env()->CallStaticObjectMethod(cls, take));
    expectNoException("take");
    std::vector<std::string> lines;
    // A null array, as after an exception, yields an empty list.
    const jsize count = calls ? env()->GetArrayLength(calls) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto line = static_cast<jstring>(env()->GetObjectArrayElement(calls, i));
        lines.push_back(coreframework::CFJniHelper::jstringToString(env(), line));
        // Freed in each round, so that a long log does not pile up local references.
        env()->DeleteLocalRef(line);
    }
    if (calls) env()->DeleteLocalRef(calls);
    env()->DeleteLocalRef(cls);
    return lines;
}

void answerJava(const std::string& method, const std::string& value) {
    JavaString jmethod(method);
    JavaString jvalue(value);
    callStaticVoid("testkit/CallLog", "answer", "(Ljava/lang/String;Ljava/lang/String;)V", jmethod.get(), jvalue.get());
}

bool isJavaObjectCollected(int index) {
    jclass cls = findClass("testkit/CallLog");
    jmethodID id = findStatic(cls, "isCollected", "(I)Z");
    // The Z in the signature needs JNI's boolean call, so callStaticInt does not serve here.
    const jboolean collected = env()->CallStaticBooleanMethod(cls, id, static_cast<jint>(index));
    expectNoException("isCollected");
    env()->DeleteLocalRef(cls);
    return collected == JNI_TRUE;
}

int javaThreadCount() { return callStaticInt("testkit/CallLog", "threadCount", "()I"); }

void JniTest::SetUp() {
    javaVM();
    callStaticVoid("testkit/CallLog", "reset", "()V");
    // Drops the messages of the JVM's start and of earlier tests. Those that ScreenTest::SetUp
    // causes still count.
    takeJvmMessages();
    ScreenTest::SetUp();
}

void JniTest::TearDown() {
    ApplicationConfig::releaseConfig();
    ScreenTest::TearDown();
    // Checked last, so that misuse during the tear-down fails the test as well.
    EXPECT_EQ(takeJvmMessages(), "") << "the JVM reported JNI misuse";
}

void JniTest::useConfig(const std::string& entries) {
    const std::string folder = tempDir() + "/config";
    std::filesystem::create_directories(folder);
    // The entries go in as raw XML, without escaping. The temporary stream closes at the end of
    // the statement, so the file is complete before the search paths lead to it.
    std::ofstream(folder + "/" + ApplicationConfig::kFileName)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>ApplyConfigIndex</key><integer>0</integer><key>ConfigList</key><array><dict>"
        << entries << "</dict></array></dict></plist>\n";
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    paths.insert(paths.begin(), folder + "/");
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    // Drops a configuration loaded earlier, once the new folder is in the search paths.
    ApplicationConfig::releaseConfig();
}

std::vector<std::string> JniTest::takeLog() {
    std::vector<std::string> lines = logLines();
    clearLog();
    return lines;
}

}  // namespace testkit

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the JVM handles SIGSEGV itself (null checks,
// safepoints), and it keeps what it allocates for its whole life.
extern "C" const char* __asan_default_options() { return "handle_segv=0"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// One pattern per line; a leak is left out of the report when a frame of its stack matches one.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\n"; }
#endif
