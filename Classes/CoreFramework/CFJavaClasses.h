#pragma once

namespace coreframework {

// The classes of the app's Java part that the bridges call.
constexpr const char* kJavaCombineClass = "com/core/coreframework/CoreFrameworkCombine";
constexpr const char* kJavaWebViewClass = "com/core/coreframework/CoreFrameworkWebView";
constexpr const char* kJavaMobileSDKClass = "com/sdkcombine/sdkmobile/CBMobileSDKResponder";
constexpr const char* kJavaIAppPaySDKClass = "com/sdkcombine/sdkmobile/CBIAppPaySDKResponder";

}  // namespace coreframework
