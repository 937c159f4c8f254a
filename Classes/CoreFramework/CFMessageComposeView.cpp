#include "CoreFramework/CFMessageComposeView.h"

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"

namespace coreframework {

void CFMessageComposeView::sendSMS(const std::string& number, const std::string& text) {
    CFJniMethod method =
        CFJniMethod::findStatic(kJavaCombineClass, "sendSMS", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!method) return;
    method.logFound();
    method.callStaticVoid(number, text);
}

}  // namespace coreframework
