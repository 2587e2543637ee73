#include "net/proxies/QueltoBaseProxy.h"

#include "net/proxies/XProxyProcessorPool.h"
#include "services/XLogger.h"

#include <vector>

const juce::String XBaseProxy::C_actionText[C_proxyActionCount] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"
};

// Pending action messages hold weak references and are dropped; a pending change message is
// cancelled with the broadcaster. Both must go on the message thread (xdeleteOnMessageThread).
XBaseProxy::~XBaseProxy() = default;

void XBaseProxy::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();
    displayOrder = -1;
    viewObjectID = C_noObjectID;
    undoHold = false;
    onlineFlag = false;
}

void XBaseProxy::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseProxy::XobjectClone: Does NOT support object clone for Proxy!");
}

bool XBaseProxy::XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (mode == C_proxyModeSynchronous)
        return XperformRemoteCommand (command, values);

    if (mode != C_proxyModeAsynchronous)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseProxy->XprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
        return false;
    }

    return xsubmitToPool (command, values, {});
}

bool XBaseProxy::XprocessRemoteCommandThen (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> done)
{
    // The answer is posted, never waited for: the pool thread goes on at once.
    return xsubmitToPool (command, values, [done = std::move (done)] (bool result)
    {
        if (done != nullptr)
            juce::MessageManager::callAsync ([done, result] { done (result); });
    });
}

bool XBaseProxy::XprocessRemoteCommandEnding (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> ended)
{
    return xsubmitToPool (command, values, std::move (ended));
}

bool XBaseProxy::xsubmitToPool (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> onResult)
{
    if (! XProxyProcessorPool::XgetInstance().XsubmitCommand (this, command, values, std::move (onResult)))
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseProxy->XprocessRemoteCommand: Cannot create processor. command operation aborted!");
        return false;
    }

    return true;
}

bool XBaseProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseProxy->XperformRemoteCommand: unknown command with " + juce::String (values.size())
                                   + " argument :" + juce::String ((int) command));
    return false;
}

bool XBaseProxy::XsetProxyOnlineStatus (bool online)
{
    if (onlineFlag.exchange (online) == online)
        return false;

    if (! online)
        ++offlineChanges;

    return true;
}

void XBaseProxy::XsendAction (XProxyActionType type)
{
    if (type >= 0 && type < C_proxyActionCount)
        sendActionMessage (C_actionText[type]);
}

namespace
{
    /** The texts of the numbered events, made once: a device's channel refresh sends thousands of
        them, and composing each anew cost more than the broadcast itself. */
    struct XNumberedActionTexts
    {
        // Every channel number of the largest device (and every interface number).
        static constexpr int C_numbers = 128;

        XNumberedActionTexts()
        {
            texts.reserve ((size_t) C_proxyActionCount * C_numbers);

            for (int type = 0; type < C_proxyActionCount; ++type)
                for (int n = 0; n < C_numbers; ++n)
                    texts.push_back (compose (type, n));
        }

        static juce::String compose (int type, int n) { return XBaseProxy::C_actionText[type] + "@" + juce::String (n); }

        juce::String get (int type, int n) const
        {
            return n >= 0 && n < C_numbers ? texts[(size_t) (type * C_numbers + n)] : compose (type, n);
        }

        std::vector<juce::String> texts;
    };
}

void XBaseProxy::XsendActionMessage (XProxyActionType type, int n)
{
    static const XNumberedActionTexts numbered;

    if (type >= 0 && type < C_proxyActionCount)
        sendActionMessage (numbered.get (type, n));
}

void XBaseProxy::XreleaseProxy()
{
    // A count never goes below 0: a release at 0 (a user that gave back more than it took)
    // leaves it there.
    int count = useCount.load();

    while (! useCount.compare_exchange_weak (count, count > 1 ? count - 1 : 0))
    {
    }

    if (count <= 1)
        xuseCountDroppedToZero();
}

void XBaseProxy::xdeleteOnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        delete this;
        return;
    }

    if (! juce::MessageManager::callAsync ([this] { delete this; }))
        delete this;
}
