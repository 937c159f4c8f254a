#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "support/ScreenTest.h"

namespace testkit {

// The test program's JVM. It starts on first use with the program's Java
// classes and -Xcheck:jni; then the Java side loads the native library the
// way the app does, and the VM calls the library's load entry.
JavaVM* javaVM();
JNIEnv* env();
// What the JVM reported since the last call (its -Xcheck:jni warnings).
std::string takeJvmMessages();

// A Java string made by the test, dropped at the end of the scope.
class JavaString {
public:
    explicit JavaString(const std::string& utf8);
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;
    ~JavaString();
    jstring get() const { return m_ref; }

private:
    jstring m_ref;
};

// Calls a static method of the test's Java classes. A Java exception fails
// the test and is cleared.
void callStaticVoid(const char* className, const char* method, const char* signature, ...);
jint callStaticInt(const char* className, const char* method, const char* signature, ...);

// The Java side's log of calls (testkit.CallLog), taken and cleared.
std::vector<std::string> takeJavaCalls();
// What a Java method answers from now on; "!throw" makes it throw, "!null"
// answers null.
void answerJava(const std::string& method, const std::string& value);
// Whether the Java object registered index-th has been collected.
bool isJavaObjectCollected(int index);
int javaThreadCount();

// A bridge test: a screen test with the Java side reset, failing when the
// JVM reports JNI misuse.
class JniTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The log lines since the last call.
    std::vector<std::string> takeLog();
    // An application configuration in force with these plist entries, found
    // ahead of the shipped one until the test ends.
    void useConfig(const std::string& entries);
};

}  // namespace testkit
