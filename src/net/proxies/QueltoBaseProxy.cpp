#include "net/proxies/QueltoBaseProxy.h"

const juce::String XBaseProxy::C_actionText[C_proxyActionCount] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"
};

bool XBaseProxy::XprocessRemoteCommand (int, XProxyCommandType, const juce::Array<juce::var>&)
{
    return false;
}
