#pragma once

#include <string>

namespace coreframework {

// Facts about the phone, asked from the app's Java part. Each getter returns
// its own copy of the text, "" when the Java method is missing.
class CFDevice {
public:
    static CFDevice* currentDevice();

    std::string getModel() const;
    std::string getSystemName() const;
    std::string getSystemVersion() const;
    // The mobile carrier's name.
    std::string getProviderName() const;
    // The subscriber identity. Personal data: never log it or send it anywhere.
    std::string getIMSI() const;

private:
    CFDevice() = default;
};

}  // namespace coreframework
