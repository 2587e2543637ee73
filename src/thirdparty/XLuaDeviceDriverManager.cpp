#include "thirdparty/XLuaDeviceDriverManager.h"

juce::CriticalSection XLuaDeviceDriverManager::C_luaSingleThreadLock;
