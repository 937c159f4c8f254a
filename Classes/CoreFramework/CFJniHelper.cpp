/*
 * Keeps the process-wide Java VM, gives each thread its JNI environment, converts strings between
 * UTF-16 and UTF-8, and looks up Java methods for calling. JNI_OnLoad must store the VM first:
 * until then getEnv() gives nullptr and find() yields an empty method. A found method carries an
 * environment and a local class reference, both tied to the thread that looked it up, so it must
 * be used and destroyed on that thread.
 */
#include "CoreFramework/CFJniHelper.h"

#include <atomic>
#include <cstdint>

#include "engine/base/Log.h"

namespace coreframework {

namespace {

// Atomic because the loading thread writes it while other threads may read it through getEnv().
std::atomic<JavaVM*> g_javaVM{nullptr};

// The NDK's jni.h takes JNIEnv** where the JDK's takes void**.
template <class VM>
auto attachThread(VM* vm, JNIEnv** env, int) -> decltype(vm->AttachCurrentThread(env, nullptr)) {
    // The literal 0 passed by getEnv() is an int, so this overload wins where its call compiles;
    // elsewhere the decltype removes it and the long overload is taken.
    return vm->AttachCurrentThread(env, nullptr);
}
template <class VM>
jint attachThread(VM* vm, JNIEnv** env, long) {
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

// Detaches, when the thread ends, a thread this library attached.
struct ThreadAttachment {
    // Stays null on threads the VM already knew, so those are not detached here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread, so the destructor runs as that thread ends; Android's runtime aborts when a
// native thread exits while still attached.
thread_local ThreadAttachment t_attachment;

constexpr char32_t kReplacement = 0xFFFD;

// Writes one to four bytes: the lead byte's high bits tell the length and each further byte
// carries six bits. U+20AC takes the third branch and gives E2 82 AC. The value is not checked, so
// callers must pass a valid code point.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // A surrogate pair carries the 20 bits left after this subtraction, ten in each half:
        // U+1F600 leaves 0xF600, which gives D83D and then DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// One code point from UTF-8 at `pos`, which moves past it; a byte that starts
// no well-formed sequence (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, cut short) gives U+FFFD and moves one byte.
char32_t decodeUtf8(const std::string& text, std::size_t& pos) {
    // Where char is signed, a lead such as 0xE2 would be negative without the cast and pass for
    // ASCII below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards only values beyond U+10FFFF, so
    // they fall to the last branch together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // The caller keeps pos below text.size(), so the subtraction cannot wrap; the check keeps the
    // loop below inside the text.
    if (text.size() - pos < length) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            // Moving one byte, not the whole length, lets the rest be read again: E2 41 gives
            // U+FFFD and then a kept 'A'.
            ++pos;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // The lead ranges still admit some bad values: E0 80 80 decodes to 0, under the minimum of
    // 0x800, ED A0 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return c;
}

}  // namespace

void CFJniHelper::setJavaVM(JavaVM* vm) { g_javaVM.store(vm); }

JavaVM* CFJniHelper::getJavaVM() { return g_javaVM.load(); }

JNIEnv* CFJniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (state == JNI_OK) return env;
    // Attaching helps only a detached thread; any other state is a failure.
    if (state != JNI_EDETACHED || attachThread(vm, &env, 0) != JNI_OK) {
        engine::log("Failed to get the JNI environment");
        return nullptr;
    }
    // Set only after a successful attach, which arms the detach at thread end. Later calls on this
    // thread are answered by GetEnv above.
    t_attachment.vm = vm;
    return env;
}

std::string CFJniHelper::jstringToString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Takes raw UTF-16 units, because JNI's own UTF functions use a modified UTF-8 that writes
    // characters beyond U+FFFF as two encoded surrogates.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins the two halves again: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600. The extra increment then skips the second half.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

jstring CFJniHelper::newJavaString(JNIEnv* env, const std::string& text) {
    std::u16string units;
    // Enough for any input: four bytes give at most two units, and a malformed byte gives one.
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) appendUtf16(units, decodeUtf8(text, pos));
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string CFJniHelper::describe(const char* className, const char* methodName) {
    std::string dotted(className);
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    return "Java Class " + dotted + "." + methodName + "()";
}

CFJniMethod CFJniMethod::findStatic(const char* className, const char* methodName, const char* signature) {
    return find(true, className, methodName, signature);
}

CFJniMethod CFJniMethod::findInstance(const char* className, const char* methodName, const char* signature) {
    return find(false, className, methodName, signature);
}

CFJniMethod CFJniMethod::findStaticAndLog(const char* className, const char* methodName, const char* signature) {
    CFJniMethod method = find(true, className, methodName, signature);
    if (method) engine::log("%s find!", method.m_description.c_str());
    return method;
}

CFJniMethod CFJniMethod::find(bool isStatic, const char* className, const char* methodName, const char* signature) {
    CFJniMethod method;
    // Filled in before the lookup, so that even an empty method can name itself in the log.
    method.m_description = CFJniHelper::describe(className, methodName);
    if (JNIEnv* env = CFJniHelper::getEnv()) {
        // A missing class or method raises NoClassDefFoundError or
        // NoSuchMethodError, which must be cleared before the next JNI call.
        jclass cls = env->FindClass(className);
        if (!cls) {
            env->ExceptionClear();
        } else {
            jmethodID id = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                                    : env->GetMethodID(cls, methodName, signature);
            if (id) {
                // These three are set together, so a method that tests true also has its
                // environment and class. From here the object owns the class reference.
                method.m_env = env;
                method.m_class = cls;
                method.m_method = id;
                return method;
            }
            env->ExceptionClear();
            // The class was found but is not handed to the result, so its reference must go here.
            env->DeleteLocalRef(cls);
        }
    }
    engine::log("%s not exist!", method.m_description.c_str());
    return method;
}

CFJniMethod::CFJniMethod(CFJniMethod&& o) noexcept
    : m_description(std::move(o.m_description)), m_env(o.m_env), m_class(o.m_class), m_method(o.m_method) {
    // Emptying the source leaves one owner, so the class reference is deleted once and the source
    // tests false.
    o.m_class = nullptr;
    o.m_method = nullptr;
}

CFJniMethod& CFJniMethod::operator=(CFJniMethod&& o) noexcept {
    if (this != &o) {
        // Must run before m_env is overwritten, as the old class is released through the old
        // environment.
        reset();
        m_description = std::move(o.m_description);
        m_env = o.m_env;
        m_class = o.m_class;
        m_method = o.m_method;
        o.m_class = nullptr;
        o.m_method = nullptr;
    }
    return *this;
}

CFJniMethod::~CFJniMethod() { reset(); }

void CFJniMethod::reset() {
    if (m_class) m_env->DeleteLocalRef(m_class);
    m_class = nullptr;
    m_method = nullptr;
}

bool CFJniMethod::clearException() const {
    // Written on each check, so raisedException() speaks of the latest call only.
    m_raised = m_env->ExceptionCheck();
    if (!m_raised) return false;
    m_env->ExceptionClear();
    engine::log("%s raised a Java exception!", m_description.c_str());
    return true;
}

std::string CFJniMethod::takeString(jobject result) const {
    // Comes first because the result means nothing after an exception, and most JNI functions may
    // not be called while one is pending.
    if (clearException()) return std::string();
    std::string text = CFJniHelper::jstringToString(m_env, static_cast<jstring>(result));
    if (result) m_env->DeleteLocalRef(result);
    return text;
}

}  // namespace coreframework

// The library's load entry: the app's Java part loads the library and the VM
// calls this first; every later Java call goes through the VM kept here.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    coreframework::CFJniHelper::setJavaVM(vm);
    // The same version that getEnv() asks the VM for.
    return JNI_VERSION_1_4;
}
