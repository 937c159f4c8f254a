#pragma once

#include <jni.h>

#include <string>
#include <tuple>
#include <utility>

namespace coreframework {

// The app's Java VM and the JNI environment of the calling thread. The
// library's load entry (JNI_OnLoad) keeps the VM; without one, as in the
// headless client, every Java method counts as missing.
class CFJniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment. A thread the VM does not know is
    // attached on first use and detached when it ends. None without a VM.
    static JNIEnv* getEnv();

    // A Java string as UTF-8 (a lone surrogate becomes U+FFFD); none gives "".
    // The characters are copied out; nothing stays pinned.
    static std::string jstringToString(JNIEnv* env, jstring text);
    // A new Java string (a local reference) from UTF-8. Bytes that are not
    // UTF-8 become U+FFFD, so server texts never reach the VM malformed.
    static jstring newJavaString(JNIEnv* env, const std::string& text);

    // "Java Class com.a.B.method()": how the log names a Java method.
    static std::string describe(const char* className, const char* methodName);
};

namespace jni_detail {

// A Java string argument, dropped after the call.
class LocalString {
public:
    LocalString(JNIEnv* env, const std::string& text) : m_env(env), m_ref(CFJniHelper::newJavaString(env, text)) {}
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
    LocalString(LocalString&& o) noexcept : m_env(o.m_env), m_ref(o.m_ref) { o.m_ref = nullptr; }
    ~LocalString() {
        if (m_ref) m_env->DeleteLocalRef(m_ref);
    }
    jstring get() const { return m_ref; }

private:
    JNIEnv* m_env;
    jstring m_ref;
};

inline jint toJava(JNIEnv*, int value) { return value; }
inline LocalString toJava(JNIEnv* env, const std::string& text) { return LocalString(env, text); }
inline LocalString toJava(JNIEnv* env, const char* text) { return LocalString(env, text ? text : ""); }

inline jint raw(jint value) { return value; }
inline jstring raw(const LocalString& text) { return text.get(); }

}  // namespace jni_detail

// One Java method looked up by class, name and signature, ready to call. It
// holds the class as a local reference and drops it when it goes. Texts and
// ints are converted for the call and the Java strings dropped after it; a
// Java exception is logged and cleared, and the call yields the neutral value.
class CFJniMethod {
public:
    // Not found (no VM, no class, no such method with that signature): logs
    // "<description> not exist!" and gives an empty method.
    static CFJniMethod findStatic(const char* className, const char* methodName, const char* signature);
    static CFJniMethod findInstance(const char* className, const char* methodName, const char* signature);
    // findStatic, and found: logs "<description> find!" (what the bridges
    // that announce their methods do).
    static CFJniMethod findStaticAndLog(const char* className, const char* methodName, const char* signature);

    CFJniMethod() = default;
    CFJniMethod(const CFJniMethod&) = delete;
    CFJniMethod& operator=(const CFJniMethod&) = delete;
    CFJniMethod(CFJniMethod&& o) noexcept;
    CFJniMethod& operator=(CFJniMethod&& o) noexcept;
    ~CFJniMethod();

    explicit operator bool() const { return m_method != nullptr; }
    JNIEnv* getEnv() const { return m_env; }
    const std::string& getDescription() const { return m_description; }
    // Whether the last call raised a Java exception (and so gave the neutral value).
    bool raisedException() const { return m_raised; }

    template <class... Args>
    void callStaticVoid(const Args&... args) {
        call([&](auto... a) { m_env->CallStaticVoidMethod(m_class, m_method, a...); }, args...);
        clearException();
    }
    template <class... Args>
    jint callStaticInt(const Args&... args) {
        jint result = 0;
        call([&](auto... a) { result = m_env->CallStaticIntMethod(m_class, m_method, a...); }, args...);
        return clearException() ? 0 : result;
    }
    template <class... Args>
    std::string callStaticString(const Args&... args) {
        jobject result = nullptr;
        call([&](auto... a) { result = m_env->CallStaticObjectMethod(m_class, m_method, a...); }, args...);
        return takeString(result);
    }
    // A local reference the caller drops; none after an exception.
    template <class... Args>
    jobject callStaticObject(const Args&... args) {
        jobject result = nullptr;
        call([&](auto... a) { result = m_env->CallStaticObjectMethod(m_class, m_method, a...); }, args...);
        return clearException() ? nullptr : result;
    }
    template <class... Args>
    void callVoid(jobject target, const Args&... args) {
        call([&](auto... a) { m_env->CallVoidMethod(target, m_method, a...); }, args...);
        clearException();
    }
    template <class... Args>
    jint callInt(jobject target, const Args&... args) {
        jint result = 0;
        call([&](auto... a) { result = m_env->CallIntMethod(target, m_method, a...); }, args...);
        return clearException() ? 0 : result;
    }

private:
    static CFJniMethod find(bool isStatic, const char* className, const char* methodName, const char* signature);

    template <class F, class... Args>
    void call(F&& invoke, const Args&... args) {
        auto converted = std::make_tuple(jni_detail::toJava(m_env, args)...);
        std::apply([&](const auto&... a) { invoke(jni_detail::raw(a)...); }, converted);
    }
    // True (and logged, and cleared) when the last call raised a Java exception.
    bool clearException() const;
    // The UTF-8 copy of a returned Java string, whose local reference goes.
    std::string takeString(jobject result) const;
    void reset();

    std::string m_description;
    JNIEnv* m_env = nullptr;
    jclass m_class = nullptr;
    jmethodID m_method = nullptr;
    mutable bool m_raised = false;
};

}  // namespace coreframework
