/*
 * Hands the number and text to a static Java method through JNI.
 */
#include "CoreFramework/CFMessageComposeView.h"

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"

namespace coreframework {

void CFMessageComposeView::sendSMS(const std::string& number, const std::string& text) {
    // The lookup goes by this exact signature: two Strings in, void out.
    if (CFJniMethod method =
            CFJniMethod::findStaticAndLog(kJavaCombineClass, "sendSMS", "(Ljava/lang/String;Ljava/lang/String;)V")) {
        method.callStaticVoid(number, text);
    }
}

}  // namespace coreframework
