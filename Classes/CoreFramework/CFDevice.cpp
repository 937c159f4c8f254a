/*
 * Answers questions about the phone by calling a static Java method of the same name for each
 * getter; nothing is cached, so each call crosses into Java again.
 */
#include "CoreFramework/CFDevice.h"

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"

namespace coreframework {

namespace {

std::string deviceText(const char* methodName) {
    CFJniMethod method = CFJniMethod::findStatic(kJavaCombineClass, methodName, "()Ljava/lang/String;");
    return method ? method.callStaticString() : std::string();
}

}  // namespace

CFDevice* CFDevice::currentDevice() {
    // Created once, on the first call, and never deleted, so the pointer can be kept.
    static CFDevice* device = new CFDevice();
    return device;
}

std::string CFDevice::getModel() const { return deviceText("getModel"); }

std::string CFDevice::getSystemName() const { return deviceText("getSystemName"); }

std::string CFDevice::getSystemVersion() const { return deviceText("getSystemVersion"); }

std::string CFDevice::getProviderName() const { return deviceText("getProviderName"); }

std::string CFDevice::getIMSI() const { return deviceText("getIMSI"); }

}  // namespace coreframework
